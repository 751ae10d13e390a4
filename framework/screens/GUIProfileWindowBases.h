#pragma once

// The screen bases that create, list, rename and delete player profiles. All
// profile changes go through the profile list (ProfileManagerBase), whose
// names compare without regard to case; every change is saved at once by the
// list. The game's screens read the names typed or chosen and call these.
//
// A screen base of the framework keeps the result the screen reports and the
// arguments the flow shows it with; the game's screen class draws and reads
// input and calls Update, Show and Hide of the base from its own. Main thread
// only.

#include "framework/ScreenResult.h"

#include <cstdint>
#include <string>

namespace GameFramework {

class ProfileManagerBase;

// The first screen of a player without profiles.
class GUIWelcomeWindowBase {
public:
    explicit GUIWelcomeWindowBase(ProfileManagerBase* profiles) : profiles(profiles) {}
    virtual ~GUIWelcomeWindowBase() = default;
    GUIWelcomeWindowBase(const GUIWelcomeWindowBase&) = delete;
    GUIWelcomeWindowBase& operator=(const GUIWelcomeWindowBase&) = delete;

    virtual void Update() { result = ScreenResultNone; }
    virtual void Show() {}
    virtual void Hide() {}

    // Adds the profile (an existing one of that name is taken as it is),
    // makes it current and saves the list.
    void CreateProfile(const std::u16string& name);

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }

protected:
    ProfileManagerBase* profiles;
    ScreenResult result = ScreenResultNone;
};

// The profile list; the game's screen writes the selected name, which the
// flow reads for renaming and deleting.
class GUIProfilesWindowBase {
public:
    explicit GUIProfilesWindowBase(ProfileManagerBase* profiles) : profiles(profiles) {}
    virtual ~GUIProfilesWindowBase() = default;
    GUIProfilesWindowBase(const GUIProfilesWindowBase&) = delete;
    GUIProfilesWindowBase& operator=(const GUIProfilesWindowBase&) = delete;

    virtual void Update() { result = ScreenResultNone; }
    virtual void Show() {}
    virtual void Hide() {}

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    const std::u16string& GetSelectedName() const { return selectedName; }
    void SetSelectedName(const std::u16string& name) { selectedName = name; }

protected:
    ProfileManagerBase* profiles;
    ScreenResult result = ScreenResultNone;
    std::u16string selectedName;
};

// A new profile; the origin (1 from the profile list or after a deletion, 0
// from the quit question or the name conflict) is not kept by the base.
class GUINewProfileWindowBase {
public:
    explicit GUINewProfileWindowBase(ProfileManagerBase* profiles) : profiles(profiles) {}
    virtual ~GUINewProfileWindowBase() = default;
    GUINewProfileWindowBase(const GUINewProfileWindowBase&) = delete;
    GUINewProfileWindowBase& operator=(const GUINewProfileWindowBase&) = delete;

    virtual void Update() { result = ScreenResultNone; }
    virtual void Show(std::uint32_t /*origin*/) {}
    virtual void Hide() {}

    // False, and nothing changes, when a profile of that name exists;
    // otherwise as the welcome screen's and true.
    bool CreateProfile(const std::u16string& name);

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }

protected:
    ProfileManagerBase* profiles;
    ScreenResult result = ScreenResultNone;
};

// Renaming: the old name is taken from Show only when keep is set (from the
// profile list; coming back from the name conflict keeps the one before).
class GUIRenameProfileWindowBase {
public:
    explicit GUIRenameProfileWindowBase(ProfileManagerBase* profiles) : profiles(profiles) {}
    virtual ~GUIRenameProfileWindowBase() = default;
    GUIRenameProfileWindowBase(const GUIRenameProfileWindowBase&) = delete;
    GUIRenameProfileWindowBase& operator=(const GUIRenameProfileWindowBase&) = delete;

    virtual void Update() { result = ScreenResultNone; }
    virtual void Show(bool keep, const std::u16string& name) {
        if (keep)
            oldName = name;
    }
    virtual void Hide() {}

    // True and nothing changes for the old name in other case; false when
    // another profile has the name; else the profile is renamed and true.
    bool RenameProfile(const std::u16string& newName);

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    const std::u16string& GetOldName() const { return oldName; }

protected:
    ProfileManagerBase* profiles;
    std::u16string oldName;
    ScreenResult result = ScreenResultNone;
};

// The question whether to delete the profile of the name shown.
class GUIDeleteProfileWindowBase {
public:
    explicit GUIDeleteProfileWindowBase(ProfileManagerBase* profiles) : profiles(profiles) {}
    virtual ~GUIDeleteProfileWindowBase() = default;
    GUIDeleteProfileWindowBase(const GUIDeleteProfileWindowBase&) = delete;
    GUIDeleteProfileWindowBase& operator=(const GUIDeleteProfileWindowBase&) = delete;

    virtual void Update() { result = ScreenResultNone; }
    virtual void Show(const std::u16string& profileName) { name = profileName; }
    virtual void Hide() {}

    void DeleteProfile();

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    const std::u16string& GetName() const { return name; }

protected:
    ProfileManagerBase* profiles;
    std::u16string name;
    ScreenResult result = ScreenResultNone;
};

}  // namespace GameFramework
