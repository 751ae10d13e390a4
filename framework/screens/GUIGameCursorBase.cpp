/*
 * Keeps, per cursor id, a system cursor and an optional drawn one, and shows one form at a time as
 * ui_custom_cursor decides. AddCursor fills the map, SelectCursor moves the current entry, and
 * SetVisible and IsVisible act on the drawn cursor in custom mode once an entry is current, else
 * on the system cursor.
 */
#include "framework/screens/GUIGameCursorBase.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Window.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIManager.h"

namespace GameFramework {

GUIGameCursorBase::GUIGameCursorBase(Brassmoth::Engine* engine)
    : engine(engine),
      log(engine->GetMessageManager()),
      window(engine->GetWindow()),
      config(engine->GetConfig()),
      gui(engine->GetGUIManager()),
      controls(engine->GetControls()) {
    config->RegisterVariable("ui_custom_cursor", Brassmoth::ConfigVariableType::Bool, false, true, &customWanted, "1",
                             true);
    customMode = customWanted;
    // No entry is current yet, so this hides the system cursor through the controls.
    SetVisible(false);
}

GUIGameCursorBase::~GUIGameCursorBase() {
    for (auto& [id, entry] : cursors) {
        if (entry.drawnCursor)
            gui->DestroyCursor(entry.drawnCursor);
    }
    config->UnregisterVariable("ui_custom_cursor");
}

bool GUIGameCursorBase::Update() {
    if (!IsVisible())
        return false;
    if (config->IsChanged("ui_custom_cursor")) {
        // Hiding before the switch reaches the form now on screen; showing after it reaches the
        // new form.
        SetVisible(false);
        customMode = customWanted;
        SetVisible(true);
    }
    return true;
}

void GUIGameCursorBase::SetVisible(bool visible) {
    if (customMode && currentEntry) {
        if (currentEntry->drawnCursor)
            currentEntry->drawnCursor->visible = visible;
        return;
    }
    controls->SetCursorVisible(visible);
}

bool GUIGameCursorBase::IsVisible() const {
    if (customMode && currentEntry)
        return currentEntry->drawnCursor && currentEntry->drawnCursor->visible;
    return controls->IsCursorVisible();
}

void GUIGameCursorBase::AddCursor(std::uint32_t id, std::uint16_t resourceId, Brassmoth::GUICursor* drawnCursor) {
    if (drawnCursor)
        drawnCursor->visible = false;
    // The drawn cursor is hidden before this test, also when the id is already present.
    if (cursors.count(id) != 0)
        return;
    CursorEntry entry;
    entry.systemCursor = window->LoadCursor(resourceId);
    entry.drawnCursor = drawnCursor;
    cursors.emplace(id, entry);
}

void GUIGameCursorBase::SelectCursor(std::uint32_t id) {
    if (id == currentId)
        return;
    // Stored before the lookup, so an unknown id also makes a repeated call with it return early.
    currentId = id;
    auto found = cursors.find(id);
    if (found == cursors.end())
        return;
    CursorEntry* next = &found->second;
    // Example: first selection in custom mode while the system cursor shows: SetVisible(false)
    // still hides the system cursor (no entry yet), then SetVisible(true) shows the new drawn
    // cursor.
    if (customMode && IsVisible()) {
        SetVisible(false);
        currentEntry = next;
        SetVisible(true);
    } else {
        currentEntry = next;
    }
    // The system cursor is set in both modes, so a later switch to mode 0 already has the right
    // one.
    window->SetCursor(currentEntry->systemCursor);
}

}  // namespace GameFramework
