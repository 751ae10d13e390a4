#pragma once

// The menu screens' world on a real engine: the data the build writes,
// mirrored into the test's own folder file by file (so a test may put a
// file of its own in place of one), the game resource set loaded from it,
// the level list, a profile made by the test and current, the game's sound
// player, the menu background and the menu window manager with the turn
// given. The cursor is moved and the left button pressed through the window
// layer; GUI positions have their origin bottom-left.

#include "engine/gui/GUIButton.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileBase.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "tests/game/screens/ScreenFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ScreenTest {

class MenuScreenFixture : public ScreenFixture {
protected:
    MenuScreenFixture() { MirrorGameData(); }
    ~MenuScreenFixture() override {
        menuManager.reset();
        background.reset();
        resources.reset();
        profiles.reset();
        levels.reset();
        soundPlayer.reset();
    }

    void MirrorGameData() {
        namespace fs = std::filesystem;
        const fs::path from = MOSSGARDEN_GAME_ROOT;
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

    // Puts the bytes in place of the mirrored file (slashes as separators).
    void Replace(const std::string& relative, const std::string& bytes) {
        std::filesystem::remove(dir.File(relative));
        dir.Write(relative, bytes);
    }

    void StartWorld() {
        Start();
        soundPlayer = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 0.5f, 0.5f);
        levels = std::make_unique<Quillmoor::LevelManager>(engine.get());
        profiles = std::make_unique<Quillmoor::ProfileManager>(engine.get(), soundPlayer.get(), dir.File("user"));
        profile = static_cast<Quillmoor::Profile*>(profiles->AddProfile(u"Wren"));
        profiles->SetCurrentProfile(profile, true);
        resources = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
        resources->Load();
        resources->WaitLoaded();
        background = std::make_unique<Quillmoor::GUIBackgroundWindow>(engine.get(), soundPlayer.get(), levels.get(),
                                                                      profiles.get(), "en");
        background->SetResources(resources.get());
        menuManager = std::make_unique<Quillmoor::GUIMenuWindowManager>(background.get());
        menuManager->turn = 1;
    }

    Brassmoth::GUIWindow* MenuParent() const { return background->GetMenuFrame(); }

    // The cursor to a GUI position, through the window layer.
    void MoveCursor(float x, float y) { engine->GetControls()->SetCursorPosition(Brassmoth::Vector2(x, 599.0f - y)); }
    void MoveCursorOver(const Brassmoth::GUIWindow* window) {
        const Brassmoth::Vector2 corner = window->hasHitRect
                                              ? Brassmoth::Vector2(window->GetAbsolutePosition().x + window->hitRectOffset.x,
                                                                   window->GetAbsolutePosition().y + window->hitRectOffset.y)
                                              : window->GetAbsolutePosition();
        const Brassmoth::Vector2 size = window->hasHitRect ? window->hitRectSize : window->size;
        MoveCursor(corner.x + size.x / 2, corner.y + size.y / 2);
    }
    // The left button goes down or up before the next frame's input.
    void SetButton(bool down) { Platform::FeedMouseButton(0, down); }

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

    std::unique_ptr<GameFramework::GameSoundPlayer> soundPlayer;
    std::unique_ptr<Quillmoor::LevelManager> levels;
    std::unique_ptr<Quillmoor::ProfileManager> profiles;
    Quillmoor::Profile* profile = nullptr;
    std::unique_ptr<Quillmoor::GameData> resources;
    std::unique_ptr<Quillmoor::GUIBackgroundWindow> background;
    std::unique_ptr<Quillmoor::GUIMenuWindowManager> menuManager;
};

}  // namespace ScreenTest
