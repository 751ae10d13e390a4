#pragma once

// The small dialogs around player profiles, each a menu window of the small
// style over its framework screen base:
// - GUIWelcomeWindow (the first run: no profile yet), GUINewProfileWindow and
//   GUIRenameProfileWindow: a name box with OK and a cancel button. OK is
//   enabled only while the name, trimmed at both ends, is not blank; OK or
//   ENTER (only while OK is enabled) confirms with the trimmed name, and the
//   confirmation wins over the cancel button clicked in the same frame.
//   Welcome: the name becomes the current profile, 3; EXIT asks to quit, 4.
//   New profile: 5, or 9 when the name is taken (in any letter case); its
//   cancel button reads "EXIT" and asks to quit (4) while there is no
//   profile, else "CANCEL" back to the profile list (5). Rename: 5, or 9
//   when another profile has the name; CANCEL 5.
// - GUIDeleteProfileWindow: three lines naming the profile in double quotes;
//   YES deletes it and answers 5, or 6 when it was the last; NO answers 5.
// - GUIProfileNameConflictWindow: OK or ENTER answers 6 when the notice came
//   from the new-profile screen, else 7 (back to renaming).
// Shown again after the name conflict, the new-profile and rename screens
// keep the name typed before.
//
// The controls are owned. Main thread only.

#include "framework/screens/GUIProfileNameConflictWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "game/screens/GUIMenuWindow.h"

#include <cstdint>
#include <string>

namespace Brassmoth {
class GUIButton;
class GUIEditBox;
}  // namespace Brassmoth

namespace Quillmoor {

class ProfileManager;

// The name box, OK and the cancel button the three name-entry screens share,
// on the small window's edit and button models.
class NameEntryControls {
public:
    static constexpr std::uint32_t FrameStyle = 2;
    // The label above the box, centred.
    static constexpr float LabelHeight = 157.0f;

    NameEntryControls(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window);
    ~NameEntryControls();
    NameEntryControls(const NameEntryControls&) = delete;
    NameEntryControls& operator=(const NameEntryControls&) = delete;

    // The box's text trimmed at both ends.
    std::u16string GetName() const;
    void SetText(const std::u16string& text);
    // Enables OK exactly when the name is not blank.
    void UpdateOk();
    // OK was clicked, or ENTER was pressed while OK is enabled.
    bool IsConfirmed() const;
    bool IsCancelClicked() const;
    // "ENTER_YOUR_NAME" and the two button labels, in the menu colour.
    void PrintTexts(const char* cancelKey);

    GUIControl* GetEditControl() const { return editControl; }
    GUIControl* GetOkControl() const { return okControl; }
    GUIControl* GetCancelControl() const { return cancelControl; }
    Brassmoth::GUIEditBox* GetEditBox() const;

private:
    GUIMenuWindow& window;
    Brassmoth::Controls* input;
    GUIControl* editControl;
    GUIControl* okControl;
    GUIControl* cancelControl;
};

class GUIWelcomeWindow : public GameFramework::GUIWelcomeWindowBase, public GUIMenuWindow {
public:
    GUIWelcomeWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                     ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                     Brassmoth::GUIWindow* parent);

    void Show() override;
    void Hide() override;
    void Update() override;

    const NameEntryControls& GetEntry() const { return entry; }

private:
    NameEntryControls entry;
};

class GUINewProfileWindow : public GameFramework::GUINewProfileWindowBase, public GUIMenuWindow {
public:
    GUINewProfileWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                        ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                        Brassmoth::GUIWindow* parent);

    // Origin 1 clears the box; 0 keeps what was typed.
    void Show(std::uint32_t origin) override;
    void Hide() override;
    void Update() override;

    const NameEntryControls& GetEntry() const { return entry; }
    // No profile existed when the screen was shown: cancel reads "EXIT".
    bool IsWithoutProfile() const { return withoutProfile; }

private:
    NameEntryControls entry;
    bool withoutProfile = false;
};

class GUIRenameProfileWindow : public GameFramework::GUIRenameProfileWindowBase, public GUIMenuWindow {
public:
    GUIRenameProfileWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                           GameData* resources, ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                           Brassmoth::GUIWindow* parent);

    // With keep, the box gets the name; else it keeps what was typed.
    void Show(bool keep, const std::u16string& name) override;
    void Hide() override;
    void Update() override;

    const NameEntryControls& GetEntry() const { return entry; }

private:
    NameEntryControls entry;
};

class GUIDeleteProfileWindow : public GameFramework::GUIDeleteProfileWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 2;

    GUIDeleteProfileWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                           GameData* resources, ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                           Brassmoth::GUIWindow* parent);
    ~GUIDeleteProfileWindow() override;

    void Show(const std::u16string& profileName) override;
    void Hide() override;
    void Update() override;

    // Line index of "DELETE_PROFILE_TEXT_" with the quoted name put in.
    std::u16string GetLine(std::int32_t index) const;
    GUIControl* GetYesControl() const { return yesControl; }
    GUIControl* GetNoControl() const { return noControl; }

private:
    GUIControl* yesControl;
    GUIControl* noControl;
};

class GUIProfileNameConflictWindow : public GameFramework::GUIProfileNameConflictWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 2;

    GUIProfileNameConflictWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                 GameData* resources, GUIMenuWindowManager* menuManager,
                                 Brassmoth::GUIWindow* parent);
    ~GUIProfileNameConflictWindow() override;

    void Show(std::uint32_t from) override;
    void Hide() override;
    void Update() override;

    GUIControl* GetOkControl() const { return okControl; }

private:
    GUIControl* okControl;
};

}  // namespace Quillmoor
