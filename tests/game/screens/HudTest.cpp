/*
 * These tests start the game, stride through its start-up to the level map, and take the game's
 * own logic window as the HUD. The HUD is bound to a TestLevel whose readings the test writes
 * directly, and shown over a framework game logic built with no level. Each check steps whole game
 * frames or pushes platform key events, then reads the HUD's bars, controls, alpha, results and
 * mana effects rather than any picture. The arithmetic in the tests takes one frame as 1/30 s.
 */
#include "engine/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ParticleSystem.h"
#include "framework/GameLogicBase.h"
#include "framework/ScreenResult.h"
#include "game/GameData.h"
#include "game/screens/GUICollectionOfManaEffect.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIGameLogicProgress.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GameAppFixtures;
using Quillmoor::GUIGameLogicWindow;
using Quillmoor::HudLevelReadings;

// A level the test sets: the board's counts and the view.
class TestLevel : public Quillmoor::HudLevel {
public:
    // Copies the test's readings on every read, then points manaEffects at this level's own list.
    // A change the test makes therefore appears at the HUD's next read.
    void Read(HudLevelReadings& out) const override {
        out = readings;
        out.manaEffects = &effects;
    }
    // Only records each request; the level's view never changes, so a test sets view3D in the
    // readings itself.
    void SetView3D(bool on) override { viewAsked.push_back(on); }

    HudLevelReadings readings;
    std::vector<Brassmoth::Vector2> effects;
    std::vector<bool> viewAsked;
};

// The game's own HUD, updated in the game's frames, shown by the test with a
// level logic of the framework and a level the test sets.
class HudTest : public GameAppFixture {
protected:
    // Drawing is set to recording before start-up. The binder hands the HUD this fixture's level
    // whatever logic it is shown with.
    void SetUp() override {
        // The HUD is read from its controls and bars: nothing drawn is looked at.
        DrawThroughRecording();
        StrideThroughStartUp();
        Start();
        // The level map stays open: the HUD is the test's alone.
        ASSERT_NO_FATAL_FAILURE(ToLevelMap());
        hud = static_cast<GUIGameLogicWindow*>(game->gameLogicWindow);
        hud->SetLevelBinder([this](GameFramework::GameLogicBase*) { return &level; });
        logic = std::make_unique<GameFramework::GameLogicBase>(game->GetEngine(), game->soundPlayer, nullptr,
                                                               nullptr, 0);
    }
    // Hides first, then drops the binder, because the binder points at this fixture's level, which
    // goes away with the fixture.
    void TearDown() override {
        hud->Hide();
        hud->SetLevelBinder(nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // A pushed press stays down until a matching Release, so every test that presses a key also
    // releases it.
    void Press(const std::string& key) {
        Platform::PushKeyEvent(game->GetEngine()->GetWindow()->GetHandle(), key, true);
    }
    void Release(const std::string& key) {
        Platform::PushKeyEvent(game->GetEngine()->GetWindow()->GetHandle(), key, false);
    }

    TestLevel level;
    std::unique_ptr<GameFramework::GameLogicBase> logic;
    GUIGameLogicWindow* hud = nullptr;
};

TEST_F(HudTest, TheManaBarJumpsAtShowThenFollowsTheBoardOnePointOneSecondsLate) {
    level.readings.mana = 50;
    level.readings.manaTarget = 100;
    level.readings.energy = 30;
    level.readings.initialEnergy = 60;
    hud->Show(logic.get());
    // Show sets both bars at once: 50/100 = 0.5 for mana and 30/60 = 0.5 for energy.
    EXPECT_FLOAT_EQ(hud->GetManaBar()->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(hud->GetEnergyBar()->GetValue(), 0.5f);
    // For 1.1 s the delayed target is the zeroed history: the bar drifts
    // back toward 0 at 0.1 a second, and the progress particles emit.
    Step(30);
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 0.0f);
    // The bar falls 0.1 a second for 30 frames (1 s) toward the zero target: 0.5 − 0.1 = 0.4.
    EXPECT_NEAR(hud->GetManaBar()->GetValue(), 0.4f, 0.01f);
    EXPECT_TRUE(hud->GetManaProgressParticles()->IsEmitting());
    EXPECT_NEAR(hud->GetEnergyBar()->GetValue(), 0.5f, 0.0001f) << "the energy bar follows at once";
    // After 36 frames (1.2 s) the samples taken after Show are more than 1.1 s old, so they reach
    // the target.
    Step(6);
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 0.5f) << "the samples taken after Show have arrived";
    level.readings.mana = 100;
    Step(6);
    // The change to 100 is 6 frames (0.2 s) old here. After 33 more frames it is 1.3 s old, and
    // the target reaches 1.0.
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 0.5f) << "the new count is 1.1 s away";
    Step(33);
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 1.0f);
    EXPECT_GT(hud->GetManaBar()->GetFillPosition(), 0.0f);
}

// Counts of 0: a target of 0 counts as full, no initial energy as empty.
TEST_F(HudTest, EmptyCountsGiveFiniteFractions) {
    struct Row {
        std::uint32_t mana, manaTarget, energy, initialEnergy;
        float manaValue, energyValue;
    };
    // Each row gives mana, target, energy and initial energy. {0,0,…} expects a full mana bar and
    // an empty energy bar, and {0,10,0,10} expects 0 for both. Only the energy value is compared
    // per row; the mana value of 1.0 is checked once, right after Show, below.
    const Row rows[] = {{0, 0, 0, 0, 1.0f, 0.0f}, {5, 0, 3, 0, 1.0f, 0.0f}, {0, 10, 0, 10, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        // Fills the first four fields; the others are value-initialised, so relax and view3D are
        // false.
        level.readings = HudLevelReadings{row.mana, row.manaTarget, row.energy, row.initialEnergy};
        hud->Show(logic.get());
        Step(2);
        EXPECT_TRUE(std::isfinite(hud->GetManaBar()->GetValue()));
        EXPECT_TRUE(std::isfinite(hud->GetManaTarget()));
        EXPECT_TRUE(std::isfinite(hud->GetEnergyBar()->GetFillPosition()));
        EXPECT_NEAR(hud->GetEnergyBar()->GetValue(), row.energyValue, 0.0001f);
        hud->Hide();
    }
    level.readings = HudLevelReadings{0, 0, 0, 0};
    hud->Show(logic.get());
    EXPECT_FLOAT_EQ(hud->GetManaBar()->GetValue(), 1.0f);
}

TEST_F(HudTest, RelaxModeHidesTheEnergyBarItsBackgroundAndItsLabel) {
    level.readings.relax = true;
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    Step(3);
    EXPECT_FALSE(hud->GetEnergyBar()->GetFillWindow()->IsVisible());
    EXPECT_FALSE(hud->GetEnergyBar()->GetLabelWindow()->IsVisible());
    EXPECT_FALSE(hud->GetEnergyBar()->GetBackgroundControl()->IsShown());
    EXPECT_TRUE(hud->GetManaBar()->GetFillWindow()->IsVisible());
}

TEST_F(HudTest, KeysGiveResultsTheLaterRuleWinningAndAnInactiveHudGivesNone) {
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    Step(2);
    struct Row {
        std::vector<std::string> keys;
        bool active;
        GameFramework::ScreenResult result;
    };
    // Space together with Escape gives the level menu, so the later rule wins. An inactive HUD
    // gives no result, and so does a frame with no keys.
    const Row rows[] = {{{"Space"}, true, GameFramework::ScreenResultPause},
                        {{"P"}, true, GameFramework::ScreenResultPause},
                        {{"Escape"}, true, GameFramework::ScreenResultLevelMenu},
                        {{"Space", "Escape"}, true, GameFramework::ScreenResultLevelMenu},
                        {{"Escape"}, false, GameFramework::ScreenResultNone},
                        {{}, true, GameFramework::ScreenResultNone}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.keys.size() << " keys, active " << row.active);
        hud->SetActive(row.active);
        for (const std::string& key : row.keys)
            Press(key);
        // One frame to turn the presses into a result. The frame after the release lets every key
        // be up before the next row.
        Step();
        EXPECT_EQ(hud->GetResult(), row.result);
        for (const std::string& key : row.keys)
            Release(key);
        Step();
    }
    hud->SetActive(false);
    // An inactive HUD disables the menu, view and close buttons. Only minimise stays enabled.
    EXPECT_FALSE(hud->GetMenuControl()->GetButton()->IsEnabled());
    EXPECT_FALSE(hud->GetViewControl()->GetButton()->IsEnabled());
    EXPECT_FALSE(hud->GetCloseControl()->GetButton()->IsEnabled());
    EXPECT_TRUE(hud->GetMinimizeControl()->GetButton()->IsEnabled()) << "minimise stays usable";
}

// The view button, clicked, asks the level for the view it does not show;
// its label names that other view.
TEST_F(HudTest, TheViewButtonAsksTheLevelForTheOtherView) {
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    for (const bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "in the 3D view" : "in the 2D view");
        level.readings.view3D = view3D;
        level.viewAsked.clear();
        ASSERT_TRUE(ClickOn(hud->GetViewControl(), "view button"));
        EXPECT_EQ(hud->IsView3D(), view3D) << "the HUD reads the level's view";
        // Exactly one request, for the view the level is not in.
        EXPECT_EQ(level.viewAsked, std::vector<bool>{!view3D});
    }
}

// The overlay's lines as the game's own texts give them: each label once
// followed by its colon, then the number.
TEST_F(HudTest, TheStatisticsOverlayReadsEachLabelWithOneColonAndItsNumber) {
    Brassmoth::Config* config = game->GetEngine()->GetConfig();
    config->SetValue("d_show_statistics", "1");
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    Step(2);
    hud->Update();
    const Brassmoth::GUIWindow* overlay = hud->GetStatisticsWindow();
    ASSERT_EQ(overlay->GetTextCount(), 3u);
    const std::u16string labels[3] = {u"FPS:", u"Models:", u"Triangles:"};
    for (std::uint32_t line = 0; line < 3; ++line) {
        const std::u16string& text = overlay->GetTextRecords()[line]->text;
        // Widens nothing: each UTF-16 unit is narrowed into a byte, only for the failure message.
        const std::string shown(text.begin(), text.end());
        ASSERT_GT(text.size(), labels[line].size()) << shown;
        EXPECT_EQ(text.substr(0, labels[line].size()), labels[line]) << shown;
        // The unit right after the label must be a digit, so there is no second colon and no
        // space.
        const char16_t next = text[labels[line].size()];
        EXPECT_TRUE(next >= u'0' && next <= u'9') << "a number after the colon: " << shown;
    }
    // The config is the engine's, so the overlay is switched back off. A failed ASSERT above skips
    // this line.
    config->SetValue("d_show_statistics", "0");
}

TEST_F(HudTest, TheAlphaRisesAfterTheOpeningAndFallsAfterHide) {
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    EXPECT_FLOAT_EQ(hud->GetAlpha(), 0.0f);
    ASSERT_TRUE(RunUntil(
        [this] { return hud->GetAlpha() > 0.0f; },
        200, "controls opened"));
    const float start = hud->GetAlpha();
    Step(3);
    // Alpha rises at 4 a second: 3 frames add 0.4, capped at 1.
    EXPECT_NEAR(hud->GetAlpha(), std::min(start + 4.0f * 3.0f / 30.0f, 1.0f), 0.01f) << "4 a second";
    Step(10);
    EXPECT_FLOAT_EQ(hud->GetAlpha(), 1.0f);
    hud->Hide();
    Step(3);
    // Alpha falls at 8 a second: 3 frames take 0.8 off, leaving 0.2.
    EXPECT_NEAR(hud->GetAlpha(), 1.0f - 8.0f * 3.0f / 30.0f, 0.01f) << "8 a second";
}

TEST_F(HudTest, DuringTheLevelCompleteScreenTheBarsDrainThroughTheHandOver) {
    level.readings = HudLevelReadings{40, 100, 20, 40};
    hud->Show(logic.get());
    Step(2);
    // The completed state fills the mana target to 1.0, and the bar moves at rate 0.45.
    logic->SetState(GameFramework::GameLogicCompleted);
    Step();
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 1.0f) << "the bar fills before the count";
    EXPECT_FLOAT_EQ(hud->GetManaBar()->GetRate(), 0.45f);
    Quillmoor::GUIMenuWindowManager* manager = game->GetMenuWindowManager();
    // The menu manager's flags are set by hand, as the level-complete screen would set them.
    manager->manaCountStarted = 1;
    manager->energyCountStarted = 1;
    const float energyBefore = hud->GetEnergyBar()->GetValue();
    Step(10);
    EXPECT_FLOAT_EQ(hud->GetManaTarget(), 0.0f);
    // Over 10 frames mana drains 0.45 × 1/3 = 0.15, and energy drains 0.35 × 1/3 ≈ 0.117.
    EXPECT_NEAR(hud->GetManaBar()->GetValue(), 1.0f - 0.45f * 10.0f / 30.0f, 0.01f);
    EXPECT_NEAR(hud->GetEnergyBar()->GetValue(), energyBefore - 0.35f * 10.0f / 30.0f, 0.01f);
    EXPECT_FLOAT_EQ(manager->energyLeftAtLevelEnd, energyBefore) << "captured once, before the drain";
    // The manager belongs to the game, so its count flags and captured energy are set back to
    // zero.
    manager->manaCountStarted = 0;
    manager->energyCountStarted = 0;
    manager->energyLeftAtLevelEnd = 0.0f;
}

TEST_F(HudTest, ManaEffectsFlyTheirCurveAndArePooled) {
    level.readings.manaTarget = 10;
    hud->Show(logic.get());
    Step();
    const Brassmoth::Vector2 from(300.0f, 200.0f);
    // Two effects start from this step's read. Clearing the list right after keeps the HUD from
    // starting more.
    level.effects = {from, Brassmoth::Vector2(400.0f, 250.0f)};
    Step();
    level.effects.clear();
    ASSERT_EQ(hud->GetManaEffects().size(), 2u);
    Quillmoor::GUICollectionOfManaEffect& effect = *hud->GetManaEffects()[0];
    Step(17);
    const Brassmoth::Vector2 end = effect.GetEndPoint();
    // The expected point lies on a quadratic Bezier from the start, through a control point 180
    // left of and 250 above the end, to the end. The parameter is the effect's time over 1.2 s.
    const Brassmoth::Vector2 expected =
        Quillmoor::QuadraticBezier(from, Brassmoth::Vector2(end.x - 180.0f, end.y + 250.0f), end, effect.GetTime() / 1.2f);
    EXPECT_NEAR(effect.GetParticles()->GetPosition().x, expected.x, 0.01f);
    EXPECT_NEAR(effect.GetParticles()->GetPosition().y, expected.y, 0.01f);
    EXPECT_FALSE(effect.IsFinished());
    Step(20);
    // After 37 frames (about 1.23 s) the flight is over, and the last position is clamped to the
    // end point.
    EXPECT_TRUE(effect.IsFinished()) << "1.2 s of flight";
    EXPECT_NEAR(effect.GetParticles()->GetPosition().x, end.x, 0.01f) << "the last frame is at the end point";
    ASSERT_TRUE(RunUntil(
        [&] { return effect.IsFree() && hud->GetManaEffects()[1]->IsFree(); },
        300, "trails died out"));
    level.effects = {from};
    Step();
    // The pool does not grow. Effect 0, once free, is the one restarted, so it is no longer
    // finished.
    EXPECT_EQ(hud->GetManaEffects().size(), 2u) << "a free effect is reused";
    EXPECT_FALSE(effect.IsFinished());
}

}  // namespace
