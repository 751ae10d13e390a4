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
};

TEST_P(MainMenuPictureTest, EveryEarnedBloomShowsWholeBesideTheMenu) {
    const std::uint32_t lastStage = levels->GetStageCount() - 1;
    profile->currentStage = lastStage;
    profile->currentLevel = levels->GetLevelCount(lastStage) - 1;
    profile->gameCompleted = 1;
    background->UpdateReachedStage();
    Quillmoor::GUIMainMenuWindow menu(engine.get(), soundPlayer, resources, profiles.get(), menuManager, MenuParent());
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

INSTANTIATE_TEST_SUITE_P(EverySize, MainMenuPictureTest, ::testing::ValuesIn(ScreenTest::PlayerWindowModes),
                         ScreenTest::ParamSizeName);

}  // namespace
