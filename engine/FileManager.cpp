#include "engine/FileManager.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace Brassmoth {

namespace {

constexpr std::uint32_t PackVersion = 100;
constexpr std::uint32_t PackRecordSize = 8;
// A name takes at most its length byte and 255 more.
constexpr std::uint32_t LargestPackName = 256;
constexpr std::uint32_t NameWindowSize = 64 * 1024;

// Pack entries are found by the name in lower case with doubled backslashes made single.
std::string PackKey(const std::string& name) {
    std::string key = ToLowerCopy(name);
    ReplaceAll(key, "\\\\", "\\");
    return key;
}

std::string DirectoryPastTheEndText(const std::string& path, std::uint32_t count) {
    return "Pack file \"" + path + "\" lists " + UnsignedToText(count) + " files, more than its bytes can hold";
}

// A directory's names as read, lower-cased, their texts one after the other:
// a name costs its text and four bytes, whatever the count.
struct PackNames {
    std::string texts;
    std::vector<std::uint32_t> ends;  // where each name's text ends in texts

    void Add(std::string text) {
        ToLower(text);
        texts += text;
        ends.push_back(static_cast<std::uint32_t>(texts.size()));
    }
    std::string operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return texts.substr(begin, ends[i] - begin);
    }
};

// Reads the count names of a pack's directory at the reader's position, each a
// length byte and that many bytes (the name is what comes before the first
// zero). The names are taken from windows of the file, so that a directory of
// many names costs about what reading it does; a window never reaches past
// what the names left could take, nor cuts the first of them short unless the
// file ends in it, when the reader's own string read reports the cut name.
// Before each window the names left (a byte each at least) and every record
// must still fit in the bytes left: a directory that runs past the file's end
// is refused as soon as that is certain, not after walking it.
void ReadNames(BinaryReader& in, FileBinary& file, std::uint32_t count, PackNames& names) {
    const std::uint64_t recordBytes = static_cast<std::uint64_t>(count) * PackRecordSize;
    std::vector<std::uint8_t> window;
    while (names.ends.size() < count) {
        const std::uint64_t namesLeft = count - names.ends.size();
        if (in.GetLeft() < namesLeft + recordBytes)
            throw FileError(DirectoryPastTheEndText(in.GetPath(), count));
        window.resize(std::min<std::uint64_t>({NameWindowSize, in.GetLeft(), namesLeft * LargestPackName}));
        in.ReadBytes(window.data(), static_cast<std::uint32_t>(window.size()));
        const bool windowEndsTheFile = in.GetLeft() == 0;
        BinaryReader entries(window.data(), window.size(), in.GetPath());
        // A name is taken when its length byte and characters are in the window.
        while (names.ends.size() < count && entries.GetLeft() > 0 && entries.GetLeft() > window[entries.GetPosition()])
            names.Add(entries.ReadString());
        // Back to the first name not taken.
        if (entries.GetLeft() > 0)
            file.Seek(FileBinary::SeekFromCurrent, -static_cast<std::int32_t>(entries.GetLeft()));
        if (names.ends.size() < count && windowEndsTheFile)
            in.ReadString();  // cut by the file's end: throws the short-read error
    }
}

}  // namespace

// ---------------------------------------------------------------- PackFile

PackFile::PackFile(MessageManager* log, const std::string& path) : log(log), path(path) {
    log->Message("...Pack file " + path + " found...");
    try {
        file = std::make_unique<FileBinary>(log, path, false, false);
        BinaryReader in(*file);
        if (in.ReadVersionedHeader("QZPAK", "Incorrect pack file format") != PackVersion)
            throw FileError("Incorrect pack file version, current is 100");
        const std::uint32_t count = in.ReadU32();
        log->Message("......It contains " + UnsignedToText(count) + " files...");

        // The list grows with the names read: a count the file cannot hold
        // (refused before the first name) reserves nothing.
        PackNames names;
        ReadNames(in, *file, count, names);
        // The names have fitted 9 bytes an entry, so the records' size is
        // below 4 GiB. Nothing is allocated for records the file does not
        // hold; their short read reports their whole length.
        const std::uint32_t recordBytes = count * PackRecordSize;
        in.CheckLeft(recordBytes);
        std::vector<std::uint8_t> records(recordBytes);
        in.ReadBytes(records.data(), static_cast<std::uint32_t>(recordBytes));
        BinaryReader fields(records.data(), records.size(), path);
        // A name met again keeps its first record (and costs no new node).
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = fields.ReadU32();
            directory.try_emplace(names[i], PackEntry{offset, fields.ReadU32()});
        }
    } catch (const FileError& error) {
        log->SetSpacing(false);
        log->Message("......");
        log->Error(error.GetMessage());
        log->SetSpacing(true);
        Close();
        throw Error("");
    }
}

PackFile::~PackFile() {
    Close();
}

void PackFile::Close() {
    file.reset();
    directory.clear();
}

const PackEntry* PackFile::FindEntry(const std::string& name) const {
    auto found = directory.find(ToLowerCopy(name));
    return found == directory.end() ? nullptr : &found->second;
}

bool PackFile::Exists(const std::string& name) const {
    return FindEntry(name) != nullptr;
}

bool PackFile::GetFileSize(const std::string& name, std::uint32_t& size) const {
    const PackEntry* entry = FindEntry(name);
    if (!entry)
        return false;
    size = entry->size;
    return true;
}

void PackFile::CheckEntry(const std::string& name) const {
    const PackEntry* entry = FindEntry(name);
    if (entry && static_cast<std::uint64_t>(entry->offset) + entry->size > file->GetSize())
        throw FileError(BinaryReader::ShortReadText(entry->size, path));
}

bool PackFile::ReadFile(const std::string& name, std::uint8_t* destination) {
    const PackEntry* entry = FindEntry(name);
    if (!entry)
        return false;
    CheckEntry(name);
    std::lock_guard<std::mutex> hold(readLock);
    // Seek takes a signed offset: reach offsets past 2 GiB in steps.
    file->Seek(FileBinary::SeekFromStart, 0);
    std::uint32_t left = entry->offset;
    while (left > 0) {
        std::uint32_t step = std::min<std::uint32_t>(left, INT32_MAX);
        file->Seek(FileBinary::SeekFromCurrent, static_cast<std::int32_t>(step));
        left -= step;
    }
    file->Read(destination, entry->size);
    return true;
}

void PackFile::FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list) const {
    std::string prefix = ToLowerCopy(folder);
    if (prefix.empty() || prefix.back() != '\\')
        prefix += '\\';
    std::string part = ToLowerCopy(mask);
    part = part.substr(0, part.find('*'));
    for (const auto& [name, entry] : directory)
        if (name.compare(0, prefix.size(), prefix) == 0 && name.find(part, prefix.size()) != std::string::npos)
            list.push_back(name);
}

// ---------------------------------------------------------------- FileManager

FileManager::FileManager(MessageManager* log, const std::string& rootDirectory, const std::string& packFolder)
    : log(log), rootDirectory(rootDirectory.empty() ? GetExeDirectory() : rootDirectory) {
    log->Message("Initialization of File Manager...");
    std::string packPath = packFolder.empty() ? this->rootDirectory : this->rootDirectory + "\\" + packFolder;
    std::vector<std::string> candidates;
    FindFiles(packPath, "*.pak", candidates);
    for (const std::string& candidate : candidates) {
        try {
            packs.push_back(std::make_unique<PackFile>(log, candidate));
        } catch (const Error&) {
            // The pack logged why it failed; the others still load.
            unusablePacks.push_back(candidate);
        }
    }
    // A folder in a pack's place holds none of the pack's files: it is a pack
    // that cannot be used, named as a damaged pack is (the search above
    // took any pack inside it).
    for (const Platform::FoundFile& found : Platform::FindFiles(GetAbsolutePath(packPath), "*.pak")) {
        if (found.isFolder) {
            const std::string folder = packPath + "\\" + found.name;
            log->Error("The pack file \"" + folder + "\" is a folder");
            unusablePacks.push_back(folder);
        }
    }
}

FileManager::~FileManager() = default;

std::string FileManager::PathOf(const std::string& name) const {
    return Platform::IsAbsolutePath(name) ? name : rootDirectory + "\\" + name;
}

PackFile* FileManager::FindPack(const std::string& name) const {
    std::string key = PackKey(name);
    for (const std::unique_ptr<PackFile>& pack : packs)
        if (pack->Exists(key))
            return pack.get();
    return nullptr;
}

FileBinary* FileManager::Open(const std::string& name, bool forWrite, bool preload) {
    std::string path = PathOf(name);
    if (forWrite) {
        CreateDirectories(path);
        return new FileBinary(log, path, true, preload);
    }
    if (!FileExistsOnDisk(path)) {
        if (PackFile* pack = FindPack(name)) {
            std::string key = PackKey(name);
            std::uint32_t size = 0;
            pack->GetFileSize(key, size);
            pack->CheckEntry(key);  // before anything is allocated for the entry
            std::vector<std::uint8_t> bytes(size);
            pack->ReadFile(key, bytes.data());
            return new FileBinary(log, path, false, preload, true, size, bytes.data());
        }
        // A game file may well have been in the pack that could not be used:
        // that pack, not the file, is what the player has to mend.
        if (!unusablePacks.empty() && !Platform::IsAbsolutePath(name))
            throw FileError("Failed to open \"" + path + "\" file: the pack file \"" + unusablePacks.front() +
                            "\" cannot be used");
    }
    return new FileBinary(log, path, false, preload);
}

FileTextual* FileManager::OpenTextual(const std::string& name, std::uint32_t mode, TextEncoding encoding) {
    bool forWrite = mode == FileTextual::ModeWrite;
    return new FileTextual(log, Open(name, forWrite, false), forWrite ? FileTextual::ModeWrite : FileTextual::ModeRead,
                           encoding);
}

bool FileManager::Exists(const std::string& name) const {
    return FileExistsOnDisk(PathOf(name)) || FindInPacks(name, nullptr, nullptr);
}

bool FileManager::FindInPacks(const std::string& name, std::uint32_t* size, std::uint8_t* data) const {
    PackFile* pack = FindPack(name);
    if (!pack)
        return false;
    std::string key = PackKey(name);
    if (size)
        pack->GetFileSize(key, *size);
    if (data)
        pack->ReadFile(key, data);
    return true;
}

void FileManager::ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list,
                            ListScope scope) const {
    if (scope == ListScope::DiskFilesOnly) {
        const std::string path = PathOf(folder);
        const std::string absolute = GetAbsolutePath(path);
        for (const Platform::FoundFile& found : Platform::FindFiles(absolute, mask)) {
            if (!found.isFolder && Platform::IsRegularFile(absolute + "\\" + found.name))
                list.push_back(path + "\\" + found.name);
            else if (log)
                log->Warning("\"" + path + "\\" + found.name + "\" is not a regular file; it was left out");
        }
        return;
    }
    FindFiles(PathOf(folder), mask, list);
    for (const std::unique_ptr<PackFile>& pack : packs)
        pack->FindFiles(folder, mask, list);
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    for (std::string& entry : list)
        if (!entry.empty() && seen.insert(ToLowerCopy(entry)).second)
            kept.push_back(std::move(entry));
    list = std::move(kept);
}

void FileManager::ReplaceFile(FileBinary& written, const std::string& name) const {
    std::string path = PathOf(name);
    const std::string target = GetAbsolutePath(path);
    bool kept = false;
    {
        std::lock_guard<std::mutex> guard(keptLock);
        kept = !keptInPlace.empty() && keptInPlace.count(Platform::ResolvePath(target)) != 0;
    }
    if (kept)
        throw FileError("Failed to replace \"" + path +
                        "\" file: it could not be read nor set aside, so it is kept as it is");
    if (!written.Sync())
        throw FileError("Failed to replace \"" + path + "\" file: the new bytes could not be forced to disk");
    if (!Platform::ReplaceFile(GetAbsolutePath(written.GetPath()), target))
        throw FileError("Failed to replace \"" + path + "\" file");
}

std::string FileManager::SetAsideUnreadable(const std::string& name, const std::string& what) {
    const std::string path = PathOf(name);
    const std::string source = GetAbsolutePath(path);
    std::string reason;
    for (std::uint32_t copy = 1; copy <= SetAsideCopies; ++copy) {
        const std::string kept = path + ".bad" + (copy == 1 ? std::string() : "." + UnsignedToText(copy));
        if (Platform::MoveToFreeName(source, GetAbsolutePath(kept))) {
            if (log)
                log->Warning("The unreadable " + what + " was kept as \"" + kept + "\"");
            return kept;
        }
        if (errno != EEXIST) {
            reason = "it could not be moved to \"" + kept + "\": " + std::strerror(errno);
            break;
        }
        if (copy == SetAsideCopies)
            reason = "its " + UnsignedToText(SetAsideCopies) + " set-aside names, \"" + path + ".bad\" to \"" + kept +
                     "\", are all taken";
    }
    {
        std::lock_guard<std::mutex> guard(keptLock);
        keptInPlace.insert(Platform::ResolvePath(source));
    }
    if (log)
        log->Error("The unreadable " + what + " \"" + path + "\" is kept as it is and never written over: " + reason);
    return path;
}

void FileManager::RemoveFile(const std::string& name) const {
    Platform::RemoveFile(GetAbsolutePath(PathOf(name)));
}

std::string FileManager::GetDataPath(const std::string& name) {
    return Platform::IsAbsolutePath(name) ? name : "data\\" + name;
}

std::string FileManager::GetDirectory(const std::string& path) {
    std::size_t last = path.rfind('\\');
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string FileManager::GetExtension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool FileManager::HasExtension(const std::string& path, const std::string& extension) {
    return ToLowerCopy(GetExtension(path)) == ToLowerCopy(extension);
}

void FileManager::ChangeExtension(std::string& path, const std::string& extension) {
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(extension.empty() ? dot : dot + 1);
    else if (!extension.empty())
        path += '.';
    path += extension;
}

std::string FileManager::GetAbsolutePath(const std::string& path) {
    return Platform::IsAbsolutePath(path) ? path : GetExeDirectory() + "\\" + path;
}

bool FileManager::FileExistsOnDisk(const std::string& path) {
    return Platform::PathExists(GetAbsolutePath(path));
}

void FileManager::CreateDirectories(const std::string& path) {
    std::string absolute = GetAbsolutePath(path);
    // '/' separates folders on this platform as well as the backslash.
    for (std::size_t at = absolute.find_first_of("\\/", 1); at != std::string::npos;
         at = absolute.find_first_of("\\/", at + 1))
        Platform::CreateFolder(absolute.substr(0, at));
}

void FileManager::FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list) {
    std::string absolute = GetAbsolutePath(folder);
    if (absolute.empty() || absolute.back() != '\\')
        absolute += '\\';
    for (const Platform::FoundFile& found : Platform::FindFiles(absolute, mask)) {
        if (found.isFolder)
            FindFiles(absolute + found.name, mask, list);
        else
            list.push_back(folder + "\\" + found.name);
    }
}

std::string FileManager::GetAppDataPath() {
    return Platform::GetAppDataPath();
}

void FileManager::DeleteTree(const std::string& path) {
    // An empty path would name the executable's folder itself.
    if (path.empty())
        return;
    Platform::DeleteTree(GetAbsolutePath(path));
}

}  // namespace Brassmoth
