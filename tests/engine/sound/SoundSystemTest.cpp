/*
 * Tests start-up and shutdown of the sound system over a pulled audio backend installed as the
 * process default. Each test builds a SoundSystem_DS7 through Start, which logs one line per
 * start-up step; the tests then compare those lines, the thrown Error and whether the backend is
 * still open. Two static helpers are also checked: result code to text, and volume to attenuation.
 * A backend made the default must outlive its time as default, which the fixture's destructor and
 * the failing-step loop both keep.
 */
#include "engine/Error.h"
#include "engine/sound/SoundSystem_DS7.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

// The start-up log lines in the order the steps run; a failing step leaves a prefix of these.
const std::vector<std::string> StartUpLines = {
    "\nInitialization of DirectSound Subsystem:\n",
    "...Creating a device...\n",
    "...Set cooperative level...\n",
    "...Create primary buffer...\n",
    "...Set primary buffer format...\n",
};

// A log and files, and a pulled backend as the default for new devices.
class SoundSystemTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so backend exists before its address becomes the
    // default here, and folder exists before log uses its path.
    SoundSystemTest()
        : previous(Platform::SetDefaultAudioBackend(&backend)),
          log("System tests", false, false, folder.Path(), "log"),
          files(&log, folder.Path(), "")
    {
        // Drops anything logged while the fixture was built, so each test sees only the lines from
        // its own calls.
        log.ClearMessages();
    }
    // Puts the earlier default back so later tests never reach this fixture's destroyed backend.
    ~SoundSystemTest() override { Platform::SetDefaultAudioBackend(previous); }

    std::unique_ptr<SoundSystem_DS7> Start(bool sound3D)
    {
        return std::make_unique<SoundSystem_DS7>(&log, &files, &timers, nullptr, nullptr, sound3D);
    }

    TestSupport::TempDir folder;
    Platform::PulledAudioBackend backend;
    Platform::AudioBackend* previous;
    MessageManager log;
    FileManager files;
    TimerManager timers;
};

TEST_F(SoundSystemTest, StartsUpStepByStepAndReleasesOnDeletion)
{
    auto system = Start(false);
    EXPECT_TRUE(ErrorLines(log).empty());
    std::vector<std::string> expected = StartUpLines;
    expected.push_back("\n");
    EXPECT_EQ(LogLines(log), expected);
    EXPECT_FALSE(system->Is3DEnabled());
    EXPECT_EQ(system->GetListener(), nullptr);
    // Even with 3D off, the listener orientation defaults to facing -z with +y up.
    EXPECT_EQ(system->GetListenerFront().z, -1.0f);
    EXPECT_EQ(system->GetListenerTop().y, 1.0f);
    Platform::AudioFormat format;
    system->GetPrimaryBuffer()->GetFormat(&format);
    EXPECT_EQ(format.samplesPerSecond, 22050u);
    EXPECT_EQ(format.channels, 2u);
    EXPECT_EQ(format.bitsPerSample, 16u);

    // Destroying the system logs its release steps, primary buffer before device, and closes the
    // backend.
    system.reset();
    expected.insert(expected.end(), {"DirectSound system destroying:\n", "...Releasing primary buffer...\n",
                                     "...Releasing device...\n"});
    EXPECT_EQ(LogLines(log), expected);
    EXPECT_FALSE(backend.IsOpen());
}

TEST_F(SoundSystemTest, EachFailingStartUpStepIsLoggedReleasedAndThrown)
{
    struct Case {
        Platform::AudioStep step;
        // How many start-up lines appear, the failing step's own line included; released lists the
        // release lines for whatever was created before the failure.
        size_t stepsLogged;
        const char* error;
        std::vector<std::string> released;
    };
    const Case cases[] = {
        {Platform::AudioStep::CreateDevice, 2, "Failed to create a device", {}},
        {Platform::AudioStep::SetCooperativeLevel, 3, "Failed to set cooperative level", {"...Releasing device...\n"}},
        {Platform::AudioStep::CreatePrimaryBuffer, 4, "Failed to create primary buffer", {"...Releasing device...\n"}},
        {Platform::AudioStep::SetPrimaryFormat, 5, "Failed to set primary buffer format",
         {"...Releasing primary buffer...\n", "...Releasing device...\n"}},
    };
    for (const Case& c : cases) {
        Platform::PulledAudioBackend refusing;
        refusing.Refuse(c.step);
        Platform::SetDefaultAudioBackend(&refusing);
        log.ClearMessages();
        try {
            Start(true);
            ADD_FAILURE() << c.error << ": started";
        } catch (const Error& error) {
            // The thrown Error carries an empty message; the failure text goes only to the log.
            EXPECT_EQ(error.GetMessage(), "") << c.error;
        }
        std::vector<std::string> expected(StartUpLines.begin(), StartUpLines.begin() + c.stepsLogged);
        expected.push_back(std::string("\nError: ") + c.error + "!\n\n");
        expected.push_back("DirectSound system destroying:\n");
        expected.insert(expected.end(), c.released.begin(), c.released.end());
        EXPECT_EQ(LogLines(log), expected) << c.error;
        EXPECT_FALSE(refusing.IsOpen()) << c.error;
        // The default goes back to the fixture's backend before refusing leaves scope at the end
        // of this iteration.
        Platform::SetDefaultAudioBackend(&backend);
    }
}

TEST_F(SoundSystemTest, ThreeDimensionalSoundTakesTheListenerOrTurnsItselfOff)
{
    // Refusing becomes the default only for the second start; the first start uses the working
    // backend.
    Platform::PulledAudioBackend refusing;
    refusing.Refuse(Platform::AudioStep::GetListener);
    auto system = Start(true);
    EXPECT_TRUE(system->Is3DEnabled());
    ASSERT_NE(system->GetListener(), nullptr);
    system->SetListenerPosition(Vector3(1, 2, 3));
    EXPECT_EQ(system->GetListener()->GetPosition().z, 3.0f);
    EXPECT_EQ(system->GetListener()->GetFront().z, -1.0f);
    system->Refresh();
    system.reset();
    // Index 5 follows the five start-up lines; index 8 follows the blank line and the destroying
    // header, so the listener is released before the primary buffer and the device.
    EXPECT_EQ(LogLines(log)[5], "...Get the 3D listener from the primary buffer...\n");
    EXPECT_EQ(LogLines(log)[8], "...Releasing 3D listener...\n");

    Platform::SetDefaultAudioBackend(&refusing);
    log.ClearMessages();
    // A refused listener is logged but does not throw: start-up goes on with 3D turned off.
    system = Start(true);
    EXPECT_FALSE(system->Is3DEnabled());
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"Failed to get the 3D listener from the primary buffer"});
}

TEST_F(SoundSystemTest, CheckResultLogsOneErrorLineForAFailure)
{
    auto system = Start(false);
    log.ClearMessages();
    // A zero result logs nothing; any other code logs one line naming the given context.
    system->CheckResult("SoundSystem_DS7::Refresh", 0);
    EXPECT_EQ(log.GetMessageCount(), 0);
    system->CheckResult("SoundSystem_DS7::Refresh", 0x88780096);
    system->CheckResult("Test", 1);
    EXPECT_EQ(ErrorLines(log),
              (std::vector<std::string>{
                  "DirectSound Subsystem (SoundSystem_DS7::Refresh): The buffer memory has been lost and must be restored.",
                  "DirectSound Subsystem (Test): Unknown error (Code: 1)"}));

    struct Case {
        Platform::AudioResult code;
        const char* text;
    };
    // Unknown codes are printed as signed 32-bit values, as the last case shows for 0x88780001.
    for (const Case& c : {Case{0x80070057, "An invalid parameter was passed to the returning function."},
                          Case{0x88780078, "No sound driver is available for use."},
                          Case{0x80004001, "The function called is not supported at this time."},
                          Case{0x88780001, "Unknown error (Code: -2005401599)"}})
        EXPECT_EQ(SoundSystem_DS7::ResultText(c.code), c.text);
}

TEST_F(SoundSystemTest, VolumeMapsToAttenuationInHundredthsOfDecibel)
{
    struct Case {
        float volume;
        std::int32_t attenuation;
    };
    // Full volume gives no attenuation; zero, tiny, negative and NaN volumes all land on the
    // -10000 floor.
    for (const Case& c : {Case{1.0f, 0}, Case{0.5f, -693}, Case{0.0001f, -9210}, Case{0.00005f, -10000},
                          Case{0.0f, -10000}, Case{-1.0f, -10000},
                          Case{std::numeric_limits<float>::quiet_NaN(), -10000}})
        EXPECT_EQ(SoundSystem_DS7::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    // Volumes above 1 are not clamped and come out as a positive value.
    EXPECT_GT(SoundSystem_DS7::VolumeToAttenuation(2.0f), 0);
}

TEST_F(SoundSystemTest, RefreshRestoresALostPrimaryBuffer)
{
    auto system = Start(false);
    system->GetPrimaryBuffer()->MarkLost();
    system->Refresh();
    std::uint32_t status = 0;
    system->GetPrimaryBuffer()->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(SoundSystemTest, RunsOnSdlsDummyDriverAndFailsWithoutADriver)
{
    // With no default backend the system opens SDL itself, whose driver SDL_AUDIODRIVER selects.
    Platform::SetDefaultAudioBackend(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NO_THROW(Start(false));
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log.ClearMessages();
    EXPECT_THROW(Start(false), Error);
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"Failed to create a device"});
    // The dummy driver is set back so later tests that fall through to SDL can still start.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
