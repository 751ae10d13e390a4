// What a level shows over its board, drawn on the test display with the
// built data, as the game hangs it: the HUD, the guide figure at its level
// placement with a three-line speech, and each screen a level opens over
// them (pause, the in-level menu, the leave, restart and quit
// confirmations, game over, level complete) under the level screens'
// parents. Every check looks at a state the screens settle in, so frames
// stride at the longest step the engine's timers take.
// One table row per screen opens it once over the level and makes both
// checks: the same frame drawn again (no time passing) without the HUD, then
// without the figure, changes no pixel over a control of the screen; the
// screen's title is read in the background's plaque over its frame, and the
// figure and its bubble are not drawn while a screen covers the level.
// The in-level menu's check boxes are then clicked where they are drawn.

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "framework/GameLogicBase.h"
#include "game/board/Character.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIGameLogicProgress.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/LevelScreenFrames.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor;
using Brassmoth::GUIWindow;
namespace GUIWindowFlag = Brassmoth::GUIWindowFlag;
using ScreenTest::AreaOf;
using ScreenTest::Box;
using ScreenTest::BoxOf;
using ScreenTest::Differences;
using ScreenTest::Drawn;
using ScreenTest::Picture;
using ScreenTest::PixelDistance;
using ScreenTest::PixelOf;
using ScreenTest::WriteShot;

// A level half through its mana with most of its energy left, so that both
// bars show a fill.
class HalfwayLevel : public HudLevel {
public:
    void Read(HudLevelReadings& out) const override {
        out.mana = 5;
        out.manaTarget = 10;
        out.energy = 8;
        out.initialEnergy = 10;
        out.manaEffects = &effects;
    }
    void SetView3D(bool) override {}

    std::vector<Brassmoth::Vector2> effects;
};

// A screen a level may open one day: a plain small window hung under the
// front frame, made with nothing beyond its construction.
class NewInLevelScreen : public GUIMenuWindow {
public:
    NewInLevelScreen(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                     GUIMenuWindowManager* menuManager, GUIWindow* parent)
        : GUIMenuWindow(engine, soundPlayer, resources, menuManager, 2, parent) {
        SetTitleByKey("GAME_LOGIC_PAUSED_TITLE");
    }
    void Show() { SetOpen(true); }
    void Hide() {}
    std::uint32_t GetResult() const { return 0; }
};

// One screen a level opens, whichever it is, with what the checks call of
// it: its framework screen's update, result and hide, its menu window.
class LevelScreen {
public:
    template <typename Screen>
    LevelScreen(std::unique_ptr<Screen> made, std::function<void(Screen&)> show)
        : window(made.get()),
          update([screen = made.get()] { screen->Update(); }),
          result([screen = made.get()] { return static_cast<std::uint32_t>(screen->GetResult()); }),
          hide([screen = made.get()] { screen->Hide(); }),
          show([screen = made.get(), show] { show(*screen); }),
          owner(std::move(made)) {}
    // A screen whose Show takes nothing.
    template <typename Screen>
    explicit LevelScreen(std::unique_ptr<Screen> made)
        : LevelScreen(std::move(made), std::function<void(Screen&)>([](Screen& screen) { screen.Show(); })) {}

    void Update() { update(); }
    std::uint32_t GetResult() const { return result(); }
    void Show() { show(); }
    void Hide() { hide(); }
    void SetOpen(bool open) { window->SetOpen(open); }
    const std::u16string& GetTitle() const { return window->GetTitle(); }
    GUIWindow* GetFrameWindow() const { return window->GetFrameWindow(); }
    const Brassmoth::Vector4& GetColor() const { return window->GetColor(); }
    bool AnyControlBusy() const { return window->AnyControlBusy(); }
    const std::vector<GUIControl*>& GetControls() const { return window->GetControls(); }

private:
    GUIMenuWindow* window;
    std::function<void()> update;
    std::function<std::uint32_t()> result;
    std::function<void()> hide;
    std::function<void()> show;
    std::shared_ptr<void> owner;
};

enum class LevelScreenKind { Pause, Menu, Leave, Restart, Quit, GameOver, LevelComplete };

struct LevelScreenRow {
    const char* name;
    LevelScreenKind kind;
    // Level complete opens at the level's end, under the level-complete
    // frame; the figure then stands under the menu frame and stays drawn.
    bool levelEnd;
};

const LevelScreenRow LevelScreenRows[] = {
    {"pause", LevelScreenKind::Pause, false},
    {"menu", LevelScreenKind::Menu, false},
    {"leave", LevelScreenKind::Leave, false},
    {"restart", LevelScreenKind::Restart, false},
    {"quit", LevelScreenKind::Quit, false},
    {"game_over", LevelScreenKind::GameOver, false},
    {"level_complete", LevelScreenKind::LevelComplete, true},
};

class InLevelLayersTest : public ScreenTest::MenuWindowFixture {
protected:
    explicit InLevelLayersTest(const ScreenTest::WindowMode& mode = ScreenTest::WindowMode())
        : MenuWindowFixture(Drawing::GL, mode) {
        background->FadeOut();  // a level has loaded
        hud = std::make_unique<GUIGameLogicWindow>(engine.get(), profiles.get(), resources, menuManager);
        hud->SetLevelBinder([this](GameFramework::GameLogicBase*) { return &level; });
        logic = std::make_unique<GameFramework::GameLogicBase>(engine.get(), soundPlayer, nullptr, nullptr, 0);
        figure = std::make_unique<Character>(engine.get(), levels.get(), profiles.get(), soundPlayer, resources,
                                             background.get());
        frames = std::make_unique<LevelScreenFrames>(gui, resources->GetChildLayer(), background.get(), figure.get());
        others = [this] {
            hud->Update();
            figure->Update();
        };
        afterScreens = [this] { frames->Update(); };
        frameSeconds = LongestFrame;
    }
    ~InLevelLayersTest() override {
        figure.reset();
        hud->Hide();
        hud->SetLevelBinder(nullptr);
        hud.reset();
        frames.reset();
    }

    // The HUD shown and opened, the figure in the level speaking three lines
    // for long, or at the level's end; the speech typed and its bubble grown.
    void StartLevel(bool levelEnd) {
        hud->Show(logic.get());
        figure->Show(Character::LevelMode);
        if (levelEnd)
            figure->LevelEnd();
        else
            figure->Say("CHARACTER_TUTORIAL_MAKE_SWAP_0", 1000.0f);
    }

    // Frames for the given seconds of the clock.
    template <typename Screen>
    void Settle(Screen& screen, double seconds) {
        for (double run = 0.0; run < seconds - 1e-9; run += frameSeconds)
            Frame(Updating(screen));
    }

    // The pictures with everything, without the HUD and without the figure;
    // the pixels over the boxes the same in all three.
    template <typename Screen>
    void ExpectUncovered(Screen& screen, const std::string& name, const std::vector<Box>& boxes) {
        const Picture all = Redraw(screen, "in-level-" + name + ".png");
        const Picture withoutHud = RedrawWithout(screen, hud->GetRoot());
        const Picture withoutFigure = RedrawWithout(screen, figure->GetRootWindow());
        EXPECT_EQ(Differences(all, withoutHud, boxes), "") << name << ": the HUD covers";
        EXPECT_EQ(Differences(all, withoutFigure, boxes), "") << name << ": the figure or its bubble covers";
    }

    // Opens the screen over the level once and checks it, then closes it:
    // - no control of the screen lies under the HUD or the figure: the
    //   pixels over its controls are the same without either;
    // - the title is typed in the plaque over the window's frame: the frame
    //   drawn without the plaque's message loses the title's glyphs (the
    //   pixels of the message's area that change), and the zoom board stays
    //   behind the window;
    // - under the front frame (not at the level's end, where the figure
    //   stands under the menu frame behind level complete and stays drawn),
    //   neither the figure nor its bubble is drawn anywhere: behind the
    //   frame they would show in pieces round its rim (the in-level menu's
    //   bubble below its bottom rim);
    // - once the window has closed the figure is back and the plaque stands
    //   at its own depth again, behind the figure and the menu windows.
    template <typename Screen>
    void OpenOverTheLevel(Screen& screen, const std::string& name, bool levelEnd, const std::function<void()>& show) {
        SCOPED_TRACE(name);
        GUIWindow* message = background->GetTextArea();
        const float plaqueDepth = message->GetDepth();
        StartLevel(levelEnd);
        std::vector<Box> figureBoxes;
        if (!levelEnd) {
            Settle(screen, 2.0);  // the speech typed, the bubble grown
            figureBoxes.push_back(BoxOf("figure", figure->GetFigureWindow(), PixelsPerUnitX(), PixelsPerUnitY()));
            ASSERT_TRUE(figure->GetBubbleWindow(2)->IsVisible());
            figureBoxes.push_back(BoxOf("bubble", figure->GetBubbleWindow(2), PixelsPerUnitX(), PixelsPerUnitY()));
        }
        show();
        WaitOpen(screen);
        if (levelEnd)
            Settle(screen, 2.0);  // the level-end speech typed beside the window
        watched = message;
        ASSERT_TRUE(RunUntil(
            Updating(screen), [&] { return background->IsMessageVisible() && background->IsMessageDone(); }, 300));
        watched = nullptr;
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, screen.GetTitle());
        EXPECT_GT(background->GetTextBoard()->GetDepth(), screen.GetFrameWindow()->GetDepth())
            << "the zoom board behind the window";

        const Picture all = Redraw(screen, "in-level-" + name + ".png");
        const Picture withoutHud = RedrawWithout(screen, hud->GetRoot());
        const Picture withoutFigure = RedrawWithout(screen, figure->GetRootWindow());
        const Picture withoutTitle = RedrawWithout(screen, message);
        const std::vector<Box> controls = ScreenTest::ControlBoxes(screen, PixelsPerUnitX(), PixelsPerUnitY());
        EXPECT_EQ(Differences(all, withoutHud, controls), "") << "the HUD covers";
        EXPECT_EQ(Differences(all, withoutFigure, controls), "") << "the figure or its bubble covers";
        // The pixels of the message's area (sparkles elsewhere move between
        // two drawings).
        const float scaleX = static_cast<float>(all.width) / gui->GetScreenWidth();
        const float scaleY = static_cast<float>(all.height) / gui->GetScreenHeight();
        const Brassmoth::Vector2 corner = message->GetAbsolutePosition();
        const Box area{"title", static_cast<int>(corner.x * scaleX), static_cast<int>(corner.y * scaleY),
                       static_cast<int>((corner.x + message->size.x) * scaleX),
                       static_cast<int>((corner.y + message->size.y) * scaleY)};
        const int glyphs = ScreenTest::ChangedPixels(all, withoutTitle, area);
        // In the message font a letter takes a few dozen pixels; a title
        // behind the frame takes none.
        EXPECT_GE(glyphs, 15 * static_cast<int>(screen.GetTitle().size())) << "the title's glyphs over the window";
        if (!levelEnd) {
            EXPECT_EQ(Differences(all, withoutFigure, figureBoxes), "") << "the figure or its bubble is drawn";
        }

        screen.SetOpen(false);
        ASSERT_TRUE(RunUntil(
            Updating(screen), [&] { return !screen.GetFrameWindow()->IsVisible() && menuManager->turn != 0; }, 600));
        Frame(Updating(screen), 0.0);
        EXPECT_TRUE(figure->GetRootWindow()->IsVisible()) << "the figure back once the screen has closed";
        screen.Hide();
        EXPECT_FLOAT_EQ(message->GetDepth(), plaqueDepth) << "the plaque back at its depth";
    }

    // Level complete hung where the game hangs it, shown at the level's end
    // and open.
    std::unique_ptr<GUILevelCompleteWindow> OpenLevelComplete() {
        auto complete =
            std::make_unique<GUILevelCompleteWindow>(engine.get(), resources, soundPlayer, levels.get(), profiles.get(),
                                                     menuManager, frames->GetLevelComplete());
        StartLevel(true);
        complete->Show(0, 0, 30.0f);
        WaitOpen(*complete);
        return complete;
    }

    // The screen of the kind, hung where the game hangs it.
    LevelScreen Make(LevelScreenKind kind) {
        GUIWindow* front = frames->GetFront();
        switch (kind) {
        case LevelScreenKind::Pause:
            return LevelScreen(
                std::make_unique<GUIGameLogicPauseWindow>(engine.get(), soundPlayer, resources, menuManager, front));
        case LevelScreenKind::Menu:
            return LevelScreen(std::make_unique<GUIGameLogicMenuWindow>(engine.get(), soundPlayer, resources,
                                                                        menuManager, profiles.get(), front));
        case LevelScreenKind::Leave:
            return LevelScreen(
                std::make_unique<GUIGameLogicMenuExitWindow>(engine.get(), soundPlayer, resources, menuManager, front));
        case LevelScreenKind::Restart:
            return LevelScreen(
                std::make_unique<GUIGameLogicRestartWindow>(engine.get(), soundPlayer, resources, menuManager, front));
        case LevelScreenKind::Quit:
            return LevelScreen(
                std::make_unique<GUIGameLogicGameExitWindow>(engine.get(), soundPlayer, resources, menuManager, front));
        case LevelScreenKind::GameOver:
            return LevelScreen(
                std::make_unique<GUIGameOverWindow>(engine.get(), soundPlayer, resources, menuManager, front));
        case LevelScreenKind::LevelComplete:
        default:
            return LevelScreen(
                std::make_unique<GUILevelCompleteWindow>(engine.get(), resources, soundPlayer, levels.get(),
                                                         profiles.get(), menuManager, frames->GetLevelComplete()),
                std::function<void(GUILevelCompleteWindow&)>(
                    [](GUILevelCompleteWindow& screen) { screen.Show(0, 0, 30.0f); }));
        }
    }

    HalfwayLevel level;
    std::unique_ptr<LevelScreenFrames> frames;
    std::unique_ptr<GUIGameLogicWindow> hud;
    std::unique_ptr<GameFramework::GameLogicBase> logic;
    std::unique_ptr<Character> figure;
};

TEST_F(InLevelLayersTest, InALevelTheFigureAndItsWholeBubbleShowBesideTheHud) {
    GUIGameLogicPauseWindow pause(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    StartLevel(false);
    ASSERT_TRUE(RunUntil(
        Updating(pause), [&] { return hud->GetAlpha() > 0.999f; }, 300));
    Settle(pause, 3.0);
    const GUIWindow* bubble = figure->GetBubbleWindow(2);
    ASSERT_TRUE(bubble->IsVisible());
    const std::vector<Box> figureBoxes{BoxOf("figure", figure->GetFigureWindow()), BoxOf("bubble", bubble)};
    // Right of the HUD panel (GUI x 0 to 160), inside the screen.
    for (const Box& box : figureBoxes) {
        EXPECT_GE(box.left, 160) << box.name;
        EXPECT_LE(box.right, 800) << box.name;
        EXPECT_GE(box.bottom, 0) << box.name;
    }
    const Picture all = Redraw(pause, "in-level-figure.png");
    SetShown(hud->GetRoot(), false);
    const Picture withoutHud = Redraw(pause);
    SetShown(hud->GetRoot(), true);
    EXPECT_EQ(Differences(all, withoutHud, figureBoxes), "") << "the HUD covers the figure or its bubble";
    SetShown(figure->GetRootWindow(), false);
    const Picture withoutFigure = Redraw(pause);
    SetShown(figure->GetRootWindow(), true);
    EXPECT_NE(Differences(all, withoutFigure, {figureBoxes[0]}), "") << "the figure is drawn";
    EXPECT_NE(Differences(all, withoutFigure, {figureBoxes[1]}), "") << "the bubble is drawn";
}

// One row per screen a level opens: opened once over the level, it covers
// no control with the HUD or the figure, its title is read over its frame,
// and under the front frame the figure steps aside.
class InLevelScreensTest : public InLevelLayersTest, public ::testing::WithParamInterface<LevelScreenRow> {};

TEST_P(InLevelScreensTest, OpensOverTheLevelUncoveredWithItsTitleReadAndTheFigureAside) {
    const LevelScreenRow& row = GetParam();
    LevelScreen screen = Make(row.kind);
    OpenOverTheLevel(screen, row.name, row.levelEnd, [&] { screen.Show(); });
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, InLevelScreensTest, ::testing::ValuesIn(LevelScreenRows),
                         [](const ::testing::TestParamInfo<LevelScreenRow>& info) {
                             return std::string(info.param.name);
                         });

// Level complete at the level's end, with the figure drawn beside it at its
// level placement, at the other window sizes the options offer and the full
// 1280 x 1024 of a first start: it covers no control there either.
class LevelCompleteAtEverySizeTest : public InLevelLayersTest,
                                     public ::testing::WithParamInterface<ScreenTest::WindowMode> {
protected:
    LevelCompleteAtEverySizeTest() : InLevelLayersTest(GetParam()) {}
};

TEST_P(LevelCompleteAtEverySizeTest, OpensOverTheLevelUncoveredBesideTheFigure) {
    LevelScreen screen = Make(LevelScreenKind::LevelComplete);
    OpenOverTheLevel(screen, "level_complete-" + ScreenTest::SizeName(GetParam()), true, [&] { screen.Show(); });
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, LevelCompleteAtEverySizeTest,
                         ::testing::Values(ScreenTest::WindowMode{640, 480, false},
                                           ScreenTest::WindowMode{1024, 768, false},
                                           ScreenTest::WindowMode{1280, 1024, true}),
                         ScreenTest::ParamSizeName);

TEST_F(InLevelLayersTest, LevelCompleteLeavesTheHudsBarsInView) {
    const std::unique_ptr<GUILevelCompleteWindow> complete = OpenLevelComplete();
    // The bars with their labels: the pixels there do not change when the
    // window goes.
    const std::vector<Box> bars{BoxOf("mana bar", hud->GetManaBar()->GetBackgroundControl()->GetContentWindow()),
                                BoxOf("energy bar", hud->GetEnergyBar()->GetBackgroundControl()->GetContentWindow())};
    const Picture all = Redraw(*complete);
    SetShown(complete->GetFrameWindow(), false);
    const Picture withoutWindow = Redraw(*complete);
    SetShown(complete->GetFrameWindow(), true);
    EXPECT_EQ(Differences(all, withoutWindow, bars), "") << "level complete covers the HUD's bars";
}

// Moved right to leave the bars in view, the window must still lie wholly on
// the screen: its frame's box inside it, and no pixel of the screen's border
// rows and columns changes when the window goes (its rim ends before them).
TEST_F(InLevelLayersTest, LevelCompleteLiesWhollyOnTheScreen) {
    const std::unique_ptr<GUILevelCompleteWindow> complete = OpenLevelComplete();
    const Picture all = Redraw(*complete, "in-level-level-complete-on-screen.png");
    const Brassmoth::BoundingBox& frame = complete->GetFrameWindow()->GetModel()->GetBox();
    EXPECT_GE(frame.GetScreenMin().x, 0.0f);
    EXPECT_GE(frame.GetScreenMin().y, 0.0f);
    EXPECT_LT(frame.GetScreenMax().x, static_cast<float>(all.width));
    EXPECT_LT(frame.GetScreenMax().y, static_cast<float>(all.height));
    SetShown(complete->GetFrameWindow(), false);
    const Picture withoutWindow = Redraw(*complete);
    SetShown(complete->GetFrameWindow(), true);
    constexpr int Band = 3;
    const std::vector<Box> borders{{"left border", 0, 0, Band - 1, all.height - 1},
                                   {"right border", all.width - Band, 0, all.width - 1, all.height - 1},
                                   {"bottom border", 0, 0, all.width - 1, Band - 1},
                                   {"top border", 0, all.height - Band, all.width - 1, all.height - 1}};
    for (const Box& border : borders)
        EXPECT_EQ(Differences(all, withoutWindow, {border}), "")
            << "level complete reaches the screen's " << border.name;
}

class InLevelSizesTest : public InLevelLayersTest, public ::testing::WithParamInterface<ScreenTest::WindowMode> {
protected:
    InLevelSizesTest() : InLevelLayersTest(GetParam()) {}

    // Where the outermost columns (or rows) of a frame's rim differ from the
    // rim a few pixels further in, between a quarter and three quarters of
    // its length (clear of the rounded corners): a line of another colour
    // along the edge. Counted over the two outermost columns; inwards is -1
    // (right edge) or 1 (left edge), rows likewise for a bottom or top edge.
    static int LinedPixels(const Picture& picture, const Box& frame, bool vertical, int edge, int inwards) {
        int lined = 0;
        const int from = vertical ? frame.bottom : frame.left, to = vertical ? frame.top : frame.right;
        for (int along = from + (to - from) / 4; along <= to - (to - from) / 4; ++along)
            for (int depth = 0; depth < 2; ++depth) {
                const int at = edge + inwards * depth, rim = edge + inwards * 5;
                const int distance = vertical ? PixelDistance(picture, at, along, rim, along)
                                              : PixelDistance(picture, along, at, along, rim);
                lined += distance > 20;
            }
        return lined;
    }
};

// At a level's end level complete lies whole beside the HUD, its panel
// holds the mana bar, and its frame's rim shows no line along its edges:
// - the window's frame box starts right of the HUD panel's and ends inside
//   the screen, and none of its pixels changes when the HUD goes (a sparkle
//   may pass);
// - the mana bar's box lies inside the panel's, and beside the panel's left
//   and right edges, over the bar's rows, nothing changes when the bar goes;
// - the rim's outermost columns at the right edge and rows at the bottom
//   edge (where other looks of the sheet lie beside the frame's) are the
//   rim's colour.
TEST_P(InLevelSizesTest, LevelCompleteLiesWholeBesideTheHudAndItsPanelHoldsTheManaBar) {
    const std::unique_ptr<GUILevelCompleteWindow> complete = OpenLevelComplete();
    const Picture all = Redraw(*complete, "in-level-level-complete-" + ScreenTest::SizeName(GetParam()) + ".png");

    const Box frame = PixelBox("window", complete->GetFrameWindow());
    const Box hudPanel = PixelBox("HUD panel", hud->GetBackground());
    EXPECT_GT(frame.left - 1, hudPanel.right + 2) << "the window starts right of the HUD panel";
    EXPECT_LT(frame.right + 2, all.width) << "the window ends inside the screen";
    const Picture withoutHud = RedrawWithout(*complete, hud->GetRoot());
    // The whole window, and a strip down its left edge that a HUD over its
    // rim would cover from top to bottom (a sparkle or two pass anywhere).
    const std::vector<Box> window{{"window", frame.left - 1, frame.bottom - 1, frame.right + 2, frame.top + 2},
                                  {"left edge", frame.left - 1, frame.bottom - 1, frame.left + 3, frame.top + 2}};
    EXPECT_EQ(Differences(all, withoutHud, window), "") << "the HUD covers the window";

    const GUIGameLogicProgress* bar = complete->GetManaBar();
    const Box panel = PixelBox("panel", complete->GetPanelControl()->GetContentWindow());
    const Box barBox = PixelBox("mana bar", Drawn(bar->GetBackgroundControl()));
    EXPECT_GT(barBox.left, panel.left);
    EXPECT_LT(barBox.right, panel.right);
    EXPECT_GT(barBox.bottom, panel.bottom);
    EXPECT_LT(barBox.top, panel.top);
    // Beside the panel's edges the frame's walnut shows over the bar's
    // rows as it does a bar's height above them.
    const int above = 2 * barBox.top - barBox.bottom + 4;
    ASSERT_LT(above + barBox.top - barBox.bottom, panel.top);
    for (const Box& beside : {Box{"right of the panel", panel.right + 4, barBox.bottom, panel.right + 10, barBox.top},
                              Box{"left of the panel", panel.left - 10, barBox.bottom, panel.left - 4, barBox.top}}) {
        int poking = 0;
        for (int y = beside.bottom; y <= beside.top; ++y)
            for (int x = beside.left; x <= beside.right; ++x)
                poking += PixelDistance(all, x, y, x, above + y - beside.bottom) > 20;
        EXPECT_LE(poking * 20, AreaOf(beside)) << "the mana bar shows " << beside.name;
    }

    // The outermost pixels the window draws.
    const Box rim{"rim", frame.left - 1, frame.bottom - 1, frame.right + 1, frame.top + 1};
    EXPECT_LE(LinedPixels(all, rim, true, rim.right, -1), (rim.top - rim.bottom) / 50) << "a line down the right edge";
    EXPECT_LE(LinedPixels(all, rim, false, rim.bottom, 1), (rim.right - rim.left) / 50)
        << "a line along the bottom edge";
}

// The HUD's window buttons beside the view button say what they do: each
// shows a light sign on its dark face (the labels' colour, over at least a
// thirtieth of it), and no two of them look alike.
TEST_P(InLevelSizesTest, TheHudsWindowButtonsShowSignsOfTheirOwn) {
    GUIGameLogicPauseWindow pause(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    StartLevel(false);
    ASSERT_TRUE(RunUntil(
        Updating(pause), [&] { return hud->GetAlpha() > 0.999f && !hud->GetCloseControl()->IsBusy(); }, 300));
    const GUIControl* maximize = hud->GetCurrentMaximizeBox() == hud->GetMaximizeWindowControl()->GetCheckBox()
                                     ? hud->GetMaximizeWindowControl()
                                     : hud->GetMaximizeFullscreenControl();
    const Picture all = Redraw(pause, "in-level-hud-buttons-" + ScreenTest::SizeName(GetParam()) + ".png");
    const std::vector<Box> buttons{PixelBox("minimise", Drawn(hud->GetMinimizeControl())),
                                   PixelBox("maximise", Drawn(maximize)),
                                   PixelBox("close", Drawn(hud->GetCloseControl()))};
    for (const Box& button : buttons) {
        int light = 0;
        for (int y = button.bottom; y <= button.top; ++y)
            for (int x = button.left; x <= button.right; ++x) {
                const std::uint8_t* p = PixelOf(all, x, y);
                light += p[0] + p[1] + p[2] > 500;
            }
        EXPECT_GE(light * 30, AreaOf(button)) << button.name << " shows no sign: " << light << " light pixels";
    }
    // Sampled on a 12 by 12 grid over each button's box.
    const auto sample = [&](const Box& box, int i, int j) {
        return std::pair<int, int>{box.left + (box.right - box.left) * i / 11,
                                   box.bottom + (box.top - box.bottom) * j / 11};
    };
    for (std::size_t a = 0; a < buttons.size(); ++a)
        for (std::size_t b = a + 1; b < buttons.size(); ++b) {
            int differing = 0;
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j) {
                    const auto [ax, ay] = sample(buttons[a], i, j);
                    const auto [bx, by] = sample(buttons[b], i, j);
                    const std::uint8_t* p = PixelOf(all, ax, ay);
                    const std::uint8_t* q = PixelOf(all, bx, by);
                    differing += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90;
                }
            EXPECT_GE(differing, 12) << buttons[a].name << " and " << buttons[b].name << " look alike";
        }
}

INSTANTIATE_TEST_SUITE_P(EverySize, InLevelSizesTest, ::testing::ValuesIn(ScreenTest::PlayerWindowModes),
                         ScreenTest::ParamSizeName);

// Under the front frame, a screen needs no call of its own for its title to
// be read and for the figure to step aside.
TEST_F(InLevelLayersTest, ANewScreenUnderTheFrontFrameShowsItsTitleOverItsFrameAndTheFigureStepsAside) {
    NewInLevelScreen screen(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    OpenOverTheLevel(screen, "new-screen", false, [&] { screen.Show(); });
}

TEST_F(InLevelLayersTest, TheInLevelMenusCheckBoxesAnswerClicksWhereTheyAreDrawn) {
    GUIGameLogicMenuWindow menu(engine.get(), soundPlayer, resources, menuManager, profiles.get(), frames->GetFront());
    StartLevel(false);
    menu.Show();
    WaitOpen(menu);
    Settle(menu, 2.0);  // the speech typed, the bubble grown
    const std::vector<Box> boxes{BoxOf("fullscreen box", Drawn(menu.GetFullscreenBoxControl())),
                                 BoxOf("relax box", Drawn(menu.GetRelaxBoxControl()))};
    ExpectUncovered(menu, "menu-boxes", boxes);
    const bool fullscreen = menu.GetFullscreenChoice();
    ASSERT_EQ(profile->relaxMode, 0u);
    ClickOn(menu, menu.GetFullscreenBoxControl());
    EXPECT_NE(menu.GetFullscreenChoice(), fullscreen);
    ClickOn(menu, menu.GetRelaxBoxControl());
    EXPECT_EQ(profile->relaxMode, 1u);
}

}  // namespace
