// A menu window drawn over the running background on the test display, with
// the built game's data: its frame, its title and a button show where their
// models lie. With MOSSGARDEN_SHOT_DIR set, the picture is also saved there
// as "menu-window.png" for a person to look at.

#include "engine/render/Image.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"
#include "gametools/GUITextPrinter.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tests/game/screens/ShotFile.h"
#include "tools/databuild/MenuModels.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};

// Pixel (x, y) of the GUI screen (origin bottom-left) in a capture, whose
// rows run bottom first.
Rgb PixelAt(const Brassmoth::Image& image, int x, int y) {
    const std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + static_cast<std::size_t>(x)) *
                                                  image.GetBytesPerPixel();
    return Rgb{p[2], p[1], p[0]};
}

DataBuild::MenuModel Model(const std::string& name) {
    for (const DataBuild::MenuModel& model : DataBuild::MenuModels())
        if (model.name == "data\\ui\\menus\\models\\" + name) return model;
    ADD_FAILURE() << name;
    return {};
}

class MenuWindowPictureTest : public MenuTest::BackgroundFixture {};

TEST_F(MenuWindowPictureTest, AMenuWindowShowsItsFrameTitleAndButtonWhereTheirModelsLie) {
    Start();
    LoadGameData();
    Quillmoor::GUIMenuWindow window(engine.get(), sounds.get(), data.get(), manager.get(), 2,
                                    background->GetMenuFrame());
    const Quillmoor::MenuModels& menus = data->GetMenuModels();
    Quillmoor::GUIControl button(engine.get(), data.get(), Quillmoor::GUIControlKind::Button,
                                 menus.smallWindow.buttons[0], menus.controls.buttonSmall.button,
                                 menus.controls.buttonSmall.selectionArea, menus.controls.buttonSmall.textArea,
                                 window.GetFrameWindow());
    window.AddControl(&button);
    window.SetTitle(u"WWWW");
    background->Start();
    const auto screens = [&] {
        if (background->IsWaitingForResources()) background->SetResources(data.get());
        window.Update();
    };
    ASSERT_TRUE(FramesUntil([this] { return manager->shown != 0; }, 1000, screens));
    background->ShowScene();
    window.SetOpen(true);
    ASSERT_TRUE(FramesUntil(
        [&] { return window.GetColor().w == 1.0f && background->IsMessageDone() && background->IsTransitionDone(); },
        1000, screens));
    for (int i = 0; i < 3; ++i) Frame(screens);
    const Brassmoth::Image& picture = Capture();
    ASSERT_EQ(picture.GetWidth(), 800u);
    ASSERT_EQ(picture.GetHeight(), 600u);
    ScreenTest::WriteShot(picture, "menu-window.png");

    // The parchment of the frame, inside it and away from its widgets, and
    // not outside it.
    const DataBuild::MenuModel frame = Model("small_window\\window");
    const Rgb inside = PixelAt(picture, static_cast<int>(frame.x0) + 40, static_cast<int>(frame.y1) - 60);
    EXPECT_GT(inside.r, 200);
    EXPECT_GT(inside.g, 180);
    EXPECT_GT(inside.b, 120);
    EXPECT_LT(inside.b, inside.r - 30) << "parchment, warm";
    const Rgb outside = PixelAt(picture, static_cast<int>(frame.x0) - 30, static_cast<int>(frame.y0) + 100);
    EXPECT_FALSE(outside.r > 200 && outside.g > 180 && outside.b > 120 && outside.b < outside.r - 30);

    // The button's green face in the middle of its model.
    const DataBuild::MenuModel face = Model("controls\\button_small");
    const Rgb green =
        PixelAt(picture, static_cast<int>((face.x0 + face.x1) / 2), static_cast<int>((face.y0 + face.y1) / 2));
    EXPECT_GT(green.g, green.r + 20);
    EXPECT_GT(green.g, green.b + 30);

    // The title, white, in the message's rectangle and nowhere below it.
    const DataBuild::MenuModel line = Model("background\\text_area");
    const auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = PixelAt(picture, x, y);
                count += c.r > 225 && c.g > 225 && c.b > 225 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(whiteIn(static_cast<int>(line.x0), static_cast<int>(line.y0), static_cast<int>(line.x1),
                      static_cast<int>(line.y1)),
              40);
    EXPECT_EQ(whiteIn(static_cast<int>(line.x0), static_cast<int>(line.y0) - 60, static_cast<int>(line.x1),
                      static_cast<int>(line.y0) - 10),
              0);
    EXPECT_EQ(background->GetMessagePrinter().GetVisibleText(), u"WWWW");
}

}  // namespace
