/*
 * Keeps the loaded profiles sorted in memory, tracks the current one and mirrors that choice into
 * the list file. LoadAll fills the profiles before reading the list, because ReadList resolves the
 * stored current name through FindProfile. Every call that changes names, membership or the
 * current profile re-sorts where the order can change and then calls SaveList. The
 * ProfileListEntry records are only carried from ReadList to WriteList.
 */
#include "framework/ProfileManagerBase.h"

#include "engine/BinaryReader.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "framework/BinaryFields.h"
#include "framework/GameSoundPlayer.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace GameFramework {

using namespace Brassmoth;

ProfileManagerBase::ProfileManagerBase(Engine* engine, GameSoundPlayer* soundPlayer, const std::string& userDirectory,
                                       const std::string& magic, std::uint32_t version)
    : ProfileManagerBase(engine->GetMessageManager(), engine->GetFileManager(), soundPlayer, userDirectory, magic,
                         version) {
    // A delegating constructor cannot also initialise members, so engine is set here; the service
    // constructor leaves it null.
    this->engine = engine;
}

ProfileManagerBase::ProfileManagerBase(MessageManager* log, FileManager* files, GameSoundPlayer* soundPlayer,
                                       const std::string& userDirectory, const std::string& magic,
                                       std::uint32_t version)
    : log(log), files(files), soundPlayer(soundPlayer), listFile(files, magic, version), userDirectory(userDirectory) {}

ProfileManagerBase::~ProfileManagerBase() = default;

std::string ProfileManagerBase::GetListPath() const {
    return userDirectory + "\\profiles.pmf";
}

// Each unit up to 0xFF is lowered as a one-byte string, so 'A' (0x41) becomes 'a'. A unit such as
// 0x0410 keeps its case.
std::u16string ProfileManagerBase::ToComparableName(const std::u16string& name) {
    std::u16string lowered = name;
    for (char16_t& unit : lowered) {
        if (unit > 0xFF)
            continue;
        std::string byte(1, static_cast<char>(unit));
        ToLower(byte);
        // Going through unsigned char keeps a byte from 0x80 to 0xFF from sign-extending into a
        // large UTF-16 unit.
        unit = static_cast<unsigned char>(byte[0]);
    }
    return lowered;
}

std::vector<std::string> ProfileManagerBase::ListProfileFiles() const {
    // Only the regular files the game writes there itself: no sub-folder, no
    // link, no pack entry.
    const std::string folder = ProfileBase::GetProfilesFolder(userDirectory);
    // The folder's name taken by something else (a file, a link that leads
    // nowhere, which only its own folder's listing shows): every profile
    // kept there is out of reach, which is said.
    const std::string path = FileManager::GetAbsolutePath(files->PathOf(folder));
    // Warns only when the path is not a folder yet its parent's listing shows an entry of that
    // name. Without a backslash, rfind gives npos, and npos + 1 is 0, so the whole path is
    // matched.
    if (log && !Platform::IsFolder(path) &&
        !Platform::FindFiles(FileManager::GetDirectory(path), path.substr(path.rfind('\\') + 1)).empty())
        log->Warning("\"" + files->PathOf(folder) + "\" is not a folder; the profiles in it were left out");
    std::vector<std::string> paths;
    files->ListFiles(folder, "*.prf", paths, FileManager::ListScope::DiskFilesOnly);
    // A name on disk may hold a backslash itself: it is what follows the folder.
    const std::size_t folderLength = files->PathOf(folder).size() + 1;
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        std::string name = path.substr(folderLength);
        if (ProfileBase::IsPlainProfileFileName(name))
            names.push_back(std::move(name));
    }
    return names;
}

void ProfileManagerBase::LoadAll() {
    for (const std::string& name : ListProfileFiles()) {
        try {
            // A profile that throws is dropped, so one damaged file does not stop the others from
            // loading.
            profiles.push_back(LoadProfile(name));
        } catch (const Error&) {
            // The profile's own loading has logged why.
        }
    }
    // Sorting first makes profiles.front() the first name in case-insensitive order for the
    // fallback below.
    SortProfiles();

    try {
        ReadListFile();
    } catch (const FileError& error) {
        // Missing on a first run; anything else is damage, said and kept.
        if (files->Exists(GetListPath())) {
            if (log)
                log->Error(error.GetMessage());
            files->SetAsideUnreadable(GetListPath(), "profile list");
        }
        // ReadList may have set current and appended entries before it failed, so both are reset
        // before the fresh list is written.
        current = nullptr;
        listEntries.clear();
        SaveList();
    }
    // Covers an empty stored name, a name that matches no loaded profile, and a freshly written
    // list.
    if (!current && !profiles.empty()) {
        current = profiles.front().get();
        SaveList();
    }
}

void ProfileManagerBase::ReadListFile() {
    listFile.ReadWhole(GetListPath(), [this](FileBinary& file) { ReadList(file); });
}

void ProfileManagerBase::ReadList(FileBinary& file) {
    BinaryReader in(file);
    const std::u16string currentName = in.ReadWString();
    // An empty name leaves current as it was. A name that matches no profile sets it to null.
    if (!currentName.empty())
        current = FindProfile(currentName);
    std::uint32_t count = in.ReadU32();
    // The count is checked with the smallest entry size, 13 bytes, before anything is reserved.
    VersionedFile::CheckCount(file, count, MinimumEntrySize);
    // Entries are appended to any already held; nothing is cleared first.
    listEntries.reserve(listEntries.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<ProfileListEntry>();
        entry->first = in.ReadU32();
        entry->second = in.ReadU32();
        entry->name = in.ReadWString();
        entry->value = in.ReadF32();
        listEntries.push_back(std::move(entry));
    }
}

void ProfileManagerBase::WriteList(FileBinary& file) {
    // An empty name here is read back by ReadList as leaving current unchanged.
    file.WriteWString(current ? current->GetDisplayName() : std::u16string());
    WriteU32(file, static_cast<std::uint32_t>(listEntries.size()));
    for (const std::unique_ptr<ProfileListEntry>& entry : listEntries) {
        WriteU32(file, entry->first);
        WriteU32(file, entry->second);
        file.WriteWString(entry->name);
        WriteF32(file, entry->value);
    }
}

void ProfileManagerBase::SaveList() {
    listFile.Save(log, GetListPath(), [this](FileBinary& file) { WriteList(file); });
}

ProfileBase* ProfileManagerBase::FindProfile(const std::u16string& name) const {
    std::u16string wanted = ToComparableName(name);
    for (const std::unique_ptr<ProfileBase>& profile : profiles)
        if (ToComparableName(profile->GetDisplayName()) == wanted)
            return profile.get();
    return nullptr;
}

ProfileBase* ProfileManagerBase::AddProfile(const std::u16string& name) {
    // An existing profile is returned as it is: it gets no new volumes and no save.
    if (ProfileBase* existing = FindProfile(name))
        return existing;
    std::unique_ptr<ProfileBase> profile = NewProfile(name);
    ProfileBase* added = profile.get();
    // The new profile is saved once more, now with the sound player's volumes.
    StoreProfileVolumes(added);
    profiles.push_back(std::move(profile));
    SortProfiles();
    // The list is saved even though current and the entries are unchanged.
    SaveList();
    return added;
}

void ProfileManagerBase::SetCurrentProfile(ProfileBase* profile, bool save) {
    current = profile;
    // With save false, the choice lives only in memory until the next SaveList.
    if (save)
        SaveList();
}

void ProfileManagerBase::RenameProfile(const std::u16string& oldName, const std::u16string& newName) {
    // The new name is checked first, so a change of case only (the profile finds itself) is
    // refused.
    if (FindProfile(newName))
        return;
    ProfileBase* profile = FindProfile(oldName);
    if (!profile)
        return;
    profile->Rename(newName);
    // The display name is the sort key, so the order may have changed.
    SortProfiles();
    SaveList();
}

void ProfileManagerBase::DeleteProfile(const std::u16string& name) {
    ProfileBase* profile = FindProfile(name);
    if (!profile)
        return;
    profile->DeleteFiles();
    // found cannot be end, because profile came from profiles.
    auto found = std::find_if(profiles.begin(), profiles.end(),
                              [profile](const std::unique_ptr<ProfileBase>& held) { return held.get() == profile; });
    // The object is held outside the vector until current has been moved off it, and is freed
    // before the save.
    std::unique_ptr<ProfileBase> removed = std::move(*found);
    profiles.erase(found);
    if (current == profile)
        current = profiles.empty() ? nullptr : profiles.front().get();
    removed.reset();
    SaveList();
}

void ProfileManagerBase::SortProfiles() {
    // A stable sort keeps listing order among equal names, for example two loaded files with the
    // same display name. FindProfile then returns the earlier one.
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const std::unique_ptr<ProfileBase>& a, const std::unique_ptr<ProfileBase>& b) {
                         return ToComparableName(a->GetDisplayName()) < ToComparableName(b->GetDisplayName());
                     });
}

ProfileBase* ProfileManagerBase::GetProfile(std::uint32_t index) const {
    return index < profiles.size() ? profiles[index].get() : nullptr;
}

void ProfileManagerBase::ApplyProfileVolumes() {
    if (!current || !soundPlayer)
        return;
    soundPlayer->SetMusicVolume(current->GetVolumes().musicVolume);
    soundPlayer->SetSoundVolume(current->GetVolumes().soundVolume);
}

void ProfileManagerBase::StoreProfileVolumes(ProfileBase* profile) {
    if (soundPlayer) {
        profile->GetVolumes().musicVolume = soundPlayer->GetMusicVolume();
        profile->GetVolumes().soundVolume = soundPlayer->GetSoundVolume();
    }
    // Saved even without a sound player, keeping the profile's own volumes.
    profile->Save();
}

}  // namespace GameFramework
