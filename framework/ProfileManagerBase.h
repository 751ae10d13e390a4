#pragma once

#include "framework/ProfileBase.h"
#include "framework/VersionedFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Engine;
class FileBinary;
class FileManager;
class MessageManager;
}  // namespace Brassmoth

// All player profiles, the current one, and "<user>\\profiles.pmf", which
// remembers the current profile between runs.
//
// Profiles are loaded from the regular files "<user>\\profiles\\*.prf" (not
// links, not folders, never from sub-folders; a name whose stem is empty, "."
// or ".." is skipped; each entry left out for what it is, and a "profiles"
// that is no folder, is named in a warning of the log), kept sorted by display name without regard to case,
// created, renamed and deleted for the profile screens. Names compare by
// lowering every UTF-16 unit up to 0xFF as a byte of the current code page;
// units above keep their case. The derived class gives the list file's magic
// and version and makes the profile objects.
//
// "profiles.pmf" body: the current profile's display name (wide string,
// empty when there is none), entry count N (u32), N entries (u32, u32, wide
// string, f32) that are read and written back unchanged.
//
// A list file that exists but cannot be read is logged, set aside as
// "profiles.pmf.bad" or the next free ".bad.<n>"
// (FileManager::SetAsideUnreadable) and replaced by a fresh one (where it
// cannot be moved it stays, and no save replaces it); a profile file that
// cannot be read is set aside by the profile.
// Saves are crash-safe; a failed one is logged and otherwise ignored. Main
// thread only.
namespace GameFramework {

class GameSoundPlayer;

struct ProfileListEntry {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::u16string name;
    float value = 0.0f;
};

class ProfileManagerBase {
public:
    // The smallest entry of the list file: two u32, an empty-most wide string
    // (the count byte alone) and an f32.
    static constexpr std::uint32_t MinimumEntrySize = 13;

    // The derived class calls LoadAll at the end of its constructor.
    ProfileManagerBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer, const std::string& userDirectory,
                       const std::string& magic, std::uint32_t version);
    // The same over the engine services the list uses. The sound player may
    // be null (no volumes are then exchanged).
    ProfileManagerBase(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, GameSoundPlayer* soundPlayer,
                       const std::string& userDirectory, const std::string& magic, std::uint32_t version);
    virtual ~ProfileManagerBase();
    ProfileManagerBase(const ProfileManagerBase&) = delete;
    ProfileManagerBase& operator=(const ProfileManagerBase&) = delete;

    // The current profile's volumes to the sound player.
    virtual void ApplyProfileVolumes();
    // Loads every profile (a damaged one is skipped; its loading logged why),
    // sorts, reads the list file (a missing or damaged one is replaced by a
    // fresh one) and makes the first profile current when none is.
    virtual void LoadAll();
    // A profile object read from "<user>\\profiles\\<fileName>"; throws Error
    // when the file cannot be used.
    virtual std::unique_ptr<ProfileBase> LoadProfile(const std::string& fileName) = 0;
    // A new profile object for the name, created and saved.
    virtual std::unique_ptr<ProfileBase> NewProfile(const std::u16string& displayName) = 0;
    // The list file's body.
    virtual void WriteList(Brassmoth::FileBinary& file);
    virtual void ReadList(Brassmoth::FileBinary& file);
    // The sound player's volumes into the profile, which is saved.
    virtual void StoreProfileVolumes(ProfileBase* profile);

    // The first profile whose display name equals name without regard to case.
    ProfileBase* FindProfile(const std::u16string& name) const;
    // The profile of that name; a new one (with the sound player's volumes)
    // when there is none. The current profile does not change.
    ProfileBase* AddProfile(const std::u16string& name);
    void SetCurrentProfile(ProfileBase* profile, bool save);
    // Nothing when a profile already has the new name (itself included) or
    // none has the old one.
    void RenameProfile(const std::u16string& oldName, const std::u16string& newName);
    // Removes the profile and its files; when it was current, the first
    // remaining profile (or none) becomes current.
    void DeleteProfile(const std::u16string& name);
    void SortProfiles();
    void SaveList();

    ProfileBase* GetCurrentProfile() const { return current; }
    std::uint32_t GetProfileCount() const { return static_cast<std::uint32_t>(profiles.size()); }
    // Null for an index at or past the count.
    ProfileBase* GetProfile(std::uint32_t index) const;
    const std::vector<std::unique_ptr<ProfileListEntry>>& GetListEntries() const { return listEntries; }
    const std::string& GetUserDirectory() const { return userDirectory; }
    // "<user>\\profiles.pmf"
    std::string GetListPath() const;

    // The form in which names are compared.
    static std::u16string ToComparableName(const std::u16string& name);
    // The file names of the profiles in the profile folder that LoadAll reads,
    // in the folder's order (by name without regard to case).
    std::vector<std::string> ListProfileFiles() const;

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
    GameSoundPlayer* soundPlayer;

private:
    void ReadListFile();

    VersionedFile listFile;
    std::vector<std::unique_ptr<ProfileBase>> profiles;
    ProfileBase* current = nullptr;
    std::vector<std::unique_ptr<ProfileListEntry>> listEntries;
    std::string userDirectory;
};

}  // namespace GameFramework
