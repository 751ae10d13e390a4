// The level-complete screen over the built data and the running menu
// background, with the HUD's part of the hand-over played by the test (it
// captures the energy left the frame after the count started): the stage
// bar's count and its number, the energy bonus into the profile's score and
// its one save, relax mode, the early button, the answer and its stage-end
// calls, and the fractions of a stage or level without mana.

#include "game/screens/GUILevelCompleteWindow.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIGameLogicProgress.h"
#include "tests/game/screens/MenuScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Quillmoor::GUILevelCompleteWindow;

class LevelCompleteWindowTest : public ScreenTest::MenuScreenFixture {
protected:
    explicit LevelCompleteWindowTest(Drawing drawing = Drawing::Recording) : MenuScreenFixture(drawing) {
        StartWorld(true);
        background->FadeOut();  // a level has loaded
        // The two looping count sounds, as the game registers them, so that
        // their playing is seen.
        soundPlayer->AddSound(GUILevelCompleteWindow::ChargeScoreSound, "audio\\menu\\charge_score.wav", true, 1);
        soundPlayer->AddSound(GUILevelCompleteWindow::ChargeManaSound, "audio\\menu\\charge_mana.wav", true, 1);
    }

    void Make(Quillmoor::LevelManager* list = nullptr) {
        screen = std::make_unique<GUILevelCompleteWindow>(engine.get(), resources, soundPlayer,
                                                          list != nullptr ? list : levels.get(), profiles.get(),
                                                          menuManager, MenuParent());
    }

    // The HUD's part: it updates before the screen, so it captures the
    // energy left in the frame after the screen started the energy count.
    std::function<void()> Update() {
        return [this] {
            if (menuManager->energyCountStarted != 0 && !captured) {
                menuManager->energyLeftAtLevelEnd = energyLeft;
                captured = true;
            }
            screen->Update();
            results.push_back(screen->GetResult());
            scores.push_back(profile->score);
        };
    }

    void OpenFor(std::uint32_t stage, std::uint32_t level) {
        screen->Show(stage, level, 12.0f);
        ASSERT_TRUE(RunUntil(Update(), [&] { return screen->GetColor().w > 1.0f - 0.0001f; }, 600));
    }

    // How green the stage picture looks in the last frame: the mean of green
    // minus red over its middle, in [-1, 1]. The bare "before" garden is
    // brown (below 0), the "after" garden green (above 0).
    float Greenness() {
        const Brassmoth::Model* picture = screen->GetPictureA()->GetContentWindow()->GetModel();
        const Brassmoth::Vector2 low = picture->GetBox().GetScreenMin();
        const Brassmoth::Vector2 high = picture->GetBox().GetScreenMax();
        const Brassmoth::Image& image = Capture();
        double sum = 0.0;
        int count = 0;
        for (int y = int(low.y) + 8; y < int(high.y) - 8; ++y)
            for (int x = int(low.x) + 8; x < int(high.x) - 8; ++x) {
                const std::uint8_t* p =
                    image.GetData() + (std::size_t(y) * image.GetWidth() + std::size_t(x)) * image.GetBytesPerPixel();
                sum += (int(p[1]) - int(p[2])) / 255.0;
                ++count;
            }
        return count > 0 ? float(sum / count) : 0.0f;
    }

    std::uint32_t StoredScore() {
        Quillmoor::Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
        return stored.score;
    }

    std::unique_ptr<GUILevelCompleteWindow> screen;
    std::vector<std::uint32_t> results;
    std::vector<std::uint32_t> scores;
    float energyLeft = 0.5f;
    bool captured = false;
};

// The tests that read their pictures back.
class LevelCompletePictureTest : public LevelCompleteWindowTest {
protected:
    LevelCompletePictureTest() : LevelCompleteWindowTest(Drawing::GL) {}
};

TEST_F(LevelCompleteWindowTest, ManaCountsIntoTheStageBarThenTheEnergyBonusIntoTheScore) {
    Make();
    ASSERT_GT(levels->GetLevelCount(0), 1u);
    screen->SetMaximumScore(1000);
    screen->SetRelaxMode(false);
    profile->score = 40;
    profile->Save();
    OpenFor(0, 0);
    const float stageMana = float(screen->GetStageMana());
    ASSERT_GT(stageMana, 0.0f);
    EXPECT_EQ(screen->GetManaThroughLevel(), screen->GetLevelMana());
    // About 2.2 s for the level's share, with the charge sound meanwhile.
    const float start = screen->GetManaBar()->GetValue();
    EXPECT_NEAR(start, 0.0f, 0.001f);
    bool manaSound = false;
    int frames = 0;
    while (screen->GetCountProgress() < 1.0f - 0.0001f && frames < 400) {
        Frame(Update());
        manaSound = manaSound || soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeManaSound) == 0;
        ++frames;
    }
    EXPECT_NEAR(frames * FrameSeconds, 1.0 / 0.45, 0.1);
    EXPECT_TRUE(manaSound) << "the charge sound plays while the bar counts";
    EXPECT_EQ(menuManager->manaCountStarted, 1u);
    EXPECT_EQ(screen->GetShownMana(), 10 * screen->GetManaThroughLevel());
    // 0.5 s pause, then 350 points a second up to 500 (half the energy left).
    ASSERT_TRUE(RunUntil(Update(), [&] { return profile->score == 540; }, 400));
    EXPECT_EQ(StoredScore(), 540u) << "saved once the bonus reached its end";
    EXPECT_EQ(screen->GetBonusShown(), 500u);
    for (int i = 0; i < 30; ++i)
        Frame(Update());
    EXPECT_EQ(profile->score, 540u);
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeScoreSound), 0u) << "stopped";

    // Continue: the answer only once the window has closed and the scene is in.
    results.clear();
    MoveCursorOver(screen->GetButtonControl()->GetButton());
    Frame(Update());
    Click(Update());
    EXPECT_TRUE(screen->IsClosing());
    EXPECT_EQ(std::count(results.begin(), results.end(), 13u), 0);
    ASSERT_TRUE(RunUntil(Update(), [&] { return screen->GetResult() == 13; }, 600));
    EXPECT_EQ(menuManager->manaCountStarted, 0u);
    EXPECT_EQ(menuManager->energyCountStarted, 0u);
    screen->Hide();
}

// The stage picture shows the bare garden while the stage's bar is empty and
// turns into the garden in flower as the bar fills, the flowering garden
// whole once the stage's last level has filled it.
TEST_F(LevelCompletePictureTest, TheStagePictureCrossFadesFromBeforeToAfterAsTheBarFills) {
    Make();
    screen->SetMaximumScore(1000);
    screen->SetRelaxMode(true);
    const std::uint32_t last = levels->GetLevelCount(0) - 1;
    ASSERT_GT(last, 0u);

    OpenFor(0, 0);
    EXPECT_LT(screen->GetManaBar()->GetValue(), 0.05f);
    const float bare = Greenness();
    EXPECT_LT(bare, -0.03f) << "an empty stage bar shows the bare garden";

    OpenFor(0, last);
    const float startValue = screen->GetManaBar()->GetValue();
    const float start = Greenness();
    float previous = start;
    int frames = 0;
    while (screen->GetCountProgress() < 1.0f - 0.0001f && frames < 400) {
        Frame(Update());
        const float now = Greenness();
        EXPECT_GE(now, previous - 0.01f) << "frame " << frames << ", bar " << screen->GetManaBar()->GetValue();
        previous = now;
        ++frames;
    }
    Frame(Update());
    EXPECT_NEAR(screen->GetManaBar()->GetValue(), 1.0f, 0.0001f);
    const float flowering = Greenness();
    EXPECT_GT(flowering, 0.08f) << "a full stage bar shows the garden in flower";
    // Between, the two pictures mix in the bar's proportion.
    EXPECT_NEAR(start, bare + (flowering - bare) * startValue, 0.03f) << "bar at " << startValue;
}

TEST_F(LevelCompleteWindowTest, AnEarlyPressCompletesBothCountsAtOnceAndTheStageEndAnswers24) {
    Make();
    const std::uint32_t last = levels->GetLevelCount(0) - 1;
    screen->SetMaximumScore(2000);
    screen->SetRelaxMode(false);
    energyLeft = 0.25f;
    OpenFor(0, last);
    EXPECT_EQ(screen->GetManaThroughLevel(), screen->GetStageMana());
    MoveCursorOver(screen->GetButtonControl()->GetButton());
    Frame(Update());
    Click(Update());
    EXPECT_NEAR(screen->GetManaBar()->GetValue(), 1.0f, 0.0001f);
    EXPECT_EQ(background->newStagePending, 1u) << "the new stage is announced";
    EXPECT_EQ(background->menusShown, 1u) << "the stage pictures show";
    ASSERT_TRUE(RunUntil(Update(), [&] { return screen->GetResult() == 24; }, 600));
    EXPECT_EQ(profile->score, 500u) << "the whole bonus at once";
    EXPECT_EQ(StoredScore(), 500u);
}

// While the window is not visible (the menu frame it hangs in is hidden) the
// looping count sounds stop, and nothing counts.
TEST_F(LevelCompleteWindowTest, TheCountSoundsStopWhileTheWindowIsNotVisible) {
    Make();
    screen->SetMaximumScore(1000);
    screen->SetRelaxMode(false);
    OpenFor(0, 0);
    ASSERT_TRUE(RunUntil(Update(), [&] {
        return soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeManaSound) == 0;
    }, 60)) << "the mana count sounds";
    MenuParent()->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    for (int i = 0; i < 10; ++i) {
        Frame(Update());
        ASSERT_FALSE(screen->GetFrameWindow()->IsVisible());
    }
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeManaSound), 0u) << "stopped";
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeScoreSound), 0u);
    MenuParent()->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    screen->Hide();
}

// Hidden in the middle of the bonus count: the score sound stops and the
// score counted so far, not yet saved, is saved.
TEST_F(LevelCompleteWindowTest, HideStopsTheCountAndSavesTheScoreCountedSinceTheLastSave) {
    Make();
    screen->SetMaximumScore(1000);
    screen->SetRelaxMode(false);
    profile->score = 40;
    profile->Save();
    OpenFor(0, 0);
    ASSERT_TRUE(RunUntil(Update(), [&] {
        return profile->score > 40 &&
               soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeScoreSound) == 0;
    }, 400)) << "the bonus counts";
    ASSERT_LT(profile->score, 540u) << "not yet at its end";
    ASSERT_EQ(StoredScore(), 40u) << "not saved before its end";
    const std::uint32_t counted = profile->score;
    screen->Hide();
    Frame([] {});  // the sound manager carries out the stop in its frame
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeScoreSound), 0u) << "stopped";
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeManaSound), 0u);
    EXPECT_EQ(StoredScore(), counted);
}

TEST_F(LevelCompleteWindowTest, RelaxModeAddsNothing) {
    Make();
    screen->SetMaximumScore(1000);
    screen->SetRelaxMode(true);
    OpenFor(0, 0);
    for (int i = 0; i < 250; ++i)
        Frame(Update());
    EXPECT_EQ(profile->score, 0u);
    EXPECT_EQ(screen->GetBonusShown(), 0u);
    EXPECT_NE(soundPlayer->GetSoundState(GUILevelCompleteWindow::ChargeScoreSound), 0u);
}

TEST_F(LevelCompleteWindowTest, AStageOrLevelWithoutManaGivesNoNonFiniteFraction) {
    const std::uint32_t count = levels->GetLevelCount(0);
    struct Case {
        const char* name;
        bool stageZero;
        float bar;
    };
    // The level first: the stage's case then takes every level's mana away.
    for (const Case& c : std::vector<Case>{{"level without mana", false, -1.0f}, {"stage without mana", true, 1.0f}}) {
        for (std::uint32_t l = 0; l < count; ++l)
            if (c.stageZero || l == 1)
                Replace("data/boards/" + levels->GetGameLevel(0, l)->boardName + ".ini", "0\r\n");
        Quillmoor::LevelManager list(engine.get());
        Make(&list);
        screen->SetMaximumScore(1000);
        screen->SetRelaxMode(false);
        profile->score = 0;
        captured = false;
        OpenFor(0, 1);
        for (int i = 0; i < 200; ++i)
            Frame(Update());
        const float value = screen->GetManaBar()->GetValue();
        EXPECT_TRUE(std::isfinite(value)) << c.name;
        if (c.bar >= 0.0f)
            EXPECT_NEAR(value, c.bar, 0.0001f) << c.name;
        else
            EXPECT_NEAR(value, float(screen->GetManaThroughLevel()) / float(screen->GetStageMana()), 0.0001f) << c.name;
        EXPECT_FLOAT_EQ(screen->GetCountProgress(), 1.0f) << c.name;
        EXPECT_EQ(profile->score, 500u) << c.name << ": the bonus is still paid";
        // The window rolls up and hands the turn on before it goes.
        screen->SetOpen(false);
        ASSERT_TRUE(RunUntil(Update(), [&] { return !screen->GetFrameWindow()->IsVisible(); }, 600)) << c.name;
        screen->Hide();
        screen.reset();
        background->FadeOut();  // the next level has loaded
    }
}

}  // namespace
