/*
 * Tests how particle system files are read. Each case builds a ParticleFile byte image, writes it
 * into a temporary data folder and parses it with ReadParticleFile through a FileManager rooted
 * there. Read returns the parsed data. ErrorOf turns a thrown FileError into its message, or into
 * the text "no error", so table cases can compare plain strings. The cases pin the value of every
 * field at its offset, check that a version 203 file has no speed spread keys, reject bad
 * capacities, periods and keys, and check how the declared length compares with the bytes actually
 * present.
 */
#include "engine/render/ParticleSystemFile.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/engine/render/ParticleFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Brassmoth;
using namespace ModelFixtures;
using TestSupport::TempDir;

namespace {

class ParticleSystemFileTest : public ::testing::Test {
protected:
    // The file is written as "data/effects/spark.psf" and read by the name "effects\\spark.psf",
    // which resolves to the same file below the data folder. Every call overwrites that one file.
    ParticleFileData Read(const ParticleFile& file) {
        dir.Write("data/effects/spark.psf", file.Bytes());
        return ReadParticleFile(&files, "effects\\spark.psf");
    }
    // Only FileError is caught; any other exception escapes and fails the test. The "no error"
    // sentinel keeps success and failure comparable as one string.
    std::string ErrorOf(const ParticleFile& file) {
        try {
            Read(file);
        } catch (const FileError& error) {
            return error.GetMessage();
        }
        return "no error";
    }

    // Members are initialised in declaration order, so the temporary directory exists before the
    // file manager is built on its path.
    TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), ""};
};

TEST_F(ParticleSystemFileTest, ReadsEveryFieldAtItsOffset) {
    ParticleFile file;
    // 453 bytes is the default version 204 image. Each expectation below checks a distinct value,
    // so a field read from the wrong offset shows up.
    EXPECT_EQ(453u, file.Bytes().size());
    const ParticleFileData data = Read(file);
    const ParticleParameters& p = data.parameters;
    EXPECT_EQ(50u, data.capacity);
    EXPECT_EQ(2.0f, p.period);
    EXPECT_EQ(1, p.gravityOn);
    EXPECT_EQ(9.8f, p.gravity);
    EXPECT_EQ(-2.0f, p.floorHeight);
    EXPECT_EQ(0.75f, p.bounce);
    EXPECT_EQ(0, p.stopAtSlowBounce);
    EXPECT_EQ(0.3f, p.slowestBounce);
    EXPECT_EQ(1, p.interpolate);
    EXPECT_EQ(6.0f, p.emission[5]);
    EXPECT_EQ(15.0f, p.lifetimeCentre[5]);
    EXPECT_EQ(20.0f, p.lifetimeSpread[0]);
    EXPECT_EQ(35.0f, p.directionCentre[5].x);
    EXPECT_EQ(-1.0f, p.directionCentre[5].z);
    EXPECT_EQ(41.0f, p.directionSpread[1].x);
    EXPECT_EQ(0.5f, p.color[3].w);
    EXPECT_EQ(52.0f, p.size[2]);
    EXPECT_EQ(65.0f, p.speedCentre[5]);
    EXPECT_EQ(70.0f, p.speedSpread[0]);
    EXPECT_EQ(0.25f, p.speedSpread[5]);
    EXPECT_EQ(1u, data.shape);
    EXPECT_EQ(-3.0f, data.boundsMin.z);
    EXPECT_EQ(2.0f, data.boundsMax.y);
}

TEST_F(ParticleSystemFileTest, Version203HasNoSpeedSpread) {
    ParticleFile file;
    file.version = 203;
    // 429 is 24 bytes less than 453: the six four-byte speed spread keys. Without them the keys
    // read as zero, while shape and bounds, which follow, still come out right.
    EXPECT_EQ(429u, file.Bytes().size());
    const ParticleFileData data = Read(file);
    EXPECT_EQ(65.0f, data.parameters.speedCentre[5]);
    for (float key : data.parameters.speedSpread)
        EXPECT_EQ(0.0f, key);
    EXPECT_EQ(1u, data.shape);
    EXPECT_EQ(3.0f, data.boundsMax.z);
}

TEST_F(ParticleSystemFileTest, RejectsWhatWouldMisleadTheEmitter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(ParticleFile&)> plant;
        const char* message;  // the whole text, or the fault after the colon
    };
    // Each case changes one field of the default image. The expected text is either the whole
    // message or the part after the file name.
    const Case cases[] = {
        {"length", [](ParticleFile& f) { f.lengthError = 1; }, "Incorrect \"effects\\spark.psf\" file format"},
        {"magic", [](ParticleFile& f) { f.magic = "QZPSG"; }, "Incorrect \"effects\\spark.psf\" file format"},
        {"version", [](ParticleFile& f) { f.version = 205; },
         "Incorrect \"effects\\spark.psf\" format version, current is 204"},
        {"capacity 0", [](ParticleFile& f) { f.capacity = 0; }, "capacity 0 is not between 1 and 10922"},
        {"capacity too big", [](ParticleFile& f) { f.capacity = 10923; }, "capacity 10923"},
        {"capacity huge", [](ParticleFile& f) { f.capacity = 0xFFFFFFFFu; }, "capacity 4294967295"},
        {"period 0", [](ParticleFile& f) { f.period = 0; }, "the emitter period is not above 0"},
        {"period negative", [](ParticleFile& f) { f.period = -1; }, "the emitter period is not above 0"},
        {"period NaN", [nan](ParticleFile& f) { f.period = nan; }, "the emitter period is not a finite number"},
        {"emission infinite", [inf](ParticleFile& f) { f.emission[2] = inf; }, "an emission key is not a finite"},
        {"emission above a million", [](ParticleFile& f) { f.emission[4] = 1000001.0f; }, "above 1000000"},
        {"colour NaN", [nan](ParticleFile& f) { f.colorAlpha = nan; }, "a colour key is not a finite"},
        {"speed spread infinite", [inf](ParticleFile& f) { f.lastSpeedSpread = -inf; }, "a speed spread key"},
    };
    for (const Case& c : cases) {
        ParticleFile file;
        c.plant(file);
        const std::string message = ErrorOf(file);
        // Every rejection must begin with the "Incorrect" prefix naming the file (find returns 0).
        // The second check only looks for the case's text anywhere in the message.
        EXPECT_EQ(0u, message.find("Incorrect \"effects\\spark.psf\"")) << c.what << ": " << message;
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.what << ": " << message;
    }
}

// The total length must be the file's size; within it, the fields are read in
// order and whatever follows the last one is left unread.
TEST_F(ParticleSystemFileTest, ReadsACompleteSystemAndNothingPastIt) {
    // Pads or cuts the default image to the given length with 0x7F bytes, then overwrites the
    // first four bytes with that length. This keeps the declared total equal to the file size, so
    // only running out of field bytes can fail. For example, 460 bytes leaves seven trailing bytes
    // unread.
    auto sized = [](std::uint32_t version, std::size_t length) {
        ParticleFile file;
        file.version = version;
        file.patch = [length](std::string& bytes) {
            bytes.resize(length, '\x7F');
            bytes.replace(0, 4, U32(static_cast<std::uint32_t>(length)));
        };
        return file;
    };
    // The expected path uses backslashes and the directory's full path. shortRead puts the
    // requested byte count in place of the %.
    const std::string readError = "Failed to read % bytes from \"" + dir.Path() + "\\data\\effects\\spark.psf\" file";
    auto shortRead = [&](const char* count) {
        std::string text = readError;
        return text.replace(text.find('%'), 1, count);
    };
    struct Case {
        const char* what;
        ParticleFile file;
        std::string message;  // "" when the file is read
    };
    // Each cut length reports the size of the field being read where the bytes run out: at 15
    // bytes the four-byte capacity, at 21 the one-byte gravity flag.
    const Case cases[] = {
        {"204 with trailing bytes", sized(204, 453 + 7), ""},
        {"203 with the 24 bytes a 204 file adds", sized(203, 453), ""},
        {"header cut", sized(204, 12), shortRead("13")},
        {"cut at the capacity", sized(204, 15), shortRead("4")},
        {"cut at the gravity flag", sized(204, 21), shortRead("1")},
        {"cut inside the colour keys", sized(204, 302), shortRead("4")},
        {"cut at the last bound", sized(204, 452), shortRead("4")},
        {"203 cut at the shape", sized(203, 401), shortRead("4")},
    };
    for (const Case& c : cases) {
        // ErrorOf reads the file once. An accepted file is then read again so its version and a
        // late field (speedCentre[5]) can be checked.
        EXPECT_EQ(c.message.empty() ? "no error" : c.message, ErrorOf(c.file)) << c.what;
        if (c.message.empty()) {
            const ParticleFileData data = Read(c.file);
            EXPECT_EQ(c.file.version, data.version) << c.what;
            EXPECT_EQ(65.0f, data.parameters.speedCentre[5]) << c.what;
        }
    }
    // The seven trailing bytes must not disturb the last fields read before them.
    const ParticleFileData full = Read(sized(204, 453 + 7));
    EXPECT_EQ(1u, full.shape);
    EXPECT_EQ(3.0f, full.boundsMax.z);
}

}  // namespace
