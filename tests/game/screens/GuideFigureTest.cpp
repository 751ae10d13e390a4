// Where the guide figure stands, drawn on the test display with the built
// data at every window size the options offer (640 x 480, 800 x 600,
// 1024 x 768) and at the 5:4 1280 x 1024 of a first start, which fills the
// screen; one fixture per size:
// - on every menu screen it shows on, no control lies under it: each screen
//   opens in turn with the figure standing beside it as the game shows it,
//   and the same frame drawn again without the figure changes no pixel over
//   a control (buttons, the map's markers), while the figure's rectangle
//   over all its frames (its leave sinks it below the screen's edge)
//   shares nothing with any control's;
// - in a level the figure and its speech stand wholly on the screen: the
//   rectangle of its standing frames lies inside the picture and right of
//   the HUD panel, and drawing it changes no pixel of the picture's border
//   rows and columns, while it does change pixels where it stands;
// - after each stage, while the figure says that stage's upgrade line in the
//   garden, the bloom the stage brought shows whole (at the sizes a player
//   meets): its box is the same drawn with the bubble and without it.
// Frames stride at the longest step the engine's timers take: every check
// looks at a state the screens settle in.

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "framework/ScreenResult.h"
#include "game/board/Character.h"
#include "gametools/GUITextPrinter.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIContinueGameLogicWindow.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUITextWindows.h"
#include "tests/game/screens/CoveredPixels.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor;
using Brassmoth::GUIWindow;
using ScreenTest::Box;
using ScreenTest::BoxOf;
using ScreenTest::Differences;
using ScreenTest::Picture;

using ScreenTest::WindowMode;

// How the figure comes to stand beside a screen.
enum class Arrival {
    Menus,      // shown for the menus (the introduction, the relax offer, game complete)
    Leaving,    // shown for the menus, then leaving as the next screen opens
    LevelsEnd,  // at a level's end, then leaving as the level map opens
};

enum class MenuScreen { Introduction, Relax, LevelMap, ContinueQuestion, MainMenu, GameComplete };

struct FigureScreenRow {
    const char* name;
    MenuScreen screen;
    Arrival arrival;
};

// Every menu screen the figure shows on, as the game shows it there: beside
// the introduction and the relax offer it stands; it leaves as the level map
// or the continue question follows the introduction, as the main menu
// follows the relax offer, and as the level map follows a level's end; game
// complete shows it for the closing speech.
const FigureScreenRow FigureScreenRows[] = {
    {"introduction", MenuScreen::Introduction, Arrival::Menus},
    {"relax_offer", MenuScreen::Relax, Arrival::Menus},
    {"level_map", MenuScreen::LevelMap, Arrival::Leaving},
    {"level_map_after_a_level", MenuScreen::LevelMap, Arrival::LevelsEnd},
    {"continue_question", MenuScreen::ContinueQuestion, Arrival::Leaving},
    {"main_menu", MenuScreen::MainMenu, Arrival::Leaving},
    {"game_complete", MenuScreen::GameComplete, Arrival::Menus},
};

// One screen, whichever it is: its window, update, show and hide, and the
// boxes of what it shows besides its controls (the map's markers).
struct OpenScreen {
    GUIMenuWindow* window = nullptr;
    std::function<void()> update, show, hide;
    std::function<std::vector<Box>()> moreBoxes;
    std::shared_ptr<void> owner;

    void Update() { update(); }
    std::uint32_t GetResult() const { return 0; }
    const Brassmoth::Vector4& GetColor() const { return window->GetColor(); }
    bool AnyControlBusy() const { return window->AnyControlBusy(); }
    const std::vector<GUIControl*>& GetControls() const { return window->GetControls(); }
};

class GuideFigureTest : public ScreenTest::MenuWindowFixture, public ::testing::WithParamInterface<WindowMode> {
protected:
    GuideFigureTest() : MenuWindowFixture(Drawing::GL, GetParam()) {
        figure = std::make_unique<Character>(engine.get(), levels.get(), profiles.get(), soundPlayer, resources,
                                             background.get());
        others = [this] { figure->Update(); };
        frameSeconds = LongestFrame;
    }
    ~GuideFigureTest() override { figure.reset(); }

    // The figure's rectangle in pixels where its window stands, over the
    // given frames of its body (all of them when none are given); the part
    // below the screen's bottom edge is not drawn and is cut off.
    Box FigureExtent(const std::vector<std::uint32_t>& frames = {}) const {
        const GUIWindow* window = figure->GetFigureWindow();
        const std::vector<Brassmoth::BoundingBox>& boxes = window->GetModel()->GetFrameBoxes();
        Brassmoth::BoundingBox merged;
        bool any = false;
        for (std::uint32_t f = 0; f < boxes.size(); ++f)
            if (frames.empty() || std::find(frames.begin(), frames.end(), f) != frames.end()) {
                if (any)
                    merged.Merge(boxes[f]);
                else
                    merged = Brassmoth::BoundingBox(boxes[f].GetMin(), boxes[f].GetMax());
                any = true;
            }
        EXPECT_TRUE(any) << "the figure's model holds its frames";
        const Brassmoth::Vector2 at = window->GetAbsolutePosition();
        const float left = (at.x + window->size.x * merged.GetMin().x) * PixelsPerUnitX();
        const float bottom = (at.y + window->size.y * merged.GetMin().y) * PixelsPerUnitY();
        const float right = (at.x + window->size.x * merged.GetMax().x) * PixelsPerUnitX();
        const float top = (at.y + window->size.y * merged.GetMax().y) * PixelsPerUnitY();
        return Box{"figure", static_cast<int>(std::floor(left)), std::max(0, static_cast<int>(std::floor(bottom))),
                   static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(top))};
    }

    static bool Apart(const Box& a, const Box& b) {
        return a.right < b.left || b.right < a.left || a.top < b.bottom || b.top < a.bottom;
    }

    // The screen of the row, hung under the menu frame as the game hangs it.
    OpenScreen Make(MenuScreen kind) {
        OpenScreen open;
        const auto bind = [&open](auto made, std::function<void()> show) {
            open.window = made.get();
            open.update = [screen = made.get()] { screen->Update(); };
            open.hide = [screen = made.get()] { screen->Hide(); };
            open.show = std::move(show);
            open.moreBoxes = [] { return std::vector<Box>{}; };
            open.owner = std::move(made);
        };
        switch (kind) {
        case MenuScreen::Introduction: {
            auto screen = std::make_unique<GUIIntroductionWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                                  MenuParent());
            GUIIntroductionWindow* introduction = screen.get();
            bind(std::move(screen), [introduction] { introduction->Show(); });
            break;
        }
        case MenuScreen::Relax: {
            auto screen = std::make_unique<GUIRelaxWindow>(engine.get(), profiles.get(), soundPlayer, resources,
                                                           menuManager, MenuParent());
            GUIRelaxWindow* relax = screen.get();
            bind(std::move(screen), [relax] { relax->Show(); });
            break;
        }
        case MenuScreen::LevelMap: {
            auto screen = std::make_unique<GUIStartGameLogicWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                                    levels.get(), profiles.get(), MenuParent());
            GUIStartGameLogicWindow* map = screen.get();
            bind(std::move(screen), [map] { map->Show(GameFramework::LevelMapFromMainMenu); });
            open.moreBoxes = [map, scaleX = PixelsPerUnitX(), scaleY = PixelsPerUnitY()] {
                std::vector<Box> boxes;
                for (std::size_t i = 0; i < map->GetElements().size(); ++i) {
                    const GUIWindow* marker = map->GetElements()[i]->GetMarkerWindow();
                    if (marker != nullptr && marker->GetModel() != nullptr && marker->IsVisible())
                        boxes.push_back(BoxOf("marker " + std::to_string(i), marker, scaleX, scaleY));
                }
                return boxes;
            };
            break;
        }
        case MenuScreen::ContinueQuestion: {
            profile->gameInProgress = 1;
            auto screen = std::make_unique<GUIContinueGameLogicWindow>(engine.get(), soundPlayer, resources,
                                                                       profiles.get(), menuManager, MenuParent());
            GUIContinueGameLogicWindow* question = screen.get();
            bind(std::move(screen), [question] { question->Show(); });
            break;
        }
        case MenuScreen::MainMenu: {
            auto screen = std::make_unique<GUIMainMenuWindow>(engine.get(), soundPlayer, resources, profiles.get(),
                                                              menuManager, MenuParent());
            GUIMainMenuWindow* menu = screen.get();
            bind(std::move(screen), [menu] { menu->Show(); });
            break;
        }
        case MenuScreen::GameComplete:
        default: {
            auto screen = std::make_unique<GUIGameCompleteWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                                  MenuParent());
            GUIGameCompleteWindow* complete = screen.get();
            bind(std::move(screen), [complete] {
                complete->SetShowText(true);
                complete->Show();
            });
            break;
        }
        }
        return open;
    }

    // The figure brought beside the screen as the row says, the screen
    // opened; then both checks, and the screen closed again.
    void CheckUncovered(const FigureScreenRow& row) {
        SCOPED_TRACE(row.name);
        OpenScreen screen = Make(row.screen);
        const std::string size = ScreenTest::SizeName(GetParam());
        if (row.arrival == Arrival::LevelsEnd) {
            figure->Show(Character::LevelMode);
            figure->LevelEnd();
        } else {
            figure->Show(Character::MenuMode);
        }
        if (row.arrival != Arrival::Menus)
            figure->Leave();
        screen.show();
        WaitOpen(screen);
        // Standing, the figure reaches highest.
        if (row.arrival == Arrival::Menus) {
            ASSERT_TRUE(RunUntil(
                Updating(screen),
                [&] { return figure->GetBodyAnimation()->GetCurrentRange() == CharacterBody::MenuIdle; }, 100));
        }
        ASSERT_TRUE(figure->GetFigureWindow()->IsVisible()) << "the figure is beside the screen";

        std::vector<Box> controls = ScreenTest::ControlBoxes(screen, PixelsPerUnitX(), PixelsPerUnitY());
        const std::vector<Box> more = screen.moreBoxes();
        controls.insert(controls.end(), more.begin(), more.end());
        ASSERT_FALSE(controls.empty());
        const Picture all = Redraw(screen, "guide-figure-" + std::string(row.name) + "-" + size + ".png");
        const Picture withoutFigure = RedrawWithout(screen, figure->GetRootWindow());
        EXPECT_EQ(Differences(all, withoutFigure, controls), "") << "the figure covers a control";
        const Box extent = FigureExtent();
        for (const Box& control : controls)
            EXPECT_TRUE(Apart(extent, control))
                << "the figure's frames (" << extent.left << ".." << extent.right << ", " << extent.bottom << ".."
                << extent.top << ") reach over " << control.name << " (" << control.left << ".." << control.right
                << ", " << control.bottom << ".." << control.top << ")";

        figure->StopSpeaking();
        screen.window->SetOpen(false);
        ASSERT_TRUE(RunUntil(
            Updating(screen), [&] { return !screen.window->GetFrameWindow()->IsVisible() && menuManager->turn != 0; },
            600));
        screen.hide();
        Frame(Updating(screen));
    }

    template <typename Screen>
    void Settle(Screen& screen, double seconds) {
        for (double run = 0.0; run < seconds - 1e-9; run += frameSeconds)
            Frame(Updating(screen));
    }

    std::unique_ptr<Character> figure;
};

TEST_P(GuideFigureTest, OnEveryMenuScreenItShowsOnTheFigureCoversNoControl) {
    for (const FigureScreenRow& row : FigureScreenRows) {
        CheckUncovered(row);
        if (HasFatalFailure())
            return;
    }
}

// Its own suite, so that it runs beside the menus' one.
class GuideFigureInLevelTest : public GuideFigureTest {};

TEST_P(GuideFigureInLevelTest, TheFigureAndItsSpeechStandWhollyOnTheScreen) {
    background->FadeOut();  // a level has loaded
    OpenScreen none;
    none.update = [] {};
    figure->Show(Character::LevelMode);
    // Once it has stood up and begun its greeting, it speaks three lines.
    ASSERT_TRUE(RunUntil(
        Updating(none), [&] { return figure->GetSpeechKey() == "CHARACTER_LEVEL_BEGIN"; }, 100));
    figure->Say("CHARACTER_TUTORIAL_MAKE_SWAP_0", 1000.0f);
    Settle(none, 3.0);  // typed, the bubble grown
    const GUIWindow* bubble = figure->GetBubbleWindow(2);
    ASSERT_TRUE(bubble->IsVisible());

    // The frames it shows once it stands: its idle and the level-end turn.
    std::vector<std::uint32_t> standing{47, 48, 49};
    for (std::uint32_t f = 194; f <= 252; ++f)
        standing.push_back(f);
    const Box body = FigureExtent(standing);
    const Box speech = BoxOf("bubble", bubble, PixelsPerUnitX(), PixelsPerUnitY());
    const int width = static_cast<int>(GetParam().width), height = static_cast<int>(GetParam().height);
    const float hudRight = 160.0f * PixelsPerUnitX();
    for (const Box& box : {body, speech}) {
        EXPECT_GE(box.left, hudRight - 1.0f) << box.name << " right of the HUD panel";
        EXPECT_GE(box.bottom, 0) << box.name;
        EXPECT_LE(box.right, width) << box.name;
        EXPECT_LE(box.top, height) << box.name;
    }

    const std::string size = ScreenTest::SizeName(GetParam());
    const Picture all = Redraw(none, "guide-figure-in-a-level-" + size + ".png");
    const Picture withoutFigure = RedrawWithout(none, figure->GetRootWindow());
    EXPECT_GT(ScreenTest::ChangedPixels(all, withoutFigure, body),
              (body.right - body.left) * (body.top - body.bottom) / 4)
        << "the figure is drawn";
    EXPECT_GT(ScreenTest::ChangedPixels(all, withoutFigure, speech), 0) << "the bubble is drawn";
    constexpr int Band = 2;
    const std::vector<Box> borders{{"bottom border", 0, 0, width - 1, Band - 1},
                                   {"left border", 0, 0, Band - 1, height - 1},
                                   {"right border", width - Band, 0, width - 1, height - 1},
                                   {"top border", 0, height - Band, width - 1, height - 1}};
    for (const Box& border : borders)
        EXPECT_EQ(ScreenTest::ChangedPixels(all, withoutFigure, border), 0)
            << "the figure or its bubble reaches the picture's " << border.name;
}

// Its own suite, over the window sizes a player meets.
class GuideFigureUpgradeTest : public GuideFigureTest {
protected:
    // Two drawings of one frame of the garden differ by up to 7 in a channel
    // where a bloom sways; the bubble over a bloom changes it by far more.
    static constexpr int RedrawNoise = 16;
};

// Each stage's upgrade line leaves the bloom that stage brought whole: with
// the garden showing the stages reached, the new bloom at full strength, its
// sparkle over and the figure's line typed and at full strength, the bloom's box is the same
// in the frame drawn again with the bubble hidden.
TEST_P(GuideFigureUpgradeTest, EachStagesUpgradeLineLeavesItsNewBloomWhole) {
    OpenScreen none;
    none.update = [] {};
    const std::uint32_t stages = levels->GetStageCount();
    ASSERT_GT(stages, 0u);
    const std::string size = ScreenTest::SizeName(GetParam());
    for (std::uint32_t done = 1; done <= stages; ++done) {
        SCOPED_TRACE("stage " + std::to_string(done) + " done");
        // Where the profile stands once the stage is done: on the next
        // stage, or on the last level with the game completed.
        const bool last = done == stages;
        profile->currentStage = last ? done - 1 : done;
        profile->currentLevel = last ? levels->GetLevelCount(done - 1) - 1 : 0;
        profile->gameCompleted = last ? 1 : 0;
        background->UpdateReachedStage();
        background->ShowMenus();
        background->AnnounceNewStage();
        GUIWindow* bloom = nullptr;
        for (const GUIBackgroundWindow::SceneryWindow& scenery : background->GetStageModels())
            if (scenery.stage == done)
                bloom = scenery.window;
        ASSERT_NE(bloom, nullptr);
        // As the game brings it: the level's end, its line said while level
        // complete shows, then the upgrade.
        figure->Show(Character::LevelMode);
        figure->LevelEnd();
        ASSERT_TRUE(RunUntil(
            Updating(none),
            [&] {
                return figure->IsSilent() && figure->GetBodyAnimation()->GetCurrentRange() == CharacterBody::MenuIdle;
            },
            100));
        figure->StartUpgrade();
        const std::string key = "CHARACTER_UPGRADE_" + std::to_string(done - 1);
        GUIWindow* bubble = nullptr;
        const auto lineUp = [&] {
            // The sparkle over a new bloom moves in every drawing.
            if (figure->GetSpeechKey() != key || bloom->GetColor().w < 1.0f ||
                background->GetSparkle()->GetLiveCount() > 0)
                return false;
            for (std::uint32_t b = 0; b < Character::BubbleCount; ++b) {
                GUIWindow* window = figure->GetBubbleWindow(b);
                if (!window->IsVisible())
                    continue;
                for (std::uint32_t line = 0; line <= b; ++line)
                    if (!figure->GetLinePrinter(b, line)->IsFinished() ||
                        (line < b && !figure->GetPendingLines()[line].empty()))
                        return false;
                bubble = window;
                return window->GetColor().w >= 1.0f;
            }
            return false;
        };
        ASSERT_TRUE(RunUntil(Updating(none), lineUp, 200))
            << key << " up; says " << figure->GetSpeechKey() << ", bloom alpha " << bloom->GetColor().w << ", shown "
            << figure->IsShown();
        const Box box = PixelBox("bloom " + std::to_string(done), bloom);
        const Picture up = Redraw(none, "upgrade-line-" + std::to_string(done) + "-" + size + ".png");
        const Picture withoutBubble = RedrawWithout(none, bubble);
        const Picture withoutBloom = RedrawWithout(none, bloom);
        EXPECT_GT(ScreenTest::ChangedPixels(up, withoutBloom, box), ScreenTest::AreaOf(box) / 10)
            << "the bloom is drawn";
        EXPECT_EQ(ScreenTest::ChangedPixels(up, withoutBubble, box, RedrawNoise), 0)
            << "the bubble covers the bloom (" << box.left << ".." << box.right << ", " << box.bottom << ".." << box.top
            << ")";
        figure->StopSpeaking();
    }
}

const WindowMode ScreenSizes[] = {{640, 480, false}, {800, 600, false}, {1024, 768, false}, {1280, 1024, true}};

INSTANTIATE_TEST_SUITE_P(ScreenSizes, GuideFigureTest, ::testing::ValuesIn(ScreenSizes), ScreenTest::ParamSizeName);
INSTANTIATE_TEST_SUITE_P(ScreenSizes, GuideFigureInLevelTest, ::testing::ValuesIn(ScreenSizes),
                         ScreenTest::ParamSizeName);
INSTANTIATE_TEST_SUITE_P(PlayerSizes, GuideFigureUpgradeTest, ::testing::ValuesIn(ScreenTest::PlayerWindowModes),
                         ScreenTest::ParamSizeName);

}  // namespace
