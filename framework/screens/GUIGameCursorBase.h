#pragma once

// The game's mouse pointer. Each cursor id has two forms: the window
// system's cursor made from the program's resource, and a cursor drawn by
// the GUI (which can be animated). "ui_custom_cursor" chooses the form: 1
// the drawn one, 0 the system one. A change of the variable is taken over
// only by Update and only while the cursor is shown.
//
// Hidden from construction until the game base shows it. The drawn cursors
// are owned (deleted through the GUI manager at the end); the services are
// not. Main thread only.

#include "platform/Window.h"

#include <cstdint>
#include <map>

namespace Brassmoth {
class Config;
class Controls;
class Engine;
class GUICursor;
class GUIManager;
class MessageManager;
class Window;
}

namespace GameFramework {

struct CursorEntry {
    Platform::CursorHandle systemCursor = Platform::ArrowCursor;
    Brassmoth::GUICursor* drawnCursor = nullptr;
};

class GUIGameCursorBase {
public:
    static constexpr std::uint32_t NoCursor = 0xFFFFFFFFu;

    // Registers "ui_custom_cursor" (saved bool, default 1, changes tracked)
    // and hides the system cursor.
    explicit GUIGameCursorBase(Brassmoth::Engine* engine);
    virtual ~GUIGameCursorBase();
    GUIGameCursorBase(const GUIGameCursorBase&) = delete;
    GUIGameCursorBase& operator=(const GUIGameCursorBase&) = delete;

    // False while hidden. Shown: a change of "ui_custom_cursor" in this frame
    // hides the cursor, takes the new form and shows it again.
    virtual bool Update();
    // The drawn cursor in custom mode once one is selected, else the system cursor.
    virtual void SetVisible(bool visible);
    bool IsVisible() const;

    // The drawn cursor is hidden and kept with the system cursor of the
    // resource; an id already added keeps its first entry.
    void AddCursor(std::uint32_t id, std::uint16_t resourceId, Brassmoth::GUICursor* drawnCursor);
    // Another id becomes current; when it was added, its forms replace the
    // old cursor's on screen. An id never added changes only the current id.
    void SelectCursor(std::uint32_t id);

    std::uint32_t GetCurrentId() const { return currentId; }
    const CursorEntry* GetCurrentEntry() const { return currentEntry; }
    bool IsCustomMode() const { return customMode != 0; }

protected:
    Brassmoth::Engine* engine;
    Brassmoth::MessageManager* log;
    Brassmoth::Window* window;
    Brassmoth::Config* config;
    Brassmoth::GUIManager* gui;
    Brassmoth::Controls* controls;
    std::uint8_t customWanted = 1;
    std::uint8_t customMode = 1;
    std::map<std::uint32_t, CursorEntry> cursors;
    std::uint32_t currentId = NoCursor;
    CursorEntry* currentEntry = nullptr;
};

}  // namespace GameFramework
