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

#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "tests/game/screens/MenuWindowFixture.h"
#include "tests/game/screens/PictureCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Brassmoth::GUIWindow;
using Quillmoor::GUIBackgroundWindow;
using ScreenTest::Box;
using ScreenTest::ChangedPixels;
using ScreenTest::Picture;

class MainMenuPictureTest : public ScreenTest::MenuWindowFixture, public ::testing::WithParamInterface<const char*> {
protected:
    MainMenuPictureTest() : MenuWindowFixture(Drawing::GL, GetParam()) {}

    // The frame drawn again without time passing, with the window hidden
    // (none: as it is), then the window's flag put back.
    template <typename Screen>
    Picture RedrawWithout(Screen& screen, std::vector<GUIWindow*> hidden, const std::string& shot = "") {
        for (GUIWindow* window : hidden)
            window->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
        Frame(Updating(screen), 0.0);
        const Brassmoth::Image& image = Capture();
        if (!shot.empty())
            ScreenTest::WriteShot(image, shot);
        for (GUIWindow* window : hidden)
            window->AddFlags(Brassmoth::GUIWindowFlag::Shown);
        return Picture::Keep(image);
    }

    // A window's model where it is drawn on the window's pixels (its box is
    // measured on the GUI's virtual screen).
    Box BoxOf(const std::string& name, const GUIWindow* window) const {
        const Brassmoth::BoundingBox& box = window->GetModel()->GetBox();
        const float scaleX = static_cast<float>(engine->GetWindow()->GetWidth()) / gui->GetScreenWidth();
        const float scaleY = static_cast<float>(engine->GetWindow()->GetHeight()) / gui->GetScreenHeight();
        return Box{name, static_cast<int>(std::floor(box.GetScreenMin().x * scaleX)),
                   static_cast<int>(std::floor(box.GetScreenMin().y * scaleY)),
                   static_cast<int>(std::ceil(box.GetScreenMax().x * scaleX)),
                   static_cast<int>(std::ceil(box.GetScreenMax().y * scaleY))};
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

    const std::string size = ScreenTest::ScreenSizeName(GetParam());
    GUIWindow* scene = background->GetSceneWindow();
    const Picture all = RedrawWithout(menu, {}, "main-menu-blooms-" + size + ".png");
    const Picture scenery = RedrawWithout(menu, {scene});
    for (const GUIBackgroundWindow::SceneryWindow& bloom : blooms) {
        const Box box = BoxOf("bloom " + std::to_string(bloom.stage), bloom.window);
        const int drawn = ChangedPixels(scenery, RedrawWithout(menu, {scene, bloom.window}), box);
        const int shown = ChangedPixels(all, RedrawWithout(menu, {bloom.window}), box);
        EXPECT_GE(drawn * 10, box.Area()) << box.name << " is drawn";
        EXPECT_GE(shown * 100, drawn * 95) << box.name << ": " << shown << " of its " << drawn << " pixels show";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, MainMenuPictureTest, ::testing::ValuesIn(ScreenTest::PlayerScreenModes),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return ScreenTest::ScreenSizeName(info.param);
                         });

}  // namespace
