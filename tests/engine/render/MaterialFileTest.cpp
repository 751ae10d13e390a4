/*
 * Tests reading .srf material files into ShaderDescriptor. Each file is built with
 * DataWriters::MaterialRecord, written under data/ in a temporary folder, and read back through a
 * FileManager rooted there. The tests check that every field is read, how stage texture names are
 * placed beside the material and lower-cased, and which damage is logged and thrown as Error
 * rather than escaping as FileError or FatalError. The fixture's baseline holds what the file
 * manager logged while it was being set up, so later counts measure only the load.
 */
#include "engine/render/ShaderDescriptor.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"
#include "tools/writers/Bytes.h"
#include "tools/writers/MaterialWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

using namespace Brassmoth;
using TestSupport::TempDir;

namespace {

using DataWriters::MaterialRecord;
using DataWriters::U32;
using DataWriters::SimpleStage;
using DataWriters::StageRecord;

class MaterialFileTest : public ::testing::Test {
protected:
    // Writes the material under data\ and reads it back.
    ShaderDescriptor Load(const std::string& name, const MaterialRecord& record) {
        Write(name, record.Bytes());
        // The descriptor is given the backslash name as written, while Write turns it into a slash
        // path on disk.
        return ShaderDescriptor(&log, &files, name);
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::string relative = "data/" + name;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        dir.Write(relative, bytes);
    }

    // The error a failed read leaves, and whether the log holds it as an error.
    std::string LoadError(const std::string& name, const std::string& bytes) {
        // Empty bytes write nothing, which is how the missing-file case is made.
        if (!bytes.empty())
            Write(name, bytes);
        std::int32_t before = log.GetMessageCount();
        // FileError and FatalError are caught ahead of Error and turned into an "escaped" text
        // that no expected message matches. Only the Error branch checks that exactly one message
        // was logged, that it is an error, and that it contains the thrown text.
        try {
            ShaderDescriptor descriptor(&log, &files, name);
        } catch (const FileError& error) {
            return "FileError escaped: " + error.GetMessage();
        } catch (const FatalError& error) {
            return "FatalError escaped: " + error.GetMessage();
        } catch (const Error& error) {
            EXPECT_EQ(log.GetMessageCount(), before + 1);
            LogEntry entry = log.GetMessage(log.GetMessageCount() - 1);
            EXPECT_EQ(entry.type, LogError);
            EXPECT_NE(entry.text.find(error.GetMessage()), std::string::npos) << entry.text;
            return error.GetMessage();
        }
        // If nothing is thrown, this marker is returned, which also matches no expected message.
        return "(loaded)";
    }

    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
    // Members are built in declaration order, so files is built after log and dir, which it needs.
    // Baseline, declared after files, then counts what files logged while it was built.
    FileManager files{&log, dir.Path(), "data"};
    // What the file manager logged of itself.
    const std::int32_t baseline = log.GetMessageCount();
};

}  // namespace

TEST_F(MaterialFileTest, FixturesHaveTheFormatsSizes) {
    MaterialRecord empty;
    // The header with no stages takes 101 bytes, and one stage named a.bmp adds 41.
    EXPECT_EQ(empty.Bytes().size(), 101u);
    MaterialRecord one;
    one.stages.push_back(SimpleStage("a.bmp"));
    EXPECT_EQ(one.Bytes().size(), 142u);
}

TEST_F(MaterialFileTest, ReadsEveryField) {
    MaterialRecord record;
    record.flags = 0x41;
    for (int i = 0; i < 16; ++i)
        record.colors[i] = 0.0625f * i;
    record.value1 = 2.5f;
    record.value2 = -7.0f;
    record.blendSource = 4;
    record.blendDestination = 5;
    StageRecord grid;
    grid.flags = 3;
    grid.type = 1;
    grid.frameCount = 6;
    grid.speed = 12.0f;
    grid.columns = 3;
    grid.rows = 2;
    grid.diffuse = "Fire.TGA";
    grid.opacity = "fx\\Fire_A.tga";
    grid.addressU = 0;
    grid.addressV = 7;
    grid.scaleU = 2.0f;
    grid.scaleV = 0.5f;
    grid.offsetU = 0.25f;
    grid.offsetV = -1.0f;
    StageRecord still = SimpleStage("detail.bmp");
    still.frameCount = 99;  // not in the file for a still stage
    record.stages = {grid, still};

    ShaderDescriptor descriptor = Load("models\\board.srf", record);
    EXPECT_EQ(descriptor.GetFlags(), 0x41u);
    EXPECT_FALSE(descriptor.GetColor1().NotEquals(Vector4(0.0f, 0.0625f, 0.125f, 0.1875f)));
    EXPECT_FALSE(descriptor.GetColor4().NotEquals(Vector4(0.75f, 0.8125f, 0.875f, 0.9375f)));
    EXPECT_FLOAT_EQ(descriptor.GetValue1(), 2.5f);
    EXPECT_FLOAT_EQ(descriptor.GetValue2(), -7.0f);
    EXPECT_EQ(descriptor.GetBlendSource(), 4u);
    EXPECT_EQ(descriptor.GetBlendDestination(), 5u);
    ASSERT_EQ(descriptor.GetStageCount(), 2u);

    const ShaderStage& first = descriptor.GetStage(0);
    EXPECT_EQ(first.flags, 3u);
    EXPECT_EQ(first.animationType, 1u);
    EXPECT_EQ(first.frameCount, 6u);
    EXPECT_FLOAT_EQ(first.speed, 12.0f);
    EXPECT_EQ(first.columns, 3u);
    EXPECT_EQ(first.rows, 2u);
    // A bare name is placed in the material's folder and lower-cased. A name that already has a
    // folder keeps it and is only lower-cased.
    EXPECT_EQ(first.diffuseName, "models\\fire.tga");
    EXPECT_EQ(first.opacityName, "fx\\fire_a.tga");
    EXPECT_EQ(first.addressU, 0u);
    EXPECT_EQ(first.addressV, 7u);
    EXPECT_FLOAT_EQ(first.scaleU, 2.0f);
    EXPECT_FLOAT_EQ(first.scaleV, 0.5f);
    EXPECT_FLOAT_EQ(first.offsetU, 0.25f);
    EXPECT_FLOAT_EQ(first.offsetV, -1.0f);

    const ShaderStage& second = descriptor.GetStage(1);
    EXPECT_EQ(second.animationType, 0u);
    // The still stage's 99 is not read, so frameCount comes back 0 and columns comes back 1.
    EXPECT_EQ(second.frameCount, 0u);
    EXPECT_EQ(second.columns, 1u);
    EXPECT_EQ(second.diffuseName, "models\\detail.bmp");
    EXPECT_EQ(second.opacityName, "");
    // A successful read adds nothing to the log.
    EXPECT_EQ(log.GetMessageCount(), baseline);
}

namespace {

struct NameCase {
    const char* material;
    const char* stageName;
    const char* stored;
};

// gtest uses this to print the case in failure output and test descriptions.
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << c.material << " names " << c.stageName;
}

class MaterialNameTest : public MaterialFileTest, public ::testing::WithParamInterface<NameCase> {};

// As the cases show, a name with no backslash gets the material's folder in front, which is a lone
// backslash for a material at the root. A name with a backslash is kept. An empty name stays
// empty, and each result is lower-cased.
const NameCase NameCases[] = {
    {"models\\board.srf", "wood.jpg", "models\\wood.jpg"},
    {"models\\board.srf", "tex\\wood.jpg", "tex\\wood.jpg"},
    {"models\\board.srf", "\\wood.jpg", "\\wood.jpg"},
    {"board.srf", "wood.jpg", "\\wood.jpg"},
    {"Models\\Deep\\Board.srf", "Wood.JPG", "models\\deep\\wood.jpg"},
    // Not special here: the texture manager later fails to find it.
    {"models\\board.srf", "32bit", "models\\32bit"},
    {"models\\board.srf", "", ""},
};

}  // namespace

TEST_P(MaterialNameTest, BareNamesLieBesideTheMaterial) {
    const NameCase& c = GetParam();
    MaterialRecord record;
    // The same name is given twice, and the checks below expect the diffuse and opacity names to
    // come out the same.
    record.stages.push_back(SimpleStage(c.stageName, c.stageName));
    ShaderDescriptor descriptor = Load(c.material, record);
    ASSERT_EQ(descriptor.GetStageCount(), 1u);
    EXPECT_EQ(descriptor.GetStage(0).diffuseName, c.stored);
    EXPECT_EQ(descriptor.GetStage(0).opacityName, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Names, MaterialNameTest, ::testing::ValuesIn(NameCases));

namespace {

struct FaultCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

// The change is applied to a copy of SimpleStage("a.tga"), and the result becomes the record's
// only stage.
MaterialRecord WithStage(const std::function<void(StageRecord&)>& change) {
    MaterialRecord record;
    StageRecord stage = SimpleStage("a.tga");
    change(stage);
    record.stages.push_back(stage);
    return record;
}

const char* const BadFormat = "Incorrect \"fx\\bad.srf\" file format";

class MaterialFaultTest : public MaterialFileTest, public ::testing::WithParamInterface<FaultCase> {};

// lengthError moves the stored length field one byte off the real size. The type 1 stages fail for
// zero columns or zero rows. The type 2 stage fails for zero frames, and the type 3 and 4 stages
// fail for a speed that is NaN or infinite.
const FaultCase FaultCases[] = {
    {"LengthOneShort", [] { MaterialRecord r; r.lengthError = -1; return r.Bytes(); }, BadFormat},
    {"LengthOneLong", [] { MaterialRecord r; r.lengthError = 1; return r.Bytes(); }, BadFormat},
    {"WrongMagic", [] { MaterialRecord r; r.magic = "QZMLF"; return r.Bytes(); }, BadFormat},
    {"ShorterThanTheHeader", [] { return std::string("QZSRF"); }, BadFormat},
    {"OlderVersion", [] { MaterialRecord r; r.version = 210; return r.Bytes(); },
     "Incorrect \"fx\\bad.srf\" format version, current is 211"},
    {"StageWithoutFrames", [] { return WithStage([](StageRecord& s) { s.type = 2; s.frameCount = 0; }).Bytes(); },
     BadFormat},
    {"GridWithoutColumns", [] { return WithStage([](StageRecord& s) { s.type = 1; s.columns = 0; }).Bytes(); },
     BadFormat},
    {"GridWithoutRows", [] { return WithStage([](StageRecord& s) { s.type = 1; s.rows = 0; }).Bytes(); },
     BadFormat},
    {"SpeedNotANumber",
     [] {
         return WithStage([](StageRecord& s) {
                    s.type = 3;
                    s.speed = std::numeric_limits<float>::quiet_NaN();
                }).Bytes();
     },
     BadFormat},
    {"InfiniteSpeed",
     [] {
         return WithStage([](StageRecord& s) {
                    s.type = 4;
                    s.speed = -std::numeric_limits<float>::infinity();
                }).Bytes();
     },
     BadFormat},
};

}  // namespace

TEST_P(MaterialFaultTest, IsLoggedAndThrownAsAnError) {
    // The bytes are built inside the test body, when the std::function is called, not when the
    // table is built.
    EXPECT_EQ(LoadError("fx\\bad.srf", GetParam().bytes()), GetParam().message);
}

// The generator names each instance after its case, for example WrongMagic, in place of a number.
INSTANTIATE_TEST_SUITE_P(Faults, MaterialFaultTest, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaterialFileTest, MissingAndCutFilesAreLoggedAndThrownAsErrors) {
    // Nothing is written here, so the error must come from opening the file. It must name the file
    // and must not escape as FileError.
    std::string missing = LoadError("fx\\none.srf", "");
    EXPECT_NE(missing.find("none.srf"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("escaped"), std::string::npos) << missing;

    // A stage cut short: the length field still matches the file.
    MaterialRecord record;
    record.stages.push_back(SimpleStage("a.tga"));
    std::string bytes = record.Bytes();
    bytes.resize(bytes.size() - 10);
    // The first four bytes are rewritten to the shortened size, so the length check passes and the
    // failure comes from reading the cut stage.
    bytes.replace(0, 4, U32(static_cast<std::uint32_t>(bytes.size())));
    std::string cut = LoadError("fx\\cut.srf", bytes);
    EXPECT_NE(cut.find("cut.srf"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("escaped"), std::string::npos) << cut;
}

TEST_F(MaterialFileTest, AThirdStageIsFatalAndNotLogged) {
    MaterialRecord record;
    record.stages = {SimpleStage("a.tga"), SimpleStage("b.tga"), SimpleStage("c.tga")};
    // A third stage makes the load throw FatalError about an overflowed buffer, and the log stays
    // at the baseline.
    EXPECT_EQ(LoadError("fx\\three.srf", record.Bytes()), "FatalError escaped: Shader Stages: buffer is overflowed");
    EXPECT_EQ(log.GetMessageCount(), baseline);
}
