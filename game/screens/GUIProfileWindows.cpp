/*
 * Implements the profile dialogs on the small frame style. NameEntryControls bundles the edit box,
 * OK and cancel buttons shared by the welcome, new-profile and rename windows, while the delete
 * and name-conflict windows create their own buttons. Each window pairs its framework base's Show
 * and Hide with SetOpen. Each Update runs the base, then GUIMenuWindow::Update, and only while the
 * frame window is visible reads input, sets result and prints texts in the window colour. When two
 * outcomes fire in one frame, the later assignment to result wins.
 */
#include "game/screens/GUIProfileWindows.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;
using GameFramework::ScreenResult;

namespace {

// Lines and labels into the frame, centred.
constexpr std::uint32_t ProfileLineAlignment = Brassmoth::GUIAlign::CenterX;
// Every dialog line and label uses font 2.
constexpr std::uint32_t ProfileLineFont = 2;

}  // namespace

// --- The name box, OK and cancel -----------------------------------------

NameEntryControls::NameEntryControls(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window)
    : window(window), input(engine->GetControls()) {
    // The edit box uses the small window's edit model as both its animated and content model, with
    // no text area.
    const Brassmoth::Model* edit = resources->GetMenuModels().smallWindow.edit;
    editControl = new GUIControl(engine, resources, GUIControlKind::NameEditBox, edit, edit, nullptr, nullptr,
                                 window.GetFrameWindow());
    // Only the edit box is added here; it then opens and fades with the frame like the other
    // window controls.
    window.AddControl(editControl);
    // Small-window slot 1 holds OK and slot 0 holds cancel, the same slots the delete dialog uses
    // for YES and NO.
    okControl = CreateSmallWindowButton(engine, resources, 1, window);
    cancelControl = CreateSmallWindowButton(engine, resources, 0, window);
}

// Controls are owned here and deleted in reverse order of creation.
NameEntryControls::~NameEntryControls() {
    delete cancelControl;
    delete okControl;
    delete editControl;
}

Brassmoth::GUIEditBox* NameEntryControls::GetEditBox() const { return editControl->GetEditBox(); }

std::u16string NameEntryControls::GetName() const {
    const Brassmoth::GUIEditBox* box = GetEditBox();
    // Trimmed at both ends, so "  Ann " gives "Ann" and a name of only spaces gives an empty
    // string. Without an edit box the name is empty.
    return box != nullptr ? Brassmoth::TrimCopyW(box->GetText()) : std::u16string();
}

void NameEntryControls::SetText(const std::u16string& text) {
    if (Brassmoth::GUIEditBox* box = GetEditBox())
        box->SetText(text);
}

// Called in each visible frame before IsConfirmed, so ENTER is judged against the current name.
// Typing only spaces leaves OK disabled, and then ENTER does nothing.
void NameEntryControls::UpdateOk() {
    if (Brassmoth::GUIButton* ok = okControl->GetButton())
        ok->SetEnabled(!GetName().empty());
}

bool NameEntryControls::IsConfirmed() const {
    const Brassmoth::GUIButton* ok = okControl->GetButton();
    if (ok == nullptr)
        return false;
    // A click reported by the button counts on its own; ENTER counts only while OK is enabled.
    // Without an OK button nothing confirms.
    return ok->clicked || (input->IsKeyPressed("ENTER") && ok->IsEnabled());
}

bool NameEntryControls::IsCancelClicked() const { return IsClicked(cancelControl); }

// The prompt is drawn into the frame window at LabelHeight. cancelKey lets each caller label the
// cancel button "EXIT" or "CANCEL".
void NameEntryControls::PrintTexts(const char* cancelKey) {
    window.GetFrameWindow()->PrintTextByKey(ProfileLineAlignment, ProfileLineFont, Vector2(0, LabelHeight),
                                            window.GetColor(), "ENTER_YOUR_NAME");
    PrintButtonLabel(okControl, window.GetColor(), "OK");
    PrintButtonLabel(cancelControl, window.GetColor(), cancelKey);
}

// --- Welcome ----------------------------------------------------------------

GUIWelcomeWindow::GUIWelcomeWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                   GameData* resources, ProfileManager* profileManager,
                                   GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIWelcomeWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, NameEntryControls::FrameStyle, parent),
      entry(engine, resources, *this) {
    SetTitleByKey("WELCOME_TITLE");
}

void GUIWelcomeWindow::Show() {
    GUIWelcomeWindowBase::Show();
    SetOpen(true);
    // Every Show clears the box, so the welcome screen never keeps text typed earlier.
    entry.SetText(std::u16string());
}

void GUIWelcomeWindow::Hide() {
    GUIWelcomeWindowBase::Hide();
    SetOpen(false);
}

void GUIWelcomeWindow::Update() {
    GUIWelcomeWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    entry.UpdateOk();
    // Cancel is written first and confirm second, so if both fire in one frame the profile is
    // created and the screen goes to the main menu.
    if (entry.IsCancelClicked())
        result = GameFramework::ScreenResultAskExit;
    if (entry.IsConfirmed()) {
        CreateProfile(entry.GetName());
        result = GameFramework::ScreenResultMainMenu;
    }
    entry.PrintTexts("EXIT");
}

// --- New profile ------------------------------------------------------------

GUINewProfileWindow::GUINewProfileWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                         GameData* resources, ProfileManager* profileManager,
                                         GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUINewProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, NameEntryControls::FrameStyle, parent),
      entry(engine, resources, *this) {
    SetTitleByKey("NEW_PROFILE_TITLE");
}

void GUINewProfileWindow::Show(std::uint32_t origin) {
    GUINewProfileWindowBase::Show(origin);
    SetOpen(true);
    // Any non-zero origin clears the box; origin 0 keeps the earlier text so it can be edited
    // again.
    if (origin != 0)
        entry.SetText(std::u16string());
    // Read once at Show, so the cancel label and its target stay fixed while the screen is open.
    withoutProfile = profiles->GetProfileCount() == 0;
}

void GUINewProfileWindow::Hide() {
    GUINewProfileWindowBase::Hide();
    SetOpen(false);
}

void GUINewProfileWindow::Update() {
    GUINewProfileWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    entry.UpdateOk();
    if (entry.IsCancelClicked())
        result = withoutProfile ? GameFramework::ScreenResultAskExit : GameFramework::ScreenResultProfiles;
    // A false return from CreateProfile sends the player to the name-conflict notice. Because it
    // is checked after cancel, it overrides a cancel in the same frame.
    if (entry.IsConfirmed())
        result = CreateProfile(entry.GetName()) ? GameFramework::ScreenResultProfiles
                                                : GameFramework::ScreenResultNameConflict;
    entry.PrintTexts(withoutProfile ? "EXIT" : "CANCEL");
}

// --- Rename -----------------------------------------------------------------

GUIRenameProfileWindow::GUIRenameProfileWindow(Brassmoth::Engine* engine,
                                               GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                               ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                                               Brassmoth::GUIWindow* parent)
    : GUIRenameProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, NameEntryControls::FrameStyle, parent),
      entry(engine, resources, *this) {
    SetTitleByKey("RENAME_PROFILE_TITLE");
}

void GUIRenameProfileWindow::Show(bool keep, const std::u16string& name) {
    GUIRenameProfileWindowBase::Show(keep, name);
    SetOpen(true);
    // With keep false the box is left as it was, so a name rejected by the conflict notice can be
    // corrected.
    if (keep)
        entry.SetText(name);
}

void GUIRenameProfileWindow::Hide() {
    GUIRenameProfileWindowBase::Hide();
    SetOpen(false);
}

void GUIRenameProfileWindow::Update() {
    GUIRenameProfileWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    entry.UpdateOk();
    if (entry.IsCancelClicked())
        result = GameFramework::ScreenResultProfiles;
    // Confirm is checked after cancel, so it wins when both happen in one frame.
    if (entry.IsConfirmed())
        result = RenameProfile(entry.GetName()) ? GameFramework::ScreenResultProfiles
                                                : GameFramework::ScreenResultNameConflict;
    entry.PrintTexts("CANCEL");
}

// --- Delete -----------------------------------------------------------------

GUIDeleteProfileWindow::GUIDeleteProfileWindow(Brassmoth::Engine* engine,
                                               GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                               ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                                               Brassmoth::GUIWindow* parent)
    : GUIDeleteProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      yesControl(CreateSmallWindowButton(engine, resources, 1, *this)),
      noControl(CreateSmallWindowButton(engine, resources, 0, *this)) {
    SetTitleByKey("DELETE_PROFILE_TITLE");
}

GUIDeleteProfileWindow::~GUIDeleteProfileWindow() {
    delete noControl;
    delete yesControl;
}

void GUIDeleteProfileWindow::Show(const std::u16string& profileName) {
    GUIDeleteProfileWindowBase::Show(profileName);
    SetOpen(true);
}

void GUIDeleteProfileWindow::Hide() {
    GUIDeleteProfileWindowBase::Hide();
    SetOpen(false);
}

std::u16string GUIDeleteProfileWindow::GetLine(std::int32_t index) const {
    // index picks the numbered text key. Every %PROFILE_NAME%, in any letter case, becomes the
    // name in double quotes, so Ann becomes "Ann".
    std::u16string line = texts->GetText("DELETE_PROFILE_TEXT_", index);
    Brassmoth::ReplaceAllNoCaseW(line, u"%PROFILE_NAME%", u"\"" + name + u"\"");
    return line;
}

void GUIDeleteProfileWindow::Update() {
    GUIDeleteProfileWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // NO is checked before YES, so with both in one frame YES wins and the profile is deleted.
    if (IsClicked(noControl))
        result = GameFramework::ScreenResultProfiles;
    if (IsClicked(yesControl)) {
        DeleteProfile();
        // The count is read after the deletion. Removing the last profile leaves 0, which leads to
        // creating a new one.
        result = profiles->GetProfileCount() > 0 ? GameFramework::ScreenResultProfiles
                                                 : GameFramework::ScreenResultNewProfile;
    }
    // Three lines rebuilt every frame, from y 152 down in steps of 23: 152, 129, 106.
    for (std::int32_t i = 0; i < 3; ++i)
        frameWindow->PrintText(ProfileLineAlignment, ProfileLineFont, Vector2(0, 152.0f - 23.0f * float(i)), color,
                               GetLine(i));
    PrintButtonLabel(yesControl, color, "YES");
    PrintButtonLabel(noControl, color, "NO");
}

// --- Name conflict ----------------------------------------------------------

GUIProfileNameConflictWindow::GUIProfileNameConflictWindow(Brassmoth::Engine* engine,
                                                           GameFramework::GameSoundPlayer* soundPlayer,
                                                           GameData* resources, GUIMenuWindowManager* menuManager,
                                                           Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      okControl(CreateSmallWindowButton(engine, resources, 0, *this)) {
    SetTitleByKey("PROFILE_NAME_CONFLICT_TITLE");
}

GUIProfileNameConflictWindow::~GUIProfileNameConflictWindow() { delete okControl; }

void GUIProfileNameConflictWindow::Show(std::uint32_t from) {
    GUIProfileNameConflictWindowBase::Show(from);
    SetOpen(true);
}

void GUIProfileNameConflictWindow::Hide() {
    GUIProfileNameConflictWindowBase::Hide();
    SetOpen(false);
}

void GUIProfileNameConflictWindow::Update() {
    GUIProfileNameConflictWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // ENTER needs no button state here, so pressing it answers as soon as the notice is visible.
    // Any origin other than the new-profile screen returns to renaming.
    if (IsClicked(okControl) || input->IsKeyPressed("ENTER"))
        result = origin == GameFramework::NameConflictFromNewProfile ? GameFramework::ScreenResultNewProfile
                                                                     : GameFramework::ScreenResultRenameProfile;
    // Two lines at y 134 and 111, 23 apart.
    for (std::int32_t i = 0; i < 2; ++i)
        frameWindow->PrintTextByKey(ProfileLineAlignment, ProfileLineFont, Vector2(0, 134.0f - 23.0f * float(i)), color,
                                    "PROFILE_NAME_CONFLICT_TEXT_", i);
    PrintButtonLabel(okControl, color, "OK");
}

}  // namespace Quillmoor
