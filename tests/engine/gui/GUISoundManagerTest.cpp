/*
 * Checks the GUI sound manager against a sound world holding three short WAV files, each a flat
 * level of 1000, 2000 or 4000, so one mixed sample shows which file played. Each test registers
 * files under an event with Add, starts the event with Play, runs the world manager's Update and
 * pulls left-channel samples. A manual clock decides whether a start falls inside the
 * hundredth-of-a-second guard.
 */
#include "engine/gui/GUISoundManager.h"

#include "engine/sound/Sound.h"
#include "platform/Clock.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

class GUISoundManagerTest : public ::testing::Test {
protected:
    GUISoundManagerTest()
    {
        // Each file is one flat level, so the mix tells which one plays.
        for (const auto& [name, level] : {std::pair<const char*, std::int16_t>{"a.wav", 1000},
                                          {"b.wav", 2000}, {"c.wav", 4000}})
            world.WriteData(name, Wav(1, 16, 22050, Pcm16(std::vector<std::int16_t>(50, level))));
        // Moves the clock to one second before any test plays, so each start is timed well after
        // zero.
        time->Advance(1.0);
    }

    // Starts the event at the current time and returns the level heard
    // (0 for silence); the sound is then played out.
    std::int16_t PlayAndHear(std::uint32_t event)
    {
        gui->Play(event);
        world.manager->Update(true);
        const std::int16_t level = world.PullLeft(4)[2];
        // 1000 samples is far more than the 50 each file holds, so the sound ends and the next
        // call starts from silence.
        world.PullLeft(1000);
        world.manager->Update(true);
        return level;
    }

    Platform::ScopedManualClock time;  // under the timers for the life of the test
    SoundWorld world;
    // Declared after world, so it is destroyed before it; held by pointer so a test can destroy it
    // early with reset.
    std::unique_ptr<GUISoundManager> gui = std::make_unique<GUISoundManager>(&world.timers, world.manager.get());
};

}  // namespace

TEST_F(GUISoundManagerTest, AnEventPlaysItsSoundsInTurnLeastRecentFirst)
{
    gui->Add(GUISoundEvent::ButtonHovered, "a.wav");
    gui->Add(GUISoundEvent::ButtonHovered, "b.wav");
    gui->Add(GUISoundEvent::ButtonPressed, "a.wav");
    gui->Add(GUISoundEvent::ButtonPressed, "b.wav");
    gui->Add(GUISoundEvent::ButtonPressed, "c.wav");
    // Each Add registers its own sound, even for a file another event also uses, which gives five.
    EXPECT_EQ(world.manager->GetSoundCount(), 5u);

    std::vector<std::int16_t> hovered, pressed;
    for (int i = 0; i < 4; ++i) {
        hovered.push_back(PlayAndHear(GUISoundEvent::ButtonHovered));
        time->Advance(0.02);
    }
    for (int i = 0; i < 6; ++i) {
        pressed.push_back(PlayAndHear(GUISoundEvent::ButtonPressed));
        // 0.011 s is just over the guard, so every press is heard.
        time->Advance(0.011);
    }
    EXPECT_EQ(hovered, (std::vector<std::int16_t>{1000, 2000, 1000, 2000}));
    // Each event cycles through its own files in the order they were added: two for hovering,
    // three for pressing.
    EXPECT_EQ(pressed, (std::vector<std::int16_t>{1000, 2000, 4000, 1000, 2000, 4000}));
    EXPECT_TRUE(ErrorLines(world.log).empty());
}

TEST_F(GUISoundManagerTest, ASecondStartWithinAHundredthOfASecondIsDropped)
{
    gui->Add(GUISoundEvent::ButtonHovered, "a.wav");
    gui->Add(GUISoundEvent::ButtonHovered, "b.wav");
    gui->Add(GUISoundEvent::CheckBoxHovered, "c.wav");

    gui->Play(GUISoundEvent::ButtonHovered);
    gui->Play(GUISoundEvent::ButtonHovered);  // a second button entered in the same frame
    time->Advance(0.005);
    gui->Play(GUISoundEvent::ButtonHovered);
    // The second call comes in the same instant and the third 0.005 s after the first. Both fall
    // inside the guard, so one request remains.
    EXPECT_EQ(world.manager->GetRequestCount(), 1u);
    world.manager->Update(true);
    EXPECT_EQ(world.PullLeft(4)[2], 1000) << "only the first sound plays, not both";
    world.PullLeft(1000);

    gui->Play(GUISoundEvent::CheckBoxHovered);
    EXPECT_EQ(world.manager->GetRequestCount(), 1u) << "the guard holds per event";
    world.manager->Update(true);
    world.PullLeft(1000);

    // This play is 0.005 + 0.006 = 0.011 s after the accepted start. The dropped call at 0.005 s
    // did not restart the guard, or this play would fall inside it.
    time->Advance(0.006);
    EXPECT_EQ(PlayAndHear(GUISoundEvent::ButtonHovered), 2000) << "0.011 s later the next sound plays";
    EXPECT_EQ(PlayAndHear(GUISoundEvent::ButtonPressed), 0) << "an event without sounds plays nothing";
}

TEST_F(GUISoundManagerTest, DestructionDeletesTheRegisteredSounds)
{
    gui->Add(GUISoundEvent::EditBoxTyped, "a.wav");
    gui->Add(GUISoundEvent::EditBoxTyped, "b.wav");
    // Registered sounds start at full volume.
    EXPECT_FLOAT_EQ(world.manager->GetSound(0)->GetVolume(), 1.0f);
    gui.reset();
    EXPECT_EQ(world.manager->GetSoundCount(), 0u);
}

TEST_F(GUISoundManagerTest, WithoutASoundManagerNothingIsRegisteredOrPlayed)
{
    GUISoundManager silent(&world.timers, nullptr);
    silent.Add(GUISoundEvent::ButtonHovered, "a.wav");
    // With a null sound manager even a file that does not exist logs no error, and nothing reaches
    // the world's manager.
    silent.Add(GUISoundEvent::ButtonHovered, "missing.wav");
    silent.Play(GUISoundEvent::ButtonHovered);
    EXPECT_EQ(world.manager->GetSoundCount(), 0u);
    EXPECT_EQ(world.manager->GetRequestCount(), 0u);
    EXPECT_TRUE(ErrorLines(world.log).empty());
}
