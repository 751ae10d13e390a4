/*
 * Tests ReadModelFile against model files built byte by byte with the ModelFixtures writers. Each
 * read writes the bytes under data/models in a temporary directory and reads them back, through a
 * FileManager rooted there, by the backslashed name models\thing.mlf. Good files check the parsed
 * flags, counts, vertices, skeleton, keys and weights. Broken files must raise a FileError whose
 * message, for format faults, starts with the quoted file name and then names the fault, and every
 * oversized count must be rejected this way.
 */
#include "engine/render/ModelFile.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Brassmoth;
using namespace ModelFixtures;
using TestSupport::TempDir;

namespace {

class ModelFileTest : public ::testing::Test {
protected:
    // Serialises the fixture with the caller's extra flags and reads it back through ReadBytes.
    ModelFileData Read(const ModelFile& file, std::uint32_t extraFlags = 0) {
        return ReadBytes(file.Bytes(), extraFlags);
    }
    // Each call overwrites the same file, so one fixture instance can read several variants in
    // turn.
    ModelFileData ReadBytes(const std::string& bytes, std::uint32_t extraFlags = 0) {
        dir.Write("data/models/thing.mlf", bytes);
        return ReadModelFile(&files, &log, "models\\thing.mlf", extraFlags);
    }
    // Only FileError is caught; any other exception escapes and fails the test, and a read that
    // succeeds returns the text "no error".
    std::string ErrorOf(const std::string& bytes, std::uint32_t extraFlags = 0) {
        try {
            ReadBytes(bytes, extraFlags);
        } catch (const FileError& error) {
            return error.GetMessage();
        }
        return "no error";
    }

    // find must return 0, so the message has to start with the format prefix, while the fault text
    // may appear anywhere after it.
    void ExpectFormatFault(const ModelFile& file, const char* fault, const char* what) {
        const std::string message = ErrorOf(file.Bytes());
        EXPECT_EQ(0u, message.find("Incorrect \"models\\thing.mlf\" file format")) << what << ": " << message;
        EXPECT_NE(std::string::npos, message.find(fault)) << what << ": " << message;
    }

    // Members initialise in declaration order, and files uses both log's address and dir.Path(),
    // so dir and log must stay declared ahead of files.
    TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), ""};
};

// The second vertex gets distinct values in every field, so a swapped field or a wrong record
// order shows up in the checks below.
TEST_F(ModelFileTest, StaticTriangleListReadsVerticesInFileOrder) {
    ModelFile file = Triangle();
    file.vertices[1] = FileVertex{0.25f, 0.75f, 0, 1, 0, 3, 4, 5};
    file.trailer = "ignored bytes after the bounds";
    const std::string bytes = file.Bytes();
    // The triangle file takes 151 bytes. The trailer adds to the file size, but the reader stops
    // after the bounds and ignores it.
    EXPECT_EQ(151u + file.trailer.size(), bytes.size());

    ModelFileData data = ReadBytes(bytes);
    EXPECT_EQ(0x40009u, data.flags);
    EXPECT_EQ(1u, data.frameCount);
    EXPECT_EQ(0.0f, data.frameRate);
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2}), data.indices);
    ASSERT_EQ(3u, data.vertices.size());
    const Vertex& v = data.vertices[1];
    EXPECT_EQ(0.25f, v.u);
    EXPECT_EQ(0.75f, v.v);
    EXPECT_EQ(1.0f, v.normal.y);
    EXPECT_EQ(3.0f, v.position.x);
    EXPECT_EQ(4.0f, v.position.y);
    EXPECT_EQ(5.0f, v.position.z);
    ASSERT_EQ(1u, data.bounds.size());
    EXPECT_EQ(1.0f, data.bounds[0].max.y);
    // A static file yields no skeleton and no skin weights.
    EXPECT_FALSE(data.skeleton);
    EXPECT_TRUE(data.skin.empty());
}

// A declared length one byte short or one byte long is rejected. Version 200 gets its own message
// naming the current version, 202. Input shorter than a header, or empty, gives the plain format
// error instead of a read past the end.
TEST_F(ModelFileTest, HeaderFaultsNameTheFile) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* message;
    };
    const std::string format = "Incorrect \"models\\thing.mlf\" file format";
    const std::string version = "Incorrect \"models\\thing.mlf\" format version, current is 202";
    const Case cases[] = {
        {"length one short", [] { ModelFile f = Triangle(); f.lengthError = -1; return f.Bytes(); }, format.c_str()},
        {"length one long", [] { ModelFile f = Triangle(); f.lengthError = 1; return f.Bytes(); }, format.c_str()},
        {"other magic", [] { ModelFile f = Triangle(); f.magic = "QZMLG"; return f.Bytes(); }, format.c_str()},
        {"version 200", [] { ModelFile f = Triangle(); f.version = 200; return f.Bytes(); }, version.c_str()},
        {"shorter than a header", [] { return std::string("QZMLF"); }, format.c_str()},
        {"empty", [] { return std::string(); }, format.c_str()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, ErrorOf(c.bytes())) << c.what;
}

// A missing file raises FileError as well, before any format check; only the exception type is
// checked here.
TEST_F(ModelFileTest, MissingFileIsAFileError) {
    EXPECT_THROW(ReadModelFile(&files, &log, "models\\absent.mlf", 0), FileError);
}

// A flag word of 0 is read as BufferHint alone. The declared vertex count is kept, no vertex
// records are read, and the indices are still read.
TEST_F(ModelFileTest, EmptyFlagWordBecomesBufferHintWithoutVertexData) {
    ModelFile file;
    file.flags = 0;
    file.indices = {0, 1, 2};
    file.declaredVertexCount = 3;
    ModelFileData data = Read(file);
    EXPECT_EQ(ModelFlag::BufferHint, data.flags);
    EXPECT_EQ(3u, data.vertexCount);
    EXPECT_TRUE(data.vertices.empty());
    EXPECT_EQ(3u, data.indices.size());

    // The most 16-bit indices reach is still a model without vertex data.
    file.declaredVertexCount = 65536;
    EXPECT_EQ(65536u, Read(file).vertexCount);
}

// Colored from the caller changes the flag word but not the vertex reading. Skinned makes the
// reader expect frames and a skeleton, which the static triangle lacks, so that read fails.
TEST_F(ModelFileTest, ExtraFlagsChangeHowTheFileIsRead) {
    ModelFileData colored = Read(Triangle(), ModelFlag::Colored);
    EXPECT_EQ(0x40029u, colored.flags);
    EXPECT_EQ(3u, colored.vertices.size());

    // Skinned asks for frames and a skeleton the static file does not hold.
    EXPECT_NE("no error", ErrorOf(Triangle().Bytes(), ModelFlag::Skinned));
}

// Frames are stored one after another, so vertexCount stays 3 per frame while vertices holds 6,
// and index 5 is frame 1's third vertex. Each frame has its own bounding box.
TEST_F(ModelFileTest, VertexAnimatedReadsEveryFrameAndItsBox) {
    ModelFile file = Triangle();
    file.flags = ModelFlag::VertexAnimated | ModelFlag::TriangleList;
    file.frameCount = 2;
    file.frameRate = 12.5f;
    std::vector<FileVertex> second = file.vertices;
    for (FileVertex& v : second)
        v.pz = 2;
    file.vertices.insert(file.vertices.end(), second.begin(), second.end());
    // Six floats per box, min then max, for two frames.
    file.bounds = {0, 0, 0, 1, 1, 0, 0, 0, 2, 1, 1, 2};

    ModelFileData data = Read(file);
    EXPECT_EQ(2u, data.frameCount);
    EXPECT_EQ(12.5f, data.frameRate);
    EXPECT_EQ(3u, data.vertexCount);
    ASSERT_EQ(6u, data.vertices.size());
    EXPECT_EQ(0.0f, data.vertices[2].position.z);
    EXPECT_EQ(2.0f, data.vertices[5].position.z);
    ASSERT_EQ(2u, data.bounds.size());
    EXPECT_EQ(2.0f, data.bounds[1].min.z);
}

// Versions 202 and 201 read the same file, except that the pivot is 9 under 202 and 0 under 201.
// Keys are frame-major: frame 1, bone 1 is index 1 × 4 + 1 = 5, whose first float is 5.
TEST_F(ModelFileTest, SkinnedReadsSkeletonKeysAndAllFourWeights) {
    for (std::uint32_t version : {202u, 201u}) {
        SCOPED_TRACE(version);
        ModelFileData data = Read(SkinnedFile(version));
        ASSERT_TRUE(data.skeleton);
        ASSERT_EQ(4u, data.skeleton->GetBoneCount());
        EXPECT_EQ("bone2", data.skeleton->GetBone(2).name);
        EXPECT_EQ(version == 202 ? 9.0f : 0.0f, data.skeleton->GetBone(0).pivot.x);
        EXPECT_EQ(1u, data.skeleton->GetBone(3).boundsExclusion);
        EXPECT_EQ(7u, data.skeleton->GetBone(1).fileValue1);
        EXPECT_EQ(1.0f, data.skeleton->GetBone(1).box.GetMax().x);
        ASSERT_EQ(8u, data.keys.size());
        EXPECT_EQ(5.0f, data.keys[5].position.x);  // frame 1, bone 1
        EXPECT_EQ(1.0f, data.keys[5].rotation.w);
        ASSERT_EQ(3u, data.skin.size());
        ASSERT_EQ(4u, data.skin[1].weightCount);
        EXPECT_EQ(3u, data.skin[1].weights[3].bone);
        EXPECT_EQ(3.0f, data.skin[1].weights[3].position.x);
        EXPECT_EQ(1.0f, data.skin[1].weights[3].normal.z);
        EXPECT_EQ(0.5f, data.vertices[2].u);
    }
}

// 65538 indices go beyond the 16-bit range, so the indices are written four bytes wide, and the
// last one must come back as 2.
TEST_F(ModelFileTest, WideIndicesAreReadAsFourBytes) {
    ModelFile file = Triangle();
    file.indices.assign(65538, 0);
    file.indices.back() = 2;
    ModelFileData data = Read(file);
    ASSERT_EQ(65538u, data.indices.size());
    EXPECT_EQ(2u, data.indices.back());
}

// Every count that sizes an allocation or a read is a lie here; each must
// fail as a format error before anything big is allocated.
TEST_F(ModelFileTest, HostileCountsFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(ModelFile&)> plant;
        const char* fault;
    };
    // Each case changes one count or value of the triangle or its flags. For example, 0x10000
    // frames of 0x10000 vertices multiply to 2^32, which wraps a 32-bit product to 0; the reader
    // has to catch that before sizing anything.
    const Case cases[] = {
        {"index count", [](ModelFile& f) { f.declaredIndexCount = 0xFFFFFFF0u; }, "indices run past"},
        {"index past vertices", [](ModelFile& f) { f.indices[1] = 3; }, "is not below the vertex count"},
        {"static vertex count", [](ModelFile& f) { f.declaredVertexCount = 0x40000000u; f.indices.clear(); },
         "vertices run past"},
        {"frame vertices overflow 32 bits",
         [](ModelFile& f) {
             f.flags = 0x2 | 0x8;
             f.frameCount = 0x10000;
             f.declaredVertexCount = 0x10000;
             f.indices.clear();
         },
         "frame vertices run past"},
        {"animated without frames", [](ModelFile& f) { f.flags = 0x2 | 0x8; f.frameCount = 0; }, "at least one frame"},
        {"frame rate NaN",
         [](ModelFile& f) { f.flags = 0x2 | 0x8; f.frameRate = std::numeric_limits<float>::quiet_NaN(); },
         "frame rate"},
        {"frame rate infinite",
         [](ModelFile& f) { f.flags = 0x2 | 0x8; f.frameRate = std::numeric_limits<float>::infinity(); },
         "frame rate"},
        {"vertices without data",
         [](ModelFile& f) {
             // With no vertex data, the declared count is never checked against a read, so the
             // reader must reject the count itself, and the message quotes it in full.
             f.flags = 0x8;
             f.vertices.clear();
             f.declaredVertexCount = 0xFFFFFFFEu;
         },
         "without vertex data names 4294967294 vertices"},
        {"bounds cut short", [](ModelFile& f) { f.bounds.resize(5); }, "bounding boxes run past"},
        {"frame boxes missing",
         [](ModelFile& f) {
             f.flags = 0x2 | 0x8;
             f.frameCount = 2;
             f.vertices.insert(f.vertices.end(), f.vertices.begin(), f.vertices.end());
         },
         "bounding boxes run past"},
    };
    // Each case starts from a fresh triangle, so exactly one fault is planted at a time.
    for (const Case& c : cases) {
        ModelFile file = Triangle();
        c.plant(file);
        ExpectFormatFault(file, c.fault, c.what);
    }
}

// Skeleton and skin faults planted into the four-bone, three-vertex skinned file: oversized bone,
// key, weight and vertex counts, a fifth weight, and a weight naming bone 4, where only indices 0
// to 3 exist.
TEST_F(ModelFileTest, HostileSkeletonsFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(ModelFile&)> plant;
        const char* fault;
    };
    const Case cases[] = {
        {"bone count", [](ModelFile& f) { f.declaredBoneCount = 0xFFFF; }, "bone records run past"},
        {"key count", [](ModelFile& f) { f.frameCount = 0x7FFFFFFF; }, "bone keys run past"},
        {"five weights",
         [](ModelFile& f) { f.skinned[0].weights.push_back(f.skinned[0].weights[0]); },
         "at most 4"},
        {"weight count", [](ModelFile& f) { f.skinned[2].declaredWeights = 4; f.skinned[2].weights.resize(1); },
         "bone weights run past"},
        {"bone index", [](ModelFile& f) { f.skinned[1].weights[2].bone = 4; }, "names bone 4 of 4"},
        {"skinned vertex count", [](ModelFile& f) { f.declaredVertexCount = 0x20000000u; f.indices.clear(); },
         "skinned vertices run past"},
    };
    for (const Case& c : cases) {
        ModelFile file = SkinnedFile(202);
        c.plant(file);
        ExpectFormatFault(file, c.fault, c.what);
    }
}

}  // namespace
