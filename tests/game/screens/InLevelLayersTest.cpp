// What a level shows over its board, drawn on the test display with the
// built data, as the game hangs it: the HUD, the guide figure at its level
// placement with a three-line speech, and each screen a level opens over
// them (pause, the in-level menu, the leave, restart and quit
// confirmations, game over, level complete) under the level screens'
// parents. Every check looks at a state the screens settle in, so frames
// stride at the longest step the engine's timers take. The same frame is
// drawn again (no time passing) without the HUD, then without the figure;
// the pixels over each control of the screen must not change, nor those over
// the figure and its bubble when the HUD goes.
// The in-level menu's check boxes are then clicked where they are drawn,
// each screen's title is looked for in the background's plaque over its
// frame, and the figure and its bubble are looked for while a screen covers
// the level.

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
using ScreenTest::WriteShot;

// A presented frame, kept while the next is drawn.
struct Picture {
    int width = 0, height = 0;
    std::uint32_t bytesPerPixel = 0;
    std::vector<std::uint8_t> data;
};

struct Box {
    std::string name;
    int left, bottom, right, top;  // pixels, inclusive, origin bottom-left
};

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

class InLevelLayersTest : public ScreenTest::MenuWindowFixture {
protected:
    InLevelLayersTest() {
        background->FadeOut();  // a level has loaded
        frames = std::make_unique<LevelScreenFrames>(gui, resources->GetChildLayer(), MenuParent());
        hud = std::make_unique<GUIGameLogicWindow>(engine.get(), profiles.get(), resources, menuManager);
        hud->SetLevelBinder([this](GameFramework::GameLogicBase*) { return &level; });
        logic = std::make_unique<GameFramework::GameLogicBase>(engine.get(), soundPlayer, nullptr, nullptr, 0);
        figure = std::make_unique<Character>(engine.get(), levels.get(), profiles.get(), soundPlayer, resources,
                                             background.get());
        figure->SetLevelScreens(frames->GetFront());
        others = [this] {
            hud->Update();
            figure->Update();
        };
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

    // A window's model where it is drawn, one pixel inside its edges.
    static Box BoxOf(const std::string& name, const GUIWindow* window) {
        const Brassmoth::BoundingBox& box = window->GetModel()->GetBox();
        return Box{name, static_cast<int>(std::ceil(box.GetScreenMin().x)) + 1,
                   static_cast<int>(std::ceil(box.GetScreenMin().y)) + 1,
                   static_cast<int>(std::floor(box.GetScreenMax().x)) - 2,
                   static_cast<int>(std::floor(box.GetScreenMax().y)) - 2};
    }
    // The window that shows the control: its content once the opening
    // animation has ended, the animated one before.
    static const GUIWindow* Drawn(const GUIControl* control) {
        const GUIWindow* content = control->GetContentWindow();
        if (content != nullptr && content->GetModel() != nullptr && content->IsVisible())
            return content;
        return control->GetAnimatedWindow() != nullptr ? control->GetAnimatedWindow() : content;
    }
    // Every control of the screen but its frame.
    static std::vector<Box> ControlBoxes(const GUIMenuWindow& screen) {
        std::vector<Box> boxes;
        const std::vector<GUIControl*>& controls = screen.GetControls();
        for (std::size_t i = 1; i < controls.size(); ++i)
            if (const GUIWindow* window = Drawn(controls[i]);
                window != nullptr && window->GetModel() != nullptr && window->IsVisible())
                boxes.push_back(BoxOf("control " + std::to_string(i), window));
        return boxes;
    }

    // Pixels inside the boxes that differ between the two pictures by more
    // than a rounding step, counted per box, for each box where they are
    // more than a twentieth of it: a drawn sparkle or two may move between
    // two drawings, a window over a control changes most of its pixels.
    static std::string Differences(const Picture& a, const Picture& b, const std::vector<Box>& boxes) {
        std::ostringstream report;
        const int width = a.width, height = a.height;
        const std::uint32_t bytes = a.bytesPerPixel;
        for (const Box& box : boxes) {
            int count = 0;
            for (int y = std::max(0, box.bottom); y <= std::min(height - 1, box.top); ++y)
                for (int x = std::max(0, box.left); x <= std::min(width - 1, box.right); ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * bytes;
                    for (std::uint32_t c = 0; c < 3; ++c)
                        if (std::abs(int(a.data[at + c]) - int(b.data[at + c])) > 2) {
                            ++count;
                            break;
                        }
                }
            const int area = (box.right - box.left + 1) * (box.top - box.bottom + 1);
            if (count * 20 > area)
                report << " " << box.name << " (" << box.left << ".." << box.right << ", " << box.bottom << ".."
                       << box.top << "): " << count << " pixels;";
        }
        return report.str();
    }

    // The last frame drawn again without time passing.
    template <typename Screen>
    Picture Redraw(Screen& screen, const std::string& shot = "") {
        Frame(Updating(screen), 0.0);
        const Brassmoth::Image& image = Capture();
        if (!shot.empty())
            WriteShot(image, shot);
        Picture picture{
            static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), image.GetBytesPerPixel(), {}};
        picture.data.assign(image.GetData(), image.GetData() + static_cast<std::size_t>(picture.width) *
                                                                   picture.height * picture.bytesPerPixel);
        return picture;
    }
    static void SetShown(GUIWindow* window, bool shown) {
        if (shown)
            window->AddFlags(GUIWindowFlag::Shown);
        else
            window->RemoveFlags(GUIWindowFlag::Shown);
    }

    // The pictures with everything, without the HUD and without the figure;
    // the pixels over the boxes the same in all three.
    template <typename Screen>
    void ExpectUncovered(Screen& screen, const std::string& name, const std::vector<Box>& boxes) {
        const Picture all = Redraw(screen, "in-level-" + name + ".png");
        SetShown(hud->GetRoot(), false);
        const Picture withoutHud = Redraw(screen);
        SetShown(hud->GetRoot(), true);
        SetShown(figure->GetRootWindow(), false);
        const Picture withoutFigure = Redraw(screen);
        SetShown(figure->GetRootWindow(), true);
        EXPECT_EQ(Differences(all, withoutHud, boxes), "") << name << ": the HUD covers";
        EXPECT_EQ(Differences(all, withoutFigure, boxes), "") << name << ": the figure or its bubble covers";
    }

    // Opens the screen over the level, checks it, closes it again.
    template <typename Screen>
    void Check(Screen& screen, const std::string& name, bool levelEnd, const std::function<void()>& show) {
        SCOPED_TRACE(name);
        StartLevel(levelEnd);
        show();
        WaitOpen(screen);
        Settle(screen, 2.0);  // the speech typed, the bubble grown
        ExpectUncovered(screen, name, ControlBoxes(screen));
        screen.SetOpen(false);
        ASSERT_TRUE(RunUntil(
            Updating(screen), [&] { return !screen.GetFrameWindow()->IsVisible() && menuManager->turn != 0; }, 600));
        screen.Hide();
        hud->Hide();
        figure->StopSpeaking();
        Settle(screen, 0.6);
    }

    // The level with the figure's three-line bubble grown; the screen opened
    // over it and its title typed in the plaque; the title's glyph pixels
    // over the frame (the pixels of the message's area that change when the
    // message is hidden) and, under the front frame, nothing of the figure
    // or its bubble drawn; the screen closed again.
    template <typename Screen>
    void CheckTitleAndFigure(Screen& screen, const std::string& name, bool levelEnd,
                             const std::function<void()>& show) {
        SCOPED_TRACE(name);
        GUIWindow* message = background->GetTextArea();
        const float plaqueDepth = message->GetDepth();
        StartLevel(levelEnd);
        Settle(screen, 2.0);  // the speech typed, the bubble grown
        std::vector<Box> figureBoxes{BoxOf("figure", figure->GetFigureWindow())};
        if (!levelEnd) {
            ASSERT_TRUE(figure->GetBubbleWindow(2)->IsVisible());
            figureBoxes.push_back(BoxOf("bubble", figure->GetBubbleWindow(2)));
        }
        show();
        WaitOpen(screen);
        watched = message;
        ASSERT_TRUE(RunUntil(
            Updating(screen), [&] { return background->IsMessageVisible() && background->IsMessageDone(); }, 300));
        watched = nullptr;
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, screen.GetTitle());
        EXPECT_GT(background->GetTextBoard()->GetDepth(), screen.GetFrameWindow()->GetDepth())
            << "the zoom board behind the window";
        const Picture all = Redraw(screen, "in-level-" + name + "-title.png");
        SetShown(message, false);
        const Picture withoutTitle = Redraw(screen);
        SetShown(message, true);
        // The pixels of the message's area (sparkles elsewhere move between
        // two drawings).
        const float scaleX = static_cast<float>(all.width) / gui->GetScreenWidth();
        const float scaleY = static_cast<float>(all.height) / gui->GetScreenHeight();
        const Brassmoth::Vector2 corner = message->GetAbsolutePosition();
        const Box area{"title", static_cast<int>(corner.x * scaleX), static_cast<int>(corner.y * scaleY),
                       static_cast<int>((corner.x + message->size.x) * scaleX),
                       static_cast<int>((corner.y + message->size.y) * scaleY)};
        int glyphs = 0;
        for (int y = std::max(0, area.bottom); y <= std::min(all.height - 1, area.top); ++y)
            for (int x = std::max(0, area.left); x <= std::min(all.width - 1, area.right); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * all.width + x) * all.bytesPerPixel;
                for (std::uint32_t c = 0; c < 3; ++c)
                    if (std::abs(int(all.data[at + c]) - int(withoutTitle.data[at + c])) > 2) {
                        ++glyphs;
                        break;
                    }
            }
        // In the message font a letter takes a few dozen pixels; a title
        // behind the frame takes none.
        EXPECT_GE(glyphs, 15 * static_cast<int>(screen.GetTitle().size())) << "the title's glyphs over the window";
        if (!levelEnd) {
            SetShown(figure->GetRootWindow(), false);
            const Picture withoutFigure = Redraw(screen);
            SetShown(figure->GetRootWindow(), true);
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

TEST_F(InLevelLayersTest, NoControlOfThePauseLiesUnderTheHudOrTheFigure) {
    GUIGameLogicPauseWindow pause(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    Check(pause, "pause", false, [&] { pause.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfTheInLevelMenuLiesUnderTheHudOrTheFigure) {
    GUIGameLogicMenuWindow menu(engine.get(), soundPlayer, resources, menuManager, profiles.get(), frames->GetFront());
    Check(menu, "menu", false, [&] { menu.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfTheLeaveConfirmationLiesUnderTheHudOrTheFigure) {
    GUIGameLogicMenuExitWindow leave(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    Check(leave, "leave", false, [&] { leave.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfTheRestartConfirmationLiesUnderTheHudOrTheFigure) {
    GUIGameLogicRestartWindow restart(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    Check(restart, "restart", false, [&] { restart.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfTheQuitConfirmationLiesUnderTheHudOrTheFigure) {
    GUIGameLogicGameExitWindow quit(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    Check(quit, "quit", false, [&] { quit.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfGameOverLiesUnderTheHudOrTheFigure) {
    GUIGameOverWindow over(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    Check(over, "game-over", false, [&] { over.Show(); });
}

TEST_F(InLevelLayersTest, NoControlOfLevelCompleteLiesUnderTheHudOrTheFigureAtTheLevelsEnd) {
    GUILevelCompleteWindow complete(engine.get(), resources, soundPlayer, levels.get(), profiles.get(), menuManager,
                                    frames->GetLevelComplete());
    Check(complete, "level-complete", true, [&] { complete.Show(0, 0, 30.0f); });
}

TEST_F(InLevelLayersTest, LevelCompleteLeavesTheHudsBarsInView) {
    GUILevelCompleteWindow complete(engine.get(), resources, soundPlayer, levels.get(), profiles.get(), menuManager,
                                    frames->GetLevelComplete());
    StartLevel(true);
    complete.Show(0, 0, 30.0f);
    WaitOpen(complete);
    // The bars with their labels: the pixels there do not change when the
    // window goes.
    const std::vector<Box> bars{BoxOf("mana bar", hud->GetManaBar()->GetBackgroundControl()->GetContentWindow()),
                                BoxOf("energy bar", hud->GetEnergyBar()->GetBackgroundControl()->GetContentWindow())};
    const Picture all = Redraw(complete);
    SetShown(complete.GetFrameWindow(), false);
    const Picture withoutWindow = Redraw(complete);
    SetShown(complete.GetFrameWindow(), true);
    EXPECT_EQ(Differences(all, withoutWindow, bars), "") << "level complete covers the HUD's bars";
}

// Moved right to leave the bars in view, the window must still lie wholly on
// the screen: its frame's box inside it, and no pixel of the screen's border
// rows and columns changes when the window goes (its rim ends before them).
TEST_F(InLevelLayersTest, LevelCompleteLiesWhollyOnTheScreen) {
    GUILevelCompleteWindow complete(engine.get(), resources, soundPlayer, levels.get(), profiles.get(), menuManager,
                                    frames->GetLevelComplete());
    StartLevel(true);
    complete.Show(0, 0, 30.0f);
    WaitOpen(complete);
    const Picture all = Redraw(complete, "in-level-level-complete-on-screen.png");
    const Brassmoth::BoundingBox& frame = complete.GetFrameWindow()->GetModel()->GetBox();
    EXPECT_GE(frame.GetScreenMin().x, 0.0f);
    EXPECT_GE(frame.GetScreenMin().y, 0.0f);
    EXPECT_LT(frame.GetScreenMax().x, static_cast<float>(all.width));
    EXPECT_LT(frame.GetScreenMax().y, static_cast<float>(all.height));
    SetShown(complete.GetFrameWindow(), false);
    const Picture withoutWindow = Redraw(complete);
    SetShown(complete.GetFrameWindow(), true);
    constexpr int Band = 3;
    const std::vector<Box> borders{{"left border", 0, 0, Band - 1, all.height - 1},
                                   {"right border", all.width - Band, 0, all.width - 1, all.height - 1},
                                   {"bottom border", 0, 0, all.width - 1, Band - 1},
                                   {"top border", 0, all.height - Band, all.width - 1, all.height - 1}};
    for (const Box& border : borders)
        EXPECT_EQ(Differences(all, withoutWindow, {border}), "") << "level complete reaches the screen's "
                                                                 << border.name;
}

// Every screen a level opens hangs in front of the menu background's title
// plaque (under the HUD layer's front frame, or, level complete, under the
// menu frame in front of the figure at the level's end); its title is still
// read in the plaque over the window's frame: the frame drawn without the
// plaque's message loses the title's glyphs, and the zoom board stays behind
// the window. Once the window has closed the plaque stands back at its
// depth, behind the figure and the menu windows. While a screen hangs under
// the front frame neither the guide figure nor its bubble is drawn anywhere:
// behind the frame they would show in pieces round its rim (the in-level
// menu's bubble below its bottom rim); they are back once it has closed.
TEST_F(InLevelLayersTest, ThePausesTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameLogicPauseWindow pause(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    CheckTitleAndFigure(pause, "pause", false, [&] { pause.Show(); });
}

TEST_F(InLevelLayersTest, TheInLevelMenusTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameLogicMenuWindow menu(engine.get(), soundPlayer, resources, menuManager, profiles.get(), frames->GetFront());
    CheckTitleAndFigure(menu, "menu", false, [&] { menu.Show(); });
}

TEST_F(InLevelLayersTest, TheLeaveConfirmationsTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameLogicMenuExitWindow leave(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    CheckTitleAndFigure(leave, "leave", false, [&] { leave.Show(); });
}

TEST_F(InLevelLayersTest, TheRestartConfirmationsTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameLogicRestartWindow restart(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    CheckTitleAndFigure(restart, "restart", false, [&] { restart.Show(); });
}

TEST_F(InLevelLayersTest, TheQuitConfirmationsTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameLogicGameExitWindow quit(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    CheckTitleAndFigure(quit, "quit", false, [&] { quit.Show(); });
}

TEST_F(InLevelLayersTest, GameOversTitleShowsOverItsFrameAndTheFigureStepsAside) {
    GUIGameOverWindow over(engine.get(), soundPlayer, resources, menuManager, frames->GetFront());
    CheckTitleAndFigure(over, "game-over", false, [&] { over.Show(); });
}

// At the level's end the figure stands under the menu frame, behind level
// complete, and stays drawn.
TEST_F(InLevelLayersTest, LevelCompletesTitleShowsInThePlaqueOverTheWindow) {
    GUILevelCompleteWindow complete(engine.get(), resources, soundPlayer, levels.get(), profiles.get(), menuManager,
                                    frames->GetLevelComplete());
    CheckTitleAndFigure(complete, "level-complete", true, [&] { complete.Show(0, 0, 30.0f); });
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
