/*
 * Exercises GameSoundPlayer against a SoundWorld whose manager mixes the written WAV data and
 * whose timers read a manual clock, so every time in the tests is fixed. The player registers
 * g_music_volume and g_sound_volume in a Config and clamps values typed into them on its next
 * Update. It applies the sound volume to effects and the music volume to music tracks. Effects
 * play from a pool of copies per id, with a short guard against restarts. Music plays on numbered
 * channels, each holding one track whose fades move its level at a given rate per second. Frame()
 * steps clock, timers, player and manager, and some tests call the manager's Update directly to
 * see queued requests start.
 */
#include "framework/GameSoundPlayer.h"

#include "engine/Config.h"
#include "engine/sound/Sound.h"
#include "platform/Clock.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace SoundFixtures;
using Brassmoth::Sound;
using Brassmoth::SoundPaused;
using Brassmoth::SoundPlaying;
using Brassmoth::SoundStopped;
using GameFramework::GameSoundPlayer;
using GameFramework::MusicTrack;

// The warning lines of the log, without their framing.
std::vector<std::string> WarningLines(const Brassmoth::MessageManager& log) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
        Brassmoth::LogEntry entry = log.GetMessage(i);
        if (entry.type == Brassmoth::LogWarning)
            lines.push_back(entry.text);
    }
    return lines;
}

class GameSoundPlayerTest : public ::testing::Test {
protected:
    // Each of the three files holds the same 22050 samples of value 20000, the level that the
    // mixer checks below start from.
    GameSoundPlayerTest() {
        // A tone long enough never to end while a test runs without pulling.
        world.WriteData("flat.wav", Wav(1, 16, 22050, Pcm16(std::vector<std::int16_t>(22050, 20000))));
        world.WriteData("tune.wav", Wav(1, 16, 22050, Pcm16(std::vector<std::int16_t>(22050, 20000))));
        world.WriteData("other.wav", Wav(1, 16, 22050, Pcm16(std::vector<std::int16_t>(22050, 20000))));
    }

    void MakePlayer(Brassmoth::SoundManager* soundManager) {
        // 0.37 and 0.48 are the music and sound volume defaults the tests read back. A null
        // soundManager is also accepted.
        player = std::make_unique<GameSoundPlayer>(&world.log, &config, soundManager, &world.timers, 0.37f, 0.48f);
    }

    // One frame of the given length: clock, timers, the player, the sound manager.
    void Frame(double seconds = 0.1) {
        // The manager runs last, so a request the player queues in this frame starts within the
        // same frame.
        clock->Advance(seconds);
        world.timers.Update();
        player->Update();
        world.manager->Update(true);
    }

    Platform::ScopedManualClock clock;  // before the world, whose timers read it
    SoundWorld world;
    // The player registers its two volume variables in this config, and tests set them through
    // SetValue as the console would.
    Brassmoth::Config config{&world.log, &world.files, "", "test", false, "", false, false};
    std::unique_ptr<GameSoundPlayer> player;
};

TEST_F(GameSoundPlayerTest, RegistersTheVolumesAsSavedConsoleVariables) {
    MakePlayer(world.manager.get());
    // Defaults are kept as six-decimal text, so 0.37f reads back as "0.370000".
    EXPECT_EQ(config.GetDefaultValue("g_music_volume"), "0.370000");
    EXPECT_EQ(config.GetDefaultValue("g_sound_volume"), "0.480000");
    EXPECT_FLOAT_EQ(player->GetMusicVolume(), 0.37f);
    EXPECT_FLOAT_EQ(player->GetSoundVolume(), 0.48f);
    EXPECT_FLOAT_EQ(player->ReadMusicVolumeVariable(), 0.37f);
    EXPECT_FLOAT_EQ(player->ReadSoundVolumeVariable(), 0.48f);

    config.SetValue("g_sound_volume", "0.25");
    player.reset();
    EXPECT_EQ(config.GetValue("g_sound_volume"), "0.250000") << "the value outlives the player";

    // A value saved in the configuration file replaces the default.
    world.folder.Write("saved.ini", "g_music_volume 0.125\r\n");
    Brassmoth::Config saved(&world.log, &world.files, "", "saved", false, "", false, false);
    saved.Load();
    // Built over saved, the player takes 0.125 from the file for music. The sound volume is absent
    // from the file and keeps its default, and the music default text itself stays 0.37.
    GameSoundPlayer restored(&world.log, &saved, world.manager.get(), &world.timers, 0.37f, 0.48f);
    EXPECT_FLOAT_EQ(restored.GetMusicVolume(), 0.125f);
    EXPECT_FLOAT_EQ(restored.GetSoundVolume(), 0.48f);
    EXPECT_EQ(saved.GetDefaultValue("g_music_volume"), "0.370000");
}

TEST_F(GameSoundPlayerTest, VolumesTypedAtTheConsoleAreClampedAtTheNextFrame) {
    MakePlayer(world.manager.get());
    struct Case {
        const char* typed;
        float expected;
    };
    // Typed values only reach the player through its Update inside Frame. Above 1 and +inf give 1;
    // below 0, -inf and NaN give 0; 0.5 passes unchanged.
    for (const Case& c : {Case{"3", 1.0f}, Case{"-2", 0.0f}, Case{"nan", 0.0f}, Case{"inf", 1.0f},
                          Case{"-inf", 0.0f}, Case{"0.5", 0.5f}}) {
        config.SetValue("g_music_volume", c.typed);
        config.SetValue("g_sound_volume", c.typed);
        Frame();
        EXPECT_EQ(player->GetMusicVolume(), c.expected) << c.typed;
        EXPECT_EQ(player->GetSoundVolume(), c.expected) << c.typed;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // ClampVolume can also be called directly, and SetSoundVolume clamps at once without waiting
    // for a frame.
    EXPECT_EQ(GameSoundPlayer::ClampVolume(nan), 0.0f);
    EXPECT_EQ(GameSoundPlayer::ClampVolume(infinity), 1.0f);
    EXPECT_EQ(GameSoundPlayer::ClampVolume(-infinity), 0.0f);
    EXPECT_EQ(GameSoundPlayer::ClampVolume(0.3f), 0.3f);
    player->SetSoundVolume(nan);
    EXPECT_EQ(player->GetSoundVolume(), 0.0f);
}

// guiSound is added straight to the manager, yet SetSoundVolume reaches it as well as the player's
// own copies. The music track keeps the 0.37 music default.
TEST_F(GameSoundPlayerTest, SoundVolumeReachesEverySoundButTheMusic) {
    MakePlayer(world.manager.get());
    player->AddSound(1, "flat.wav", false, 2);
    player->AddMusic(0, "tune.wav", true);
    Sound* guiSound = world.manager->AddSound("other.wav");  // made by another part, as the GUI's are
    player->SetSoundVolume(0.5f);
    for (const auto& entry : player->GetSoundEntries())
        EXPECT_EQ(entry->sound->GetVolume(), 0.5f);
    EXPECT_EQ(guiSound->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(player->FindTrack(0)->GetSound()->GetVolume(), 0.37f);

    // What the mixer hears: full scale 20000 at volume 0.5 (-6.93 dB).
    clock->Advance(1.0);
    // At volume 0.5 the first pulled sample is 9006 rather than 10000, so the volume is not a
    // plain linear gain.
    player->PlaySound(1);
    world.manager->Update(true);
    EXPECT_NEAR(world.PullLeft(1)[0], 9006, 1);
}

// Id 7 has four copies. Each start takes a stopped copy, or, when all four play, the copy with the
// oldest lastStart. A start within 0.02 s of the last one is dropped.
TEST_F(GameSoundPlayerTest, CopiesAreGuardedAndTheOldestIsReused) {
    MakePlayer(world.manager.get());
    player->AddSound(7, "flat.wav", false, 4);
    const auto& copies = player->GetSoundEntries();
    // The copies' last starts in milliseconds.
    auto startedCopies = [&] {
        std::vector<long> starts;
        // lastStart is in seconds; rounding to whole milliseconds compares the starts without
        // float noise.
        for (const auto& copy : copies)
            starts.push_back(std::lround(copy->lastStart * 1000.0f));
        return starts;
    };
    clock->Advance(1.0);
    player->PlaySound(7);
    // PlaySound only queues a request; the manager's Update is what starts the copy.
    EXPECT_EQ(world.manager->GetRequestCount(), 1u) << "queued, not played at once";
    clock->Advance(0.01);
    player->PlaySound(7);
    EXPECT_EQ(world.manager->GetRequestCount(), 1u) << "within 0.02 s of the last start";
    world.manager->Update(true);
    EXPECT_EQ(copies[0]->sound->GetState(), SoundPlaying);
    // The guarded call left copy 1 stopped and did not move copy 0's start, which still reads 1000
    // ms below.
    EXPECT_EQ(copies[1]->sound->GetState(), SoundStopped);

    // Starts at 1.06, 1.11 and 1.16 s are 0.05 s apart, past the guard, so each takes the next
    // stopped copy.
    for (int i = 0; i < 3; ++i) {
        clock->Advance(0.05);
        player->PlaySound(7);
    }
    world.manager->Update(true);
    EXPECT_EQ(startedCopies(), (std::vector<long>{1000, 1060, 1110, 1160}));
    for (const auto& copy : copies)
        EXPECT_EQ(copy->sound->GetState(), SoundPlaying);

    // A fifth overlapping start takes the copy started longest ago.
    clock->Advance(0.05);
    player->PlaySound(7);
    // At 1.21 s all four copies play, so copy 0, started at 1.00 s, is reused. Update consumed the
    // earlier requests, which leaves one.
    EXPECT_EQ(startedCopies(), (std::vector<long>{1210, 1060, 1110, 1160}));
    EXPECT_EQ(world.manager->GetRequestCount(), 1u);
    world.manager->Update(true);
    EXPECT_EQ(player->GetSoundState(7), SoundPlaying);

    // StopSound stops every copy of the id.
    player->StopSound(7);
    world.manager->Update(true);
    for (const auto& copy : copies)
        EXPECT_EQ(copy->sound->GetState(), SoundStopped);
    EXPECT_EQ(player->GetSoundState(99), SoundStopped) << "an id never added";
}

// The listener is called for each PlaySound call, whether the guard drops it or the id was never
// added. A null manager makes no difference to what it hears.
TEST_F(GameSoundPlayerTest, PlayListenerHearsEveryRequestBeforeTheGuardWithOrWithoutADevice) {
    for (bool device : {true, false}) {
        MakePlayer(device ? world.manager.get() : nullptr);
        player->AddSound(7, "flat.wav", false, 1);
        std::vector<std::uint32_t> heard;
        player->SetPlayListener([&](std::uint32_t id) { heard.push_back(id); });
        clock->Advance(1.0);
        player->PlaySound(7);
        player->PlaySound(7);  // within the guard time: heard, not started
        player->PlaySound(42);  // never added
        EXPECT_EQ(heard, (std::vector<std::uint32_t>{7, 7, 42})) << "device " << device;
        if (device) {
            EXPECT_EQ(world.manager->GetRequestCount(), 1u);
        }
        player->SetPlayListener(nullptr);
        player->PlaySound(7);
        EXPECT_EQ(heard.size(), 3u) << "a cleared listener hears nothing";
        player.reset();
    }
}

// A looping copy that is still playing is not requested again, but its lastStart still moves to
// 1.5 s.
TEST_F(GameSoundPlayerTest, LoopingEffectThatPlaysIsNotRestarted) {
    MakePlayer(world.manager.get());
    player->AddSound(3, "flat.wav", true, 1);
    clock->Advance(1.0);
    player->PlaySound(3);
    world.manager->Update(true);
    EXPECT_TRUE(player->GetSoundEntries()[0]->sound->GetLoop());
    clock->Advance(0.5);
    player->PlaySound(3);
    EXPECT_EQ(world.manager->GetRequestCount(), 0u);
    EXPECT_FLOAT_EQ(player->GetSoundEntries()[0]->lastStart, 1.5f);
}

// The last PlayMusic argument acts as a level change per second. At 0.5 per second, ten 0.1 s
// frames take the level from 0 to 0.5. The mixer then hears level 0.5 times volume 1, which gives
// the same 9006 as a 0.5 sound volume, within 30.
TEST_F(GameSoundPlayerTest, MusicFadesInAndReachesTheMixAtLevelTimesVolume) {
    MakePlayer(world.manager.get());
    player->AddMusic(0, "tune.wav", true);
    player->SetMusicVolume(1.0f);
    player->PlayMusic(2, 0, true, 0.5f);
    MusicTrack* track = player->FindChannelTrack(2);
    ASSERT_EQ(track, player->FindTrack(0));
    EXPECT_EQ(player->GetMusicState(2), SoundPlaying);
    EXPECT_EQ(track->GetFade(), GameFramework::MusicFadeIn);
    EXPECT_EQ(track->GetLevel(), 0.0f);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(track->GetLevel(), 0.5f, 1e-4);
    EXPECT_NEAR(world.PullLeft(1)[0], 9006, 30);
    // Eleven more frames push the level past 1, where it is held at 1.0 and the fade ends.
    for (int i = 0; i < 11; ++i)
        Frame();
    EXPECT_EQ(track->GetLevel(), 1.0f);
    EXPECT_EQ(track->GetFade(), GameFramework::MusicFadeNone);
    // At full level, the track's sound volume follows the music volume directly.
    player->SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(track->GetSound()->GetVolume(), 0.5f);
    EXPECT_EQ(player->GetMusicState(5), SoundStopped) << "a channel without a track";
}

// At 2 per second from full level, four frames leave 1 - 0.4 × 2 = 0.2. The sixth frame reaches 0,
// where each fade kind applies its own end state.
TEST_F(GameSoundPlayerTest, FadesOutEndSilentPausedOrStopped) {
    MakePlayer(world.manager.get());
    player->AddMusic(0, "tune.wav", true);
    struct Case {
        std::uint32_t fade;
        std::uint32_t endState;
    };
    for (const Case& c : {Case{GameFramework::MusicFadeOutSilent, SoundPlaying},
                          Case{GameFramework::MusicFadeOutPause, SoundPaused},
                          Case{GameFramework::MusicFadeOutStop, SoundStopped}}) {
        // The Stop() at the end of each pass lets this call start the track again for the next
        // fade kind.
        player->PlayMusic(0, 0, false, 0.0f);
        MusicTrack* track = player->FindChannelTrack(0);
        track->StartFade(c.fade, 2.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(track->GetStatus(), SoundPlaying) << c.fade;
        EXPECT_NEAR(track->GetLevel(), 0.2f, 1e-4) << c.fade;
        for (int i = 0; i < 2; ++i)
            Frame();
        EXPECT_EQ(track->GetStatus(), c.endState) << c.fade;
        EXPECT_EQ(track->GetLevel(), 0.0f);
        EXPECT_EQ(track->GetFade(), GameFramework::MusicFadeNone);
        EXPECT_EQ(track->GetSound()->GetVolume(), 0.0f);
        track->Stop();
    }
}

TEST_F(GameSoundPlayerTest, ChannelsReplaceRestartPauseAndStopTheirTracks) {
    MakePlayer(world.manager.get());
    player->AddMusic(0, "tune.wav", true);
    player->AddMusic(1, "other.wav", true);
    MusicTrack* first = player->FindTrack(0);
    MusicTrack* second = player->FindTrack(1);

    player->PlayMusic(0, 0, false, 0.0f);
    Frame();
    first->SetLevel(0.75f);
    player->PlayMusic(0, 0, true, 1.0f);
    EXPECT_EQ(first->GetLevel(), 0.75f) << "the track already playing is left alone";

    // Another track: the old one fades out over one second while the new one starts.
    first->SetLevel(1.0f);
    player->PlayMusic(0, 1, false, 0.0f);
    EXPECT_EQ(player->FindChannelTrack(0), second);
    EXPECT_EQ(second->GetStatus(), SoundPlaying);
    EXPECT_EQ(first->GetFade(), GameFramework::MusicFadeOutStop);
    // The old track is still playing after nine frames and stopped after eleven.
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_EQ(first->GetStatus(), SoundPlaying);
    Frame();
    Frame();
    EXPECT_EQ(first->GetStatus(), SoundStopped);

    // Pausing a channel that fades out to stop stops it.
    player->StopMusic(0, true, 0.5f);
    EXPECT_EQ(second->GetFade(), GameFramework::MusicFadeOutStop);
    player->PauseMusic(0, true, true, 1.0f);
    EXPECT_EQ(second->GetFade(), GameFramework::MusicFadeOutStop) << "a fade to stop is not turned into a pause";
    player->PauseMusic(0, true, false, 0.0f);
    EXPECT_EQ(player->GetMusicState(0), SoundStopped);

    // A stopped track on its channel is started again.
    player->PlayMusic(0, 1, false, 0.0f);
    EXPECT_EQ(player->GetMusicState(0), SoundPlaying);
    // Channel 1 takes the first track, so both channels are playing before the pause-all checks.
    player->PlayMusic(1, 0, false, 0.0f);

    // Every channel pauses at once and comes back with a fade.
    player->PauseAllMusic(true, false, 0.0f);
    EXPECT_EQ(player->GetMusicState(0), SoundPaused);
    EXPECT_EQ(player->GetMusicState(1), SoundPaused);
    player->PauseAllMusic(true, true, 1.0f);
    EXPECT_EQ(first->GetFade(), GameFramework::MusicFadeNone) << "pausing a paused track does nothing";
    // Resuming with a fade restarts each paused track at level 0, fading in at 2 per second here.
    player->PauseAllMusic(false, true, 2.0f);
    for (MusicTrack* track : {first, second}) {
        EXPECT_EQ(track->GetStatus(), SoundPlaying);
        EXPECT_EQ(track->GetLevel(), 0.0f);
        EXPECT_EQ(track->GetFade(), GameFramework::MusicFadeIn);
    }
    // A faded pause on a track that is playing and fading in turns its fade into a fade out to
    // pause.
    player->PauseMusic(0, true, true, 2.0f);
    EXPECT_EQ(second->GetFade(), GameFramework::MusicFadeOutPause);

    // A paused track stops at once, with or without a fade.
    player->PauseMusic(1, true, false, 0.0f);
    player->StopMusic(1, true, 1.0f);
    EXPECT_EQ(first->GetStatus(), SoundStopped);
    // StopAllMusic without a fade stops the track on channel 0 at once.
    player->StopAllMusic(false, 0.0f);
    EXPECT_EQ(second->GetStatus(), SoundStopped);
}

// An unknown track id leaves the channel's current track playing with no fade started and logs one
// warning naming track 42. On an empty channel, it assigns nothing.
TEST_F(GameSoundPlayerTest, TrackNeverAddedLeavesTheChannelAndIsLoggedOnce) {
    MakePlayer(world.manager.get());
    player->AddMusic(0, "tune.wav", true);
    player->PlayMusic(0, 0, false, 0.0f);
    // Clearing the log first lets the count see only the warning from this call.
    world.log.ClearMessages();
    player->PlayMusic(0, 42, true, 1.0f);
    EXPECT_EQ(player->FindChannelTrack(0), player->FindTrack(0));
    EXPECT_EQ(player->GetMusicState(0), SoundPlaying);
    EXPECT_EQ(player->FindTrack(0)->GetFade(), GameFramework::MusicFadeNone);
    std::vector<std::string> warnings = WarningLines(world.log);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Music track 42 "), std::string::npos) << warnings[0];
    player->PlayMusic(3, 42, false, 0.0f);
    EXPECT_EQ(player->FindChannelTrack(3), nullptr);
}

// Ids whose file cannot be read stay registered, with both copies listed, but playing them starts
// nothing and the manager never holds a sound.
TEST_F(GameSoundPlayerTest, FileThatCannotBeReadKeepsItsIdAndPlaysNothing) {
    MakePlayer(world.manager.get());
    player->AddSound(5, "missing.wav", false, 2);
    player->AddMusic(9, "missing.ogg", true);
    EXPECT_EQ(ErrorLines(world.log).size(), 3u);
    EXPECT_EQ(player->GetSoundEntries().size(), 2u);
    clock->Advance(1.0);
    player->PlaySound(5);
    player->PlayMusic(0, 9, true, 1.0f);
    Frame();
    EXPECT_EQ(player->GetSoundState(5), SoundStopped);
    EXPECT_EQ(player->GetMusicState(0), SoundStopped);
    EXPECT_EQ(world.manager->GetSoundCount(), 0u);
}

// With a null manager, every play, pause and stop call is accepted without a warning and no copies
// are made. Update still clamps the volume variables.
TEST_F(GameSoundPlayerTest, WithoutASoundManagerOnlyTheVolumesWork) {
    MakePlayer(nullptr);
    player->AddSound(1, "flat.wav", false, 3);
    player->AddMusic(0, "tune.wav", true);
    clock->Advance(1.0);
    player->PlaySound(1);
    player->PlayMusic(0, 0, true, 1.0f);
    player->PauseAllMusic(true, true, 1.0f);
    player->StopAllMusic(true, 1.0f);
    player->StopSound(1);
    config.SetValue("g_music_volume", "3");
    Frame();
    EXPECT_EQ(player->GetMusicVolume(), 1.0f);
    EXPECT_EQ(player->GetSoundState(1), SoundStopped);
    EXPECT_EQ(player->GetMusicState(0), SoundStopped);
    EXPECT_TRUE(player->GetSoundEntries().empty());
    EXPECT_EQ(world.manager->GetSoundCount(), 0u);
    EXPECT_TRUE(WarningLines(world.log).empty());
}

}  // namespace
