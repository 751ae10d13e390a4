/*
 * Carries out the profile screens' actions on the profile list. Creating adds a profile and makes
 * it current, and renaming and deleting act by name. Name clashes are checked through FindProfile
 * before anything changes.
 */
#include "framework/screens/GUIProfileWindowBases.h"

#include "framework/ProfileManagerBase.h"

namespace GameFramework {

namespace {

void AddAndSelect(ProfileManagerBase& profiles, const std::u16string& name) {
    profiles.SetCurrentProfile(profiles.AddProfile(name), true);
}

}  // namespace

void GUIWelcomeWindowBase::CreateProfile(const std::u16string& name) {
    AddAndSelect(*profiles, name);
}

bool GUINewProfileWindowBase::CreateProfile(const std::u16string& name) {
    if (profiles->FindProfile(name))
        return false;
    AddAndSelect(*profiles, name);
    return true;
}

bool GUIRenameProfileWindowBase::RenameProfile(const std::u16string& newName) {
    // Names equal after ToComparableName count as the same profile, so nothing is renamed and
    // success is reported.
    if (ProfileManagerBase::ToComparableName(newName) == ProfileManagerBase::ToComparableName(oldName))
        return true;
    if (profiles->FindProfile(newName))
        return false;
    profiles->RenameProfile(oldName, newName);
    return true;
}

void GUIDeleteProfileWindowBase::DeleteProfile() {
    profiles->DeleteProfile(name);
}

}  // namespace GameFramework
