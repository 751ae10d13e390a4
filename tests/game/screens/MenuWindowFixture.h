#pragma once

// A menu screen driven as a player drives it, over the menu screens' world
// with the background run to its first turn: frames with the screen updated
// and its results kept (and the lines a watched window queued in the frame),
// waits until the window has opened, clicks on a control's button or check
// box through the window layer, and draws the last frame again, with or
// without a window, to read it back. The suite's fixture says whether its
// tests draw on GL, and may give the window another size than the menus'
// 800 x 600 or fill the screen with it.

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/RenderSystem.h"
#include "game/screens/GUIControl.h"
#include "tests/game/screens/CoveredPixels.h"
#include "tests/game/screens/MenuScreenFixture.h"
#include "tests/game/screens/ShotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ScreenTest {

// The window's size in pixels, and whether it fills the screen.
struct WindowMode {
    std::uint32_t width = 800, height = 600;
    bool fullscreen = false;
};

// "640x480": the mode's name in test names and picture files.
inline std::string SizeName(const WindowMode& mode) {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height);
}
// The same as the name of a test over window modes.
inline std::string ParamSizeName(const ::testing::TestParamInfo<WindowMode>& info) {
    return SizeName(info.param);
}

// The window sizes a player meets, for table tests of pictures: the options'
// 4:3 modes and the 5:4 full screen of a first start.
inline const WindowMode PlayerWindowModes[] = {{800, 600, false}, {1024, 768, false}, {1280, 1024, true}};

class MenuWindowFixture : public MenuScreenFixture {
protected:
    explicit MenuWindowFixture(Drawing drawing, const WindowMode& mode = WindowMode()) : MenuScreenFixture(drawing) {
        settings.videoMode = std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x32";
        if (mode.fullscreen) {
            settings.fullscreen = true;
            settings.fullscreenOverridesConfig = true;
        }
        StartWorld(true);
    }

    // One line a window queued for the frame, as the window will print it.
    struct PrintedLine {
        std::string key;  // empty for a line given as text
        std::int32_t index = -1;
        std::u16string text;
        std::uint32_t alignment = 0;
        std::uint32_t font = 0;
        Brassmoth::Vector2 position;
        float alpha = 0.0f;
    };

    static std::vector<PrintedLine> Queued(const Brassmoth::GUIWindow* window) {
        std::vector<PrintedLine> lines;
        for (std::uint32_t i = 0; i < window->GetTextCount(); ++i) {
            const Brassmoth::GUITextRecord& record = *window->GetTextRecords()[i];
            lines.push_back({record.byKey ? record.key : std::string(), record.index, record.text, record.alignment,
                             record.fontId, record.position, record.color.w});
        }
        return lines;
    }

    // Frames with the screen updated and its results kept.
    template <typename Screen>
    std::function<void()> Updating(Screen& screen) {
        return [this, &screen] {
            if (others)
                others();
            screen.Update();
            if (afterScreens)
                afterScreens();
            results.push_back(screen.GetResult());
            if (watched != nullptr)
                printed = Queued(watched);
        };
    }

    // Frames until the window is open and no control moves any more.
    template <typename Screen>
    void WaitOpen(Screen& screen) {
        ASSERT_TRUE(RunUntil(Updating(screen),
                             [&] { return screen.GetColor().w > 1.0f - 0.0001f && !screen.AnyControlBusy(); }, 600))
            << "the window opens";
    }

    // A click on a control's button; the results of the click's frames.
    template <typename Screen>
    std::vector<std::uint32_t> ClickOn(Screen& screen, const Quillmoor::GUIControl* control) {
        results.clear();
        MoveCursorOver(control->GetButton() != nullptr ? static_cast<const Brassmoth::GUIWindow*>(control->GetButton())
                                                       : control->GetCheckBox());
        Frame(Updating(screen));
        Click(Updating(screen));
        return results;
    }

    // Once the background has printed the title: the presented frame, saved
    // for a person to look at when MOSSGARDEN_SHOT_DIR is set.
    template <typename Screen>
    void Shoot(Screen& screen, const std::string& name) {
        RunUntil(Updating(screen), [&] { return background->IsMessageDone(); }, 300);
        SaveShot(name + ".png");
    }

    // Pixels per GUI unit across and up, on the window drawn into.
    float PixelsPerUnitX() const {
        return static_cast<float>(engine->GetRenderSystem()->GetRenderTargetWidth()) / gui->GetScreenWidth();
    }
    float PixelsPerUnitY() const {
        return static_cast<float>(engine->GetRenderSystem()->GetRenderTargetHeight()) / gui->GetScreenHeight();
    }

    // The last frame drawn again without time passing, saved for a person to
    // look at under the shot's name when shots are saved.
    template <typename Screen>
    Picture Redraw(Screen& screen, const std::string& shot = "") {
        Frame(Updating(screen), 0.0);
        const Brassmoth::Image& image = Capture();
        if (!shot.empty())
            WriteShot(image, shot);
        return PictureOf(image);
    }
    // A window's model where it is drawn on this window's pixels, one pixel
    // inside its edges (BoxOf at the window's pixels per GUI unit).
    Box PixelBox(const std::string& name, const Brassmoth::GUIWindow* window) const {
        return BoxOf(name, window, PixelsPerUnitX(), PixelsPerUnitY());
    }
    static void SetShown(Brassmoth::GUIWindow* window, bool shown) {
        if (shown)
            window->AddFlags(Brassmoth::GUIWindowFlag::Shown);
        else
            window->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    }
    // Draws the frame again with the window hidden, then puts its flag back
    // as it was (it may already be hidden).
    template <typename Screen>
    Picture RedrawWithout(Screen& screen, Brassmoth::GUIWindow* window) {
        const bool shown = (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
        SetShown(window, false);
        Picture picture = Redraw(screen);
        SetShown(window, shown);
        return picture;
    }

    bool Answered(std::uint32_t code) const { return std::count(results.begin(), results.end(), code) > 0; }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(std::count(results.begin(), results.end(), code));
    }

    std::vector<std::uint32_t> results;
    // The window whose lines each frame keeps in printed.
    const Brassmoth::GUIWindow* watched = nullptr;
    std::vector<PrintedLine> printed;
    // Screens the game goes on updating meanwhile, and what it does once its
    // screens have updated.
    std::function<void()> others;
    std::function<void()> afterScreens;
};

}  // namespace ScreenTest
