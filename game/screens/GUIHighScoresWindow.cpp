/*
 * Runs the high-score screen over a menu frame. The constructor makes the button and three bare
 * column windows, and Show and Hide pass to the table base before opening or rolling up the frame.
 * Each frame while the frame is visible, Update turns a button click into the screen result and
 * prints every row again, so the list always follows the table's current entries, with the entry
 * matching the base's highlighted pointer in the highlight font.
 */
#include "game/screens/GUIHighScoresWindow.h"

#include "engine/StringUtils.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GameScreenParts.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;

GUIHighScoresWindow::GUIHighScoresWindow(Brassmoth::Engine* engine, ProfileManager* profileManager,
                                         GameFramework::GameSoundPlayer* soundPlayer,
                                         GameFramework::HighScoresTable* table, GameData* resources,
                                         GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIHighScoresWindowBase(table),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      profileManager(profileManager) {
    const MenuModels& models = resources->GetMenuModels();
    buttonControl = AddMenuButton(engine, resources, models.bigWindow.buttons[0], *this);
    // The columns have no look of their own: each is the place its texts
    // align to, on the screen's window so that they show with it.
    for (std::uint32_t i = 0; i < ColumnCount; ++i)
        columns[i] = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(ColumnX[i], 0),
                                                Vector2(0, 0), nullptr, frameWindow);
    SetTitleByKey("HIGH_SCORES_TITLE");
}

GUIHighScoresWindow::~GUIHighScoresWindow() {
    for (Brassmoth::GUIWindow* column : columns)
        gui->DestroyWindow(column);
    // The columns go back through the GUI manager, while the button control is owned here and
    // deleted directly.
    delete buttonControl;
}

void GUIHighScoresWindow::Show(std::uint32_t from, const GameFramework::HighScoreEntry* entry) {
    GUIHighScoresWindowBase::Show(from, entry);
    SetOpen(true);
}

void GUIHighScoresWindow::Hide() {
    GUIHighScoresWindowBase::Hide();
    SetOpen(false);
}

void GUIHighScoresWindow::Update() {
    GUIHighScoresWindowBase::Update();
    GUIMenuWindow::Update();
    // Both bases are updated first; a rolled-up frame then gives no result and prints nothing.
    if (!frameWindow->IsVisible())
        return;

    if (IsClicked(buttonControl)) {
        auto* profile = static_cast<Profile*>(profileManager->GetCurrentProfile());
        // The relax offer is cleared and saved before answering, so it appears only once per
        // profile, and only after a game over while relax mode is still off.
        if (origin == GameFramework::HighScoresAfterGameOver && profile != nullptr && profile->relaxOfferPending != 0 &&
            profile->relaxMode == 0) {
            profile->relaxOfferPending = 0;
            profile->Save();
            result = ScreenResultGameRelax;
        } else {
            result = GameFramework::ScreenResultMainMenu;
        }
    }

    const std::uint32_t count = table->GetEntryCount(TableKey);
    // On an empty table only the note is printed; the row loop below does nothing.
    if (count == 0)
        frame->GetContentWindow()->PrintTextByKey(1, 2, Vector2(0, NoRecordsHeight), color,
                                                  "HIGH_SCORES_NO_RECORDS");
    for (std::uint32_t i = 0; i < count; ++i) {
        const GameFramework::HighScoreEntry* entry = table->GetEntry(TableKey, i);
        // This compares pointers, so only the very entry object the base holds as highlighted is
        // highlighted, not another row with the same name and score.
        const std::uint32_t font = entry == highlighted ? HighlightFont : RowFont;
        // Rows go down the screen from 358 in steps of 21: row 0 at 358, row 2 at 316.
        const Vector2 row(0, FirstRowHeight - RowStep * float(i));
        // Places count from 1, so the entry at index 2 prints "3.".
        columns[Place]->PrintText(ColumnAlignment[Place], font, row, color, Brassmoth::UnsignedToTextW(i + 1) + u".");
        columns[Name]->PrintText(ColumnAlignment[Name], font, row, color, entry->name);
        columns[Score]->PrintText(ColumnAlignment[Score], font, row, color,
                                  Brassmoth::UnsignedToTextW(entry->score));
    }
    PrintButtonLabel(buttonControl, color, origin == GameFramework::HighScoresFromMainMenu ? "BACK" : "OK");
}

}  // namespace Quillmoor
