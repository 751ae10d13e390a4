// A menu window drawn over the running background on the test display, with
// the built game's data: its frame, its title and a button show where their
// models lie, and each look of a button and of the check box shows as the
// sheet of looks has it. With MOSSGARDEN_SHOT_DIR set, the pictures are also
// saved there ("menu-window.png", "button-looks.png") for a person to look at.

#include "engine/gui/GUIButton.h"
#include "engine/render/Image.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"
#include "gametools/GUITextPrinter.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tests/game/screens/ShotFile.h"
#include "tools/databuild/MenuModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct PixelRgb {
    int r, g, b;
};

// Pixel (x, y) of the GUI screen (origin bottom-left) in a capture, whose
// rows run bottom first.
PixelRgb PixelAt(const Brassmoth::Image& image, int x, int y) {
    const std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + static_cast<std::size_t>(x)) *
                                                  image.GetBytesPerPixel();
    return PixelRgb{p[2], p[1], p[0]};
}

DataBuild::MenuModel Model(const std::string& name) {
    for (const DataBuild::MenuModel& model : DataBuild::MenuModels())
        if (model.name == "data\\ui\\menus\\models\\" + name) return model;
    ADD_FAILURE() << name;
    return {};
}

class MenuWindowPictureTest : public MenuTest::BackgroundFixture {
protected:
    // The screens' part of a frame: the resource set handed to the
    // background when it asks, the window's update.
    void Screens(Quillmoor::GUIMenuWindow& window) {
        if (background->IsWaitingForResources()) background->SetResources(data.get());
        window.Update();
    }
    // Starts the background, shows its scene and opens the window over it,
    // until the window, the title and the transition are done.
    void OpenOverTheBackground(Quillmoor::GUIMenuWindow& window) {
        const std::function<void()> screens = [&] { Screens(window); };
        background->Start();
        ASSERT_TRUE(FramesUntil([this] { return manager->shown != 0; }, 1000, screens));
        background->ShowScene();
        window.SetOpen(true);
        ASSERT_TRUE(FramesUntil(
            [&] {
                return window.GetColor().w == 1.0f && background->IsMessageDone() && background->IsTransitionDone();
            },
            1000, screens));
        for (int i = 0; i < 3; ++i) Frame(screens);
    }
};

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
    const std::function<void()> screens = [&] { Screens(window); };
    ASSERT_NO_FATAL_FAILURE(OpenOverTheBackground(window));
    const Brassmoth::Image& picture = Capture();
    ASSERT_EQ(picture.GetWidth(), 800u);
    ASSERT_EQ(picture.GetHeight(), 600u);
    ScreenTest::WriteShot(picture, "menu-window.png");

    // The frame's dark walnut field (under the screens' light print), inside
    // it and away from its widgets, and not outside it.
    const DataBuild::MenuModel frame = Model("small_window\\window");
    const PixelRgb inside = PixelAt(picture, static_cast<int>(frame.x0) + 40, static_cast<int>(frame.y1) - 60);
    EXPECT_GT(inside.r, 30);
    EXPECT_LT(inside.r, 90);
    EXPECT_LT(inside.g, 70);
    EXPECT_LT(inside.b, inside.r - 15) << "walnut, warm";
    const PixelRgb outside = PixelAt(picture, static_cast<int>(frame.x0) - 30, static_cast<int>(frame.y0) + 100);
    EXPECT_FALSE(outside.r > 30 && outside.r < 90 && outside.g < 70 && outside.b < outside.r - 15);

    // The button's green face in the middle of its model.
    const DataBuild::MenuModel face = Model("controls\\button_small");
    const PixelRgb green =
        PixelAt(picture, static_cast<int>((face.x0 + face.x1) / 2), static_cast<int>((face.y0 + face.y1) / 2));
    EXPECT_GT(green.g, green.r + 20);
    EXPECT_GT(green.g, green.b + 30);

    // The title, white, in the message's rectangle and nowhere below it.
    const DataBuild::MenuModel line = Model("background\\text_area");
    const auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const PixelRgb c = PixelAt(picture, x, y);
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

// The frame's parchment is a rounded box inside its quad: beside its rounded
// corners the background shows, with no line of another look of the sheet
// (a filtered sample on a cell's edge mixes in the next cell). The quad's
// outermost pixels next to each corner, on its left and right edges and
// along its top and bottom, are compared with the background two pixels
// further out.
TEST_F(MenuWindowPictureTest, NoLineShowsOutsideTheFramesRoundedCorners) {
    Start();
    LoadGameData();
    Quillmoor::GUIMenuWindow window(engine.get(), sounds.get(), data.get(), manager.get(), 2,
                                    background->GetMenuFrame());
    ASSERT_NO_FATAL_FAILURE(OpenOverTheBackground(window));
    const Brassmoth::Image& picture = Capture();
    const DataBuild::MenuModel frame = Model("small_window\\window");
    const int x0 = static_cast<int>(frame.x0), y0 = static_cast<int>(frame.y0);
    const int x1 = static_cast<int>(frame.x1) - 1, y1 = static_cast<int>(frame.y1) - 1;
    auto differs = [&](int x, int y, int outX, int outY) {
        const PixelRgb a = PixelAt(picture, x, y), b = PixelAt(picture, outX, outY);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    };
    // Within 10 pixels of a corner the rounded box keeps well off the edges.
    int lined = 0, compared = 0;
    for (int d = 2; d < 10; ++d) {
        lined += differs(x0, y0 + d, x0 - 2, y0 + d) + differs(x0, y1 - d, x0 - 2, y1 - d);
        lined += differs(x1, y0 + d, x1 + 2, y0 + d) + differs(x1, y1 - d, x1 + 2, y1 - d);
        lined += differs(x0 + d, y0, x0 + d, y0 - 2) + differs(x1 - d, y0, x1 - d, y0 - 2);
        lined += differs(x0 + d, y1, x0 + d, y1 + 2) + differs(x1 - d, y1, x1 - d, y1 + 2);
        compared += 8;
    }
    EXPECT_LE(lined, 2) << lined << " of " << compared << " pixels beside the corners differ from the background";
}

// How far a look on the screen is from two of its model's looks on the
// sheet of looks, over the pixels that tell the two apart (where their cells
// differ clearly) inside the cells' opaque part: the mean difference per
// channel. Each sheet pixel is compared with the screen pixel it falls on
// when the cell is stretched over the model's rectangle, or with the nearest
// in colour of that pixel's eight neighbours, as the stretch moves edges by
// up to a pixel (and filtering blurs them).
struct SheetPictures {
    Brassmoth::Image colour, alpha;
};

std::pair<double, double> LookDistances(const Brassmoth::Image& screen, const DataBuild::MenuModel& model,
                                        const SheetPictures& sheet, std::uint32_t first, std::uint32_t second) {
    const int size = static_cast<int>(sheet.colour.GetWidth());
    const auto sheetAt = [&](const Brassmoth::Image& image, int x, int y) {
        // The sheet's rows run bottom first, its cells are measured from the
        // top; its pixels are red, green, blue.
        return image.GetData() + (static_cast<std::size_t>(size - 1 - y) * size + x) * image.GetBytesPerPixel();
    };
    const DataBuild::SheetRect cells[2] = {DataBuild::MenuModelLook(model.name, first),
                                           DataBuild::MenuModelLook(model.name, second)};
    const int width = static_cast<int>(cells[0].x1 - cells[0].x0), height = static_cast<int>(cells[0].y1 - cells[0].y0);
    // The quad shows the cell from the centres of its edge texels (the data
    // builder keeps filtering inside the cell).
    const double scaleX = (model.x1 - model.x0) / (width - 1), scaleY = (model.y1 - model.y0) / (height - 1);
    const auto sheetPixel = [&](int look, int x, int y) {
        return sheetAt(sheet.colour, static_cast<int>(cells[look].x0) + x, static_cast<int>(cells[look].y0) + y);
    };
    const auto opaque = [&](int x, int y) {
        for (const DataBuild::SheetRect& cell : cells)
            if (sheetAt(sheet.alpha, static_cast<int>(cell.x0) + x, static_cast<int>(cell.y0) + y)[0] < 250)
                return false;
        return true;
    };
    const auto telling = [&](int x, int y) {
        const std::uint8_t* a = sheetPixel(0, x, y);
        const std::uint8_t* b = sheetPixel(1, x, y);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    };
    double distances[2] = {0, 0};
    int count = 0;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            if (!opaque(x, y) || !telling(x, y)) continue;
            const int sx = static_cast<int>(model.x0 + x * scaleX);
            const int sy = static_cast<int>(model.y1 - y * scaleY);
            for (int look = 0; look < 2; ++look) {
                const std::uint8_t* p = sheetPixel(look, x, y);
                double nearest = 1e9;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const PixelRgb c = PixelAt(screen, sx + dx, sy + dy);
                        nearest = std::min(
                            nearest, (std::abs(c.r - p[0]) + std::abs(c.g - p[1]) + std::abs(c.b - p[2])) / 3.0);
                    }
                distances[look] += nearest;
            }
            ++count;
        }
    EXPECT_GT(count, 20) << model.name << ": looks " << first << " and " << second;
    if (count == 0) return {1e9, 1e9};
    return {distances[0] / count, distances[1] / count};
}

// Each look of a push button and of the check box in a menu window over the
// running background, brought about as a player does, through the pointer
// and the mouse button of the window layer (and the disabled looks as the
// screens set them): every look lies over its model's rectangle as its own
// cell of the sheet of looks has it, nearer that cell than any other look's.
TEST_F(MenuWindowPictureTest, EachLookOfAButtonAndOfTheCheckBoxIsDrawnAsTheSheetHasIt) {
    Start();
    LoadGameData();
    Quillmoor::GUIMenuWindow window(engine.get(), sounds.get(), data.get(), manager.get(), 2,
                                    background->GetMenuFrame());
    const Quillmoor::MenuModels& menus = data->GetMenuModels();
    Quillmoor::GUIControl buttonControl(engine.get(), data.get(), Quillmoor::GUIControlKind::Button,
                                        menus.smallWindow.buttons[0], menus.controls.buttonSmall.button,
                                        menus.controls.buttonSmall.selectionArea,
                                        menus.controls.buttonSmall.textArea, window.GetFrameWindow());
    Quillmoor::GUIControl boxControl(engine.get(), data.get(), Quillmoor::GUIControlKind::CheckBox,
                                     menus.options.fullscreenCheckBox, menus.controls.checkBox,
                                     menus.controls.checkBox, nullptr, window.GetFrameWindow());
    window.AddControl(&buttonControl);
    window.AddControl(&boxControl);
    const std::function<void()> screens = [&] { Screens(window); };
    ASSERT_NO_FATAL_FAILURE(OpenOverTheBackground(window));
    Brassmoth::GUIButton* button = buttonControl.GetButton();
    Brassmoth::GUICheckBox* box = boxControl.GetCheckBox();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(box, nullptr);

    SheetPictures sheet;
    const std::vector<std::string> sheetFiles = DataBuild::MenuModelTextures();
    ASSERT_TRUE(sheet.colour.Load(engine->GetMessageManager(), engine->GetFileManager(), sheetFiles[0]));
    ASSERT_TRUE(sheet.alpha.Load(engine->GetMessageManager(), engine->GetFileManager(), sheetFiles[1]));
    ASSERT_EQ(sheet.colour.GetWidth(), 512u);
    ASSERT_EQ(sheet.alpha.GetWidth(), 512u);

    const DataBuild::MenuModel buttonModel = Model("controls\\button_small");
    const DataBuild::MenuModel boxModel = Model("controls\\check_box");
    const auto centre = [](const DataBuild::MenuModel& model) {
        return std::make_pair((model.x0 + model.x1) / 2, (model.y0 + model.y1) / 2);
    };
    const auto [buttonX, buttonY] = centre(buttonModel);
    const auto [boxX, boxY] = centre(boxModel);

    // The look a model shows must be its own cell's, and no other: where
    // its cell and another look's differ, the screen has its own.
    const auto expectLook = [&](const Brassmoth::Image& picture, const DataBuild::MenuModel& model,
                                std::uint32_t looks, std::uint32_t expected, const std::string& step) {
        for (std::uint32_t look = 0; look < looks; ++look) {
            if (look == expected) continue;
            const auto [own, other] = LookDistances(picture, model, sheet, expected, look);
            // Mean difference per channel: the screen's filtering softens
            // the sheet's sharp edges (its colour kept at full resolution).
            EXPECT_LT(own, 8.5) << model.name << " " << step << ": look " << expected << " against " << look;
            EXPECT_GT(other, own + 6.0) << model.name << " " << step << ": look " << look << " at " << other
                                         << " against look " << expected << " at " << own;
        }
    };

    // The pictures side by side for the shot: the two controls' corner of the window.
    const int cropX = 120, cropY = 110, cropW = 230, cropH = 125, columns = 5;
    std::vector<const char*> stepNames;
    std::vector<std::vector<std::uint8_t>> crops;
    const auto step = [&](const char* name, const std::function<bool()>& reached, std::uint32_t buttonLook,
                          std::uint32_t boxLook) {
        ASSERT_TRUE(FramesUntil(reached, 30, screens)) << name;
        for (int i = 0; i < 2; ++i) Frame(screens);
        ASSERT_TRUE(reached()) << name;
        const Brassmoth::Image& picture = Capture();
        expectLook(picture, buttonModel, 4, buttonLook, name);
        expectLook(picture, boxModel, 8, boxLook, name);
        std::vector<std::uint8_t> crop;
        for (int y = 0; y < cropH; ++y)
            for (int x = 0; x < cropW; ++x) {
                const PixelRgb c = PixelAt(picture, cropX + x, cropY + y);
                crop.insert(crop.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                         static_cast<std::uint8_t>(c.r)});
            }
        crops.push_back(std::move(crop));
        stepNames.push_back(name);
    };
    using State = std::uint32_t;
    const auto states = [&](State buttonState, State boxState, bool checked) {
        return [=] { return button->state == buttonState && box->state == boxState && box->checked == checked; };
    };
    namespace S = Brassmoth::GUIButtonState;

    MoveCursor(600, 400);
    ASSERT_NO_FATAL_FAILURE(step("pointer away", states(S::Normal, S::Normal, false), 0, 0));
    MoveCursor(buttonX, buttonY);
    ASSERT_NO_FATAL_FAILURE(step("button hovered", states(S::Hovered, S::Normal, false), 1, 0));
    PushLeftButton(true);
    ASSERT_NO_FATAL_FAILURE(step("button pressed", states(S::Pressed, S::Normal, false), 2, 0));
    PushLeftButton(false);
    MoveCursor(boxX, boxY);
    ASSERT_NO_FATAL_FAILURE(step("box hovered", states(S::Normal, S::Hovered, false), 0, 1));
    PushLeftButton(true);
    ASSERT_NO_FATAL_FAILURE(step("box pressed", states(S::Normal, S::Pressed, false), 0, 2));
    PushLeftButton(false);
    ASSERT_NO_FATAL_FAILURE(step("box checked, hovered", states(S::Normal, S::Hovered, true), 0, 4));
    PushLeftButton(true);
    ASSERT_NO_FATAL_FAILURE(step("box checked, pressed", states(S::Normal, S::Pressed, true), 0, 5));
    // Let go away from the box: no click, it stays checked.
    MoveCursor(600, 400);
    PushLeftButton(false);
    ASSERT_NO_FATAL_FAILURE(step("box checked", states(S::Normal, S::Normal, true), 0, 3));
    button->SetEnabled(false);
    box->SetEnabled(false);
    ASSERT_NO_FATAL_FAILURE(step("both disabled", states(S::Disabled, S::Disabled, true), 3, 7));
    box->checked = false;
    ASSERT_NO_FATAL_FAILURE(step("box unchecked, disabled", states(S::Disabled, S::Disabled, false), 3, 6));

    const int rows = (static_cast<int>(crops.size()) + columns - 1) / columns;
    std::vector<std::uint8_t> sheetShot(static_cast<std::size_t>(columns * cropW) * rows * cropH * 3, 0);
    for (std::size_t i = 0; i < crops.size(); ++i) {
        // Rows bottom first: the first steps on the top row.
        const int left = static_cast<int>(i % columns) * cropW;
        const int bottom = (rows - 1 - static_cast<int>(i / columns)) * cropH;
        for (int y = 0; y < cropH; ++y)
            std::copy_n(crops[i].begin() + static_cast<std::ptrdiff_t>(y) * cropW * 3, cropW * 3,
                        sheetShot.begin() + (static_cast<std::ptrdiff_t>(bottom + y) * columns * cropW + left) * 3);
    }
    const std::string folder = TestSupport::ShotFolder();
    if (!folder.empty()) {
        EXPECT_TRUE(TestSupport::WritePng(folder + "/button-looks.png", sheetShot.data(), columns * cropW,
                                          rows * cropH, 3));
    }
}

}  // namespace
