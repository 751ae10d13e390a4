/*
 * Drives the fixture's game one frame at a time to check what happens when focus goes and comes
 * back, and when the video or window mode changes. Each test starts the game through GameFixture,
 * moves the manual clock with Frame and reads the shared Trace. Taking a mark and calling Since
 * gives the events of one step, and recordUpdates fills trace.updates with the screens updated.
 * PlayTune puts a WAV into the temporary folder and starts it on channel 0, so music status and
 * fade can be checked around each change.
 */
#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/sound/Sound.h"
#include "framework/GameSoundPlayer.h"
#include "tests/framework/GameFixture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace FrameworkFixtures;
using GameFramework::GameLogicPaused;
using GameFramework::GameLogicRunning;
using GameFramework::MusicFadeIn;
using GameFramework::MusicFadeNone;
using GameFramework::MusicTrack;

// Focus moves only through ForceFocus: LoseFocus gives it to no window, and RegainFocus gives it
// back to gameWindow, so gameWindow must be set before RegainFocus is used.
class GameFrameTest : public GameFixture {
protected:
    // A looping track playing on channel 0.
    MusicTrack& PlayTune() {
        // One second of mono 16-bit sound at 22050 Hz, every sample 9000, written under data/; the
        // checks below expect it to load from the name tune.wav.
        dir.Write("data/tune.wav",
                  SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16(std::vector<std::int16_t>(22050, 9000))));
        game->soundPlayer->AddMusic(1, "tune.wav", true);
        game->soundPlayer->PlayMusic(0, 1, false, 1.0f);
        // One frame runs before the checks, so the player has been updated once with the new
        // track.
        Frame();
        EXPECT_NE(game->GetEngine()->GetSoundManager(), nullptr);
        // The message prints the temporary folder, so a failed load shows where the file was
        // written.
        EXPECT_NE(game->soundPlayer->FindChannelTrack(0)->GetSound(), nullptr) << dir.Path();
        return *game->soundPlayer->FindChannelTrack(0);
    }
    void LoseFocus() { Platform::ForceFocus(Platform::NoWindow); }
    void RegainFocus() { Platform::ForceFocus(gameWindow); }
};

TEST_F(GameFrameTest, LosingFocusInPlayPausesTheLevelBehindItsPauseScreenAndTheMusicAtOnce) {
    IntoLevel();
    MusicTrack& tune = PlayTune();
    ASSERT_EQ(tune.GetStatus(), Brassmoth::SoundPlaying);
    // The mark is taken after PlayTune, so Since returns only what the focus change causes.
    const std::size_t mark = trace.events.size();
    trace.recordUpdates = true;

    LoseFocus();
    Frame();
    // Losing focus in play shows the level's pause screen; the events come in this order: the hud
    // made inactive, then the pause shown.
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"Active hud 0", "Show pause"}));
    EXPECT_EQ(game->gameLogic->GetState(), GameLogicPaused);
    EXPECT_EQ(tune.GetStatus(), Brassmoth::SoundPaused) << "paused at once, no fade";
    EXPECT_FALSE(trace.updates.empty()) << "the frame goes on, so the pause screen is drawn once";

    // While the focus stays away only the system is kept alive.
    trace.updates.clear();
    const std::uint32_t before = clock->Milliseconds();
    Frame();
    // 20 ms from Frame plus 100 ms slept by the game while it has no focus: 120 ms in all.
    EXPECT_EQ(clock->Milliseconds() - before, 20u + 100u) << "the frame sleeps 100 ms";
    EXPECT_TRUE(trace.updates.empty()) << "no screen is updated";

    RegainFocus();
    Frame();
    // Coming back does not resume the level: it stays behind its pause screen with the timer
    // paused, while the music returns with a fade in and focusPause is back to 0.
    EXPECT_EQ(game->gameLogic->GetState(), GameLogicPaused) << "the level stays paused";
    EXPECT_TRUE(game->pause->shown);
    EXPECT_TRUE(game->gameLogic->IsTimerPaused());
    EXPECT_EQ(tune.GetStatus(), Brassmoth::SoundPlaying);
    EXPECT_EQ(tune.GetFade(), MusicFadeIn) << "the music fades back in";
    EXPECT_EQ(game->focusPause, 0);
}

// On a menu, losing focus adds no event and updates no screen, and every frame sleeps, so each of
// the three frames moves the clock 20 + 100 = 120 ms.
TEST_F(GameFrameTest, LosingFocusOnAMenuOnlyKeepsTimersAndSoundAliveAndSleeps) {
    Start();
    PastLoading();
    MusicTrack& tune = PlayTune();
    trace.recordUpdates = true;
    const std::size_t mark = trace.events.size();
    LoseFocus();
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t before = clock->Milliseconds();
        Frame();
        EXPECT_EQ(clock->Milliseconds() - before, 120u);
    }
    EXPECT_TRUE(trace.updates.empty());
    EXPECT_EQ(Since(mark), std::vector<std::string>{});
    EXPECT_EQ(tune.GetStatus(), Brassmoth::SoundPaused);
    RegainFocus();
    Frame();
    EXPECT_EQ(tune.GetStatus(), Brassmoth::SoundPlaying);
    EXPECT_FALSE(trace.updates.empty());
}

TEST_F(GameFrameTest, WithoutMinimiseOnFocusLossTheGameRunsOn) {
    TestGame::Options options;
    options.minimizeOnFocusLoss = false;
    // Built directly rather than through Start, which would also force focus onto the game's
    // window.
    game = std::make_unique<TestGame>(trace, options);
    gameWindow = game->GetEngine()->GetWindow()->GetHandle();
    LoseFocus();
    trace.recordUpdates = true;
    const std::uint32_t before = clock->Milliseconds();
    Frame();
    // Only the frame's own 20 ms pass, with no sleep, and screens are still updated.
    EXPECT_EQ(clock->Milliseconds() - before, 20u);
    EXPECT_FALSE(trace.updates.empty());
}

TEST_F(GameFrameTest, AVideoModeChangeResetsTheDeviceBetweenMusicPauseAndFadeAndBlocksHeldKeys) {
    Start();
    PastLoading();
    MusicTrack& tune = PlayTune();
    Brassmoth::Config& config = *game->config;
    config.videoMode = "640x480x32";
    config.Execute("g_update_video_mode");
    // Key A goes down before the frame that applies the new mode, so the key is still held when
    // the mode change is handled.
    Platform::PushKeyEvent(gameWindow, "A", true);
    Frame();
    EXPECT_EQ(config.GetCommandState("g_update_video_mode"), 1);
    // In the one frame the device reset is done, the window is 640 by 480, and the music is
    // playing again with a fade in.
    EXPECT_FALSE(game->renderSystem->IsResetNeeded());
    EXPECT_EQ(game->window->GetWidth(), 640u);
    EXPECT_EQ(game->window->GetHeight(), 480u);
    EXPECT_EQ(tune.GetStatus(), Brassmoth::SoundPlaying);
    EXPECT_EQ(tune.GetFade(), MusicFadeIn);
    EXPECT_TRUE(game->controls->IsInputDisabled()) << "input stays off while a key is held";
    // Releasing the key lets input back on in the next frame.
    Platform::PushKeyEvent(gameWindow, "A", false);
    Frame();
    EXPECT_FALSE(game->controls->IsInputDisabled());
}

TEST_F(GameFrameTest, AWindowModeChangeIsCheckedTwoFramesLater) {
    Start();
    Brassmoth::Config& config = *game->config;
    // Setting the state to 0 starts the check: after the first frame it is still 0 with
    // g_update_video_mode at 1, after the second it is back to 1 with g_update_video_mode at 0,
    // and the third frame sets that to 1 again.
    config.SetCommandState("v_window_change_mode", 0);
    Frame();
    EXPECT_EQ(config.GetCommandState("v_window_change_mode"), 0);
    EXPECT_EQ(config.GetCommandState("g_update_video_mode"), 1);
    Frame();
    EXPECT_EQ(config.GetCommandState("v_window_change_mode"), 1);
    EXPECT_EQ(config.GetCommandState("g_update_video_mode"), 0) << "the check runs in the next frame";
    Frame();
    EXPECT_EQ(config.GetCommandState("g_update_video_mode"), 1);
}

}  // namespace
