#pragma once

// The menu screens' world: the menu background's fixture (engine, fonts,
// texts, sounds, level list, profile list, background and manager over the
// built data), with the data mirrored into the test's own folder file by
// file so that a test may put a file of its own in place of one, every text
// table of the game loaded, a profile made by the test and current, and
// helpers that click through the window layer. Each suite's fixture says
// how its tests draw: on GL, where they read their pictures back, or
// through the recording backend, whose pictures Capture refuses.

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUITextManager.h"
#include "framework/ProfileBase.h"
#include "game/Profile.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/game/screens/ShotFile.h"
#include "tests/support/PictureFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ScreenTest {

class MenuScreenFixture : public MenuTest::BackgroundFixture {
protected:
    // How a suite's tests draw.
    enum class Drawing {
        GL,         // they read their pictures back
        Recording,  // they read no picture back
    };

    // A recording suite draws on GL too while shots are saved for a person
    // to look at (MOSSGARDEN_SHOT_DIR).
    explicit MenuScreenFixture(Drawing drawing) {
        MirrorGameData();
        settings.rootDirectory = dir.Path();
        if (drawing == Drawing::Recording && TestSupport::ShotFolder().empty())
            DrawThroughRecording();
    }

    void MirrorGameData() {
        namespace fs = std::filesystem;
        const fs::path from = MenuTest::GameRoot;
        for (const char* top : {"data", "ui"}) {
            if (!fs::exists(from / top))
                continue;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from / top)) {
                const fs::path target = fs::path(dir.Path()) / fs::relative(entry.path(), from);
                if (entry.is_directory())
                    fs::create_directories(target);
                else
                    fs::create_symlink(entry.path(), target);
            }
        }
    }

    // The presented frame saved for a person to look at, when shots are
    // saved (MOSSGARDEN_SHOT_DIR); else nothing is read back.
    void SaveShot(const std::string& fileName) {
        if (!TestSupport::ShotFolder().empty())
            WriteShot(Capture(), fileName);
    }

    // Puts the bytes in place of the mirrored file (slashes as separators).
    void Replace(const std::string& relative, const std::string& bytes) {
        std::filesystem::remove(dir.File(relative));
        dir.Write(relative, bytes);
    }

    // The services, every text table, a current profile and the resource
    // set; with firstTurn the background runs to the first turn (the menus
    // may open), else it is made but not started. The screens' tests look
    // at nothing of the opening: its frames are 0.1 s long, the most the
    // engine's timers take in one frame.
    void StartWorld(bool firstTurn = false) {
        Start();
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("ui/texts/en")))
            gui->GetTextManager()->LoadFile("ui\\texts\\en\\" + entry.path().filename().string());
        profile = static_cast<Quillmoor::Profile*>(profiles->AddProfile(u"Wren"));
        profiles->SetCurrentProfile(profile, true);
        if (firstTurn) {
            RunToFirstTurn(5 * FrameSeconds);
        } else {
            LoadGameData();
            background->SetResources(data.get());
        }
        resources = data.get();
        soundPlayer = sounds.get();
        menuManager = manager.get();
    }

    Brassmoth::GUIWindow* MenuParent() const { return background->GetMenuFrame(); }

    // The centre of a window's hit area, in GUI coordinates.
    static Brassmoth::Vector2 CentreOf(const Brassmoth::GUIWindow* window) {
        const Brassmoth::Vector2 origin = window->GetAbsolutePosition();
        const Brassmoth::Vector2 corner = window->hasHitRect ? Brassmoth::Vector2(origin.x + window->hitRectOffset.x,
                                                                                  origin.y + window->hitRectOffset.y)
                                                             : origin;
        const Brassmoth::Vector2 size = window->hasHitRect ? window->hitRectSize : window->size;
        return Brassmoth::Vector2(corner.x + size.x / 2, corner.y + size.y / 2);
    }
    void MoveCursorOver(const Brassmoth::GUIWindow* window) {
        const Brassmoth::Vector2 centre = CentreOf(window);
        MoveCursor(centre.x, centre.y);
    }
    // The left button goes down or up, as a window-system event.
    void SetButton(bool down) { PushLeftButton(down); }

    // A press and a release, one frame each, with update as the screens' part.
    void Click(const std::function<void()>& update) {
        SetButton(true);
        Frame(update);
        SetButton(false);
        Frame(update);
    }

    // Frames until done() holds, at most limit of them; false when it never held.
    bool RunUntil(const std::function<void()>& update, const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame(update);
            if (done())
                return true;
        }
        return false;
    }

    // The pixel of the last presented frame at a GUI position.
    Rgb PixelAt(float x, float y) {
        const Brassmoth::Image& image = Capture();
        const std::uint8_t* p =
            image.GetData() + (std::size_t(y) * image.GetWidth() + std::size_t(x)) * image.GetBytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    }

    Quillmoor::Profile* profile = nullptr;
    Quillmoor::GameData* resources = nullptr;
    GameFramework::GameSoundPlayer* soundPlayer = nullptr;
    Quillmoor::GUIMenuWindowManager* menuManager = nullptr;
};

}  // namespace ScreenTest
