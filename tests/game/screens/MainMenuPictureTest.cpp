// The main menu over the menu background on the test display, with the
// built game's data, at each window size a player meets: a player who has
// completed the game has earned every stage's bloom, and each of them shows
// whole beside the menu's column, the corner logo and the frame. A bloom's
// pixels are those that change when it alone is hidden; with nothing in
// front of the scenery (the background's scene window, which holds the
// frame, the logos, the plank and the menus, hidden) they are all it draws,
// and with the menu open the same pixels must change. With
// MOSSGARDEN_SHOT_DIR set, the pictures are saved there
// ("main-menu-blooms-<size>.png") for a person to look at.
// Each of them stands on the garden's hills: in the scenery alone, just
// below the lowest row the bloom draws (its stem's foot), hiding the garden
// changes every pixel under the stem, where the sky would change none.

#include "engine/gui/GUIWindow.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "tests/game/screens/CoveredPixels.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Brassmoth::GUIWindow;
using Quillmoor::GUIBackgroundWindow;
using ScreenTest::AreaOf;
using ScreenTest::Box;
using ScreenTest::ChangedPixels;
using ScreenTest::Picture;
using ScreenTest::WindowMode;

class MainMenuPictureTest : public ScreenTest::MenuWindowFixture, public ::testing::WithParamInterface<WindowMode> {
protected:
    MainMenuPictureTest() : MenuWindowFixture(Drawing::GL, GetParam()) {}

    // The last frame drawn again with the windows hidden, their flags then
    // put back.
    template <typename Screen>
    Picture RedrawWithout(Screen& screen, const std::vector<GUIWindow*>& hidden) {
        for (GUIWindow* window : hidden)
            SetShown(window, false);
        Picture picture = Redraw(screen);
        for (GUIWindow* window : hidden)
            SetShown(window, true);
        return picture;
    }

    // The menu opened over the garden of a player who has completed the
    // game, every bloom at full strength.
    void OpenWithEveryBloom(Quillmoor::GUIMainMenuWindow& menu) {
        const std::uint32_t lastStage = levels->GetStageCount() - 1;
        profile->currentStage = lastStage;
        profile->currentLevel = levels->GetLevelCount(lastStage) - 1;
        profile->gameCompleted = 1;
        background->UpdateReachedStage();
        background->ShowMenus();
        menu.Show();
        WaitOpen(menu);
        const std::vector<GUIBackgroundWindow::SceneryWindow>& blooms = background->GetStageModels();
        ASSERT_EQ(blooms.size(), levels->GetStageCount());
        ASSERT_TRUE(RunUntil(
            Updating(menu),
            [&] {
                for (const GUIBackgroundWindow::SceneryWindow& bloom : blooms)
                    if (!bloom.window->IsVisible() || bloom.window->GetColor().w < 0.999f)
                        return false;
                return background->IsTransitionDone();
            },
            600))
            << "every bloom shown";
    }

    // Each bloom is drawn in the scenery alone, and shows whole with the
    // menu open.
    void ExpectEveryBloomWhole(Quillmoor::GUIMainMenuWindow& menu) {
        const std::vector<GUIBackgroundWindow::SceneryWindow>& blooms = background->GetStageModels();
        const std::string size = ScreenTest::SizeName(GetParam());
        GUIWindow* scene = background->GetSceneWindow();
        const Picture all = Redraw(menu, "main-menu-blooms-" + size + ".png");
        const Picture scenery = RedrawWithout(menu, {scene});
        for (const GUIBackgroundWindow::SceneryWindow& bloom : blooms) {
            const Box box = PixelBox("bloom " + std::to_string(bloom.stage), bloom.window);
            const int drawn = ChangedPixels(scenery, RedrawWithout(menu, {scene, bloom.window}), box);
            const int shown = ChangedPixels(all, RedrawWithout(menu, {bloom.window}), box);
            EXPECT_GE(drawn * 10, AreaOf(box)) << box.name << " is drawn";
            EXPECT_GE(shown * 100, drawn * 95) << box.name << ": " << shown << " of its " << drawn << " pixels show";
        }
    }

    // Just below each bloom's stem, the garden's hills, not the sky.
    void ExpectEveryStemOnTheHills(Quillmoor::GUIMainMenuWindow& menu) {
        const std::vector<GUIBackgroundWindow::SceneryWindow>& blooms = background->GetStageModels();
        std::vector<GUIWindow*> hidden{background->GetSceneWindow()};
        const Picture scenery = RedrawWithout(menu, hidden);
        for (const GUIBackgroundWindow::SceneryWindow& bloom : blooms)
            hidden.push_back(bloom.window);
        const Picture bare = RedrawWithout(menu, hidden);
        ASSERT_FALSE(background->GetThematicModels().empty());
        for (const GUIBackgroundWindow::SceneryWindow& garden : background->GetThematicModels())
            hidden.push_back(garden.window);
        const Picture sky = RedrawWithout(menu, hidden);
        // Whether a pixel differs between the two pictures by more than the
        // noise of two drawings of a swaying frame.
        const auto differs = [](const Picture& a, const Picture& b, int x, int y) {
            return ChangedPixels(a, b, Box{"", x, y, x, y}, 16) > 0;
        };

        for (const GUIBackgroundWindow::SceneryWindow& bloom : blooms) {
            const Box box = PixelBox("bloom " + std::to_string(bloom.stage), bloom.window);
            // The stem's foot: the lowest row of the bloom's columns it changes
            // (its box lies a pixel inside the edges), and the columns it
            // changes there.
            int foot = -1;
            std::vector<int> stem;
            for (int y = std::max(0, box.bottom - 2); y <= box.top && stem.empty(); ++y)
                for (int x = box.left; x <= box.right; ++x)
                    if (differs(scenery, bare, x, y)) {
                        foot = y;
                        stem.push_back(x);
                    }
            ASSERT_FALSE(stem.empty()) << box.name << " is drawn";
            const int middle = stem[stem.size() / 2];
            // The crest in the stem's middle column: the highest row the garden draws.
            int crest = scenery.height - 1;
            while (crest > 0 && !differs(bare, sky, middle, crest))
                --crest;
            int hill = 0, below = 0;
            for (int y = std::max(0, foot - 2); y < foot; ++y)
                for (const int x : stem) {
                    ++below;
                    hill += differs(bare, sky, x, y) ? 1 : 0;
                }
            EXPECT_EQ(hill, below) << box.name << ": the stem's foot in row " << foot << " (" << stem.size()
                                   << " pixels from column " << stem.front() << "), the crest over it in row " << crest;
        }
    }
};

// One opening of the menu serves both looks at the blooms.
TEST_P(MainMenuPictureTest, EveryEarnedBloomShowsWholeBesideTheMenuAndStandsOnTheHills) {
    Quillmoor::GUIMainMenuWindow menu(engine.get(), soundPlayer, resources, profiles.get(), menuManager, MenuParent());
    ASSERT_NO_FATAL_FAILURE(OpenWithEveryBloom(menu));
    {
        SCOPED_TRACE("whole beside the menu");
        ExpectEveryBloomWhole(menu);
    }
    {
        SCOPED_TRACE("on the hills");
        ExpectEveryStemOnTheHills(menu);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, MainMenuPictureTest, ::testing::ValuesIn(ScreenTest::PlayerWindowModes),
                         ScreenTest::ParamSizeName);

}  // namespace
