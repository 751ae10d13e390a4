/*
 * Holds one player's profile and stores it as a versioned binary file under "<user>\\profiles",
 * named from letters of the player's display name. Create fills defaults, finds a free file name
 * and saves; Load reads an existing file by name. Rename, AddLevelResult and UpdateReachedLevel
 * save at once. Write and Read must keep the same field order, with the volumes last. SetFileName
 * keeps fileName and basePath in step; DeleteFiles removes both the file and the folder at
 * basePath.
 */
#include "framework/ProfileBase.h"

#include "engine/BinaryReader.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Random.h"
#include "engine/StringUtils.h"
#include "framework/BinaryFields.h"

#include <algorithm>

namespace GameFramework {

using namespace Brassmoth;

namespace {

// Bounds the random-suffix tries before the search with longer suffixes below.
constexpr std::uint32_t CandidateAttempts = 1024;
// Names shorter than this get "_" and random digits up to this length.
constexpr std::size_t PaddedLength = 16;
const std::string Extension = ".prf";

char RandomDigit() {
    return static_cast<char>('0' + RandomBelow(10));
}

}  // namespace

ProfileBase::ProfileBase(Engine* engine, const std::string& userDirectory, const std::string& magic,
                         std::uint32_t version)
    : ProfileBase(engine->GetMessageManager(), engine->GetFileManager(), userDirectory, magic, version) {
    // Set after delegation; the other constructor leaves engine null.
    this->engine = engine;
}

ProfileBase::ProfileBase(MessageManager* log, FileManager* files, const std::string& userDirectory,
                         const std::string& magic, std::uint32_t version)
    : log(log), files(files), versionedFile(files, magic, version), userDirectory(userDirectory) {}

ProfileBase::~ProfileBase() = default;

std::string ProfileBase::GetProfilesFolder(const std::string& userDirectory) {
    return userDirectory + "\\profiles";
}

std::string ProfileBase::GetFilePath() const {
    return GetProfilesFolder(userDirectory) + "\\" + fileName;
}

void ProfileBase::SetFileName(const std::string& name) {
    // basePath is the profiles folder plus the name with its extension changed to the empty one,
    // so it follows every rename of the file.
    fileName = name;
    std::string stem = name;
    FileManager::ChangeExtension(stem, "");
    basePath = GetProfilesFolder(userDirectory) + "\\" + stem;
}

void ProfileBase::ResetGame() {
    // Resets only the current game's values; progress, results and volumes stay.
    carriedValue = NewGameCarriedValue;
    score = 0;
}

void ProfileBase::Load(const std::string& name) {
    SetFileName(name);
    try {
        versionedFile.ReadWhole(GetFilePath(), [this](FileBinary& file) { Read(file); });
    } catch (const FileError& error) {
        // Any file error, including a missing file, is logged here.
        if (log)
            log->Error(error.GetMessage());
        // Kept for the player's sake: a profile made later under the same name
        // must not write over what may still be recovered.
        if (files->Exists(GetFilePath()))
            files->SetAsideUnreadable(GetFilePath(), "profile");
        // Read appends, so results read before the failure are dropped.
        levelResults.clear();
        // The error is already logged above; this one carries an empty message and only signals
        // that the load failed.
        throw Error("");
    }
}

void ProfileBase::Create(const std::u16string& name) {
    // The trimmed name is stored and is also what the file name is made from.
    displayName = TrimCopyW(name);
    volumes.soundVolume = 1.0f;
    volumes.musicVolume = 1.0f;
    // A new profile starts at position (0, 0) with full volumes and no game under way.
    mode = 0;
    gameInProgress = 0;
    currentStage = currentLevel = 0;
    furthestStage = furthestLevel = 0;
    gameCompleted = 0;
    ResetGame();
    SetFileName(MakeFileName(FileNameLetters(displayName)));
    Save();
}

std::string ProfileBase::FileNameLetters(const std::u16string& name) {
    std::string letters;
    // Keeps only a to z after narrowing and lower-casing: "Ann-Marie 2" gives "annmarie". A name
    // with no Latin letters gives an empty string, and the file name becomes "_" plus 15 digits.
    for (char c : ToLowerCopy(ToNarrow(name)))
        if (c >= 'a' && c <= 'z')
            letters += c;
    return letters;
}

bool ProfileBase::ProfileFileExists(const std::string& candidate) const {
    return files->Exists(GetProfilesFolder(userDirectory) + "\\" + candidate);
}

std::string ProfileBase::MakeFileName(const std::string& letters) const {
    std::string candidate;
    for (std::uint32_t attempt = 0; attempt < CandidateAttempts; ++attempt) {
        candidate = letters;
        // Example: "annmarie" (8 letters) becomes "annmarie_" plus 7 random digits, 16 characters.
        // Letters of 15 or more get no suffix and are used as they are.
        if (candidate.size() < PaddedLength - 1) {
            candidate += '_';
            while (candidate.size() < PaddedLength)
                candidate += RandomDigit();
        }
        if (!ProfileFileExists(candidate + Extension))
            return candidate + Extension;
        if (letters.size() >= PaddedLength - 1)
            break;  // without random digits every attempt names the same file
    }
    // Every candidate is taken: longer and longer suffixes until one is free.
    for (std::size_t digits = 1;; ++digits) {
        std::string longer = candidate + '_';
        for (std::size_t i = 0; i < digits; ++i)
            longer += RandomDigit();
        if (!ProfileFileExists(longer + Extension))
            return longer + Extension;
    }
}

bool ProfileBase::IsPlainProfileFileName(const std::string& name) {
    // The extension is compared case-insensitively, so "A.PRF" passes.
    if (name.size() < Extension.size() ||
        ToLowerCopy(name.substr(name.size() - Extension.size())) != Extension)
        return false;
    std::string stem = name.substr(0, name.size() - Extension.size());
    // An empty stem, "." or "..", or one holding a backslash, slash or NUL is refused.
    return !stem.empty() && stem != "." && stem != ".." && stem.find_first_of(std::string("\\/\0", 3)) == std::string::npos;
}

void ProfileBase::Write(FileBinary& file) {
    file.WriteWString(displayName);
    WriteU32(file, mode);
    WriteU32(file, carriedValue);
    WriteU32(file, score);
    WriteU32(file, currentStage);
    WriteU32(file, currentLevel);
    WriteU32(file, furthestStage);
    WriteU32(file, furthestLevel);
    WriteU8(file, gameCompleted);
    // The count comes before the results; Read checks it against LevelResultSize before reserving.
    WriteU32(file, static_cast<std::uint32_t>(levelResults.size()));
    for (const std::unique_ptr<LevelResult>& result : levelResults) {
        WriteU32(file, result->mode);
        WriteU32(file, result->stage);
        WriteU32(file, result->level);
        WriteF32(file, result->time);
    }
    // gameInProgress and the volumes follow the results, so their offsets depend on the count;
    // Read must take every field in this exact order.
    WriteU8(file, gameInProgress);
    WriteVolumes(file);
}

void ProfileBase::Read(FileBinary& file) {
    BinaryReader in(file);
    displayName = in.ReadWString();
    mode = in.ReadU32();
    carriedValue = in.ReadU32();
    score = in.ReadU32();
    currentStage = in.ReadU32();
    currentLevel = in.ReadU32();
    furthestStage = in.ReadU32();
    furthestLevel = in.ReadU32();
    gameCompleted = in.ReadU8();
    std::uint32_t count = in.ReadU32();
    VersionedFile::CheckCount(file, count, LevelResultSize);
    // Appends to whatever is held; Load clears the list when reading fails.
    levelResults.reserve(levelResults.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto result = std::make_unique<LevelResult>();
        result->mode = in.ReadU32();
        result->stage = in.ReadU32();
        result->level = in.ReadU32();
        result->time = in.ReadF32();
        levelResults.push_back(std::move(result));
    }
    gameInProgress = in.ReadU8();
    ReadVolumes(file);
}

void ProfileBase::WriteVolumes(FileBinary& file) {
    // Music first, then sound; ReadVolumes reads them in the same order.
    WriteF32(file, volumes.musicVolume);
    WriteF32(file, volumes.soundVolume);
}

void ProfileBase::ReadVolumes(FileBinary& file) {
    BinaryReader in(file);
    volumes.musicVolume = in.ReadF32();
    volumes.soundVolume = in.ReadF32();
}

void ProfileBase::Save() {
    versionedFile.Save(log, GetFilePath(), [this](FileBinary& file) { Write(file); });
}

void ProfileBase::Rename(const std::u16string& name) {
    displayName = TrimCopyW(name);
    Save();
}

void ProfileBase::DeleteFiles() {
    // A file name that is not plain leaves both the file and the folder untouched.
    if (!IsPlainProfileFileName(fileName))
        return;
    // Both under the file manager's root, so a relative user folder names the
    // same place for the file and for the folder.
    files->RemoveFile(GetFilePath());
    FileManager::DeleteTree(files->PathOf(basePath));
}

const LevelResult* ProfileBase::FindLevelResult(std::uint32_t resultMode, std::uint32_t stage,
                                                std::uint32_t level) const {
    for (const std::unique_ptr<LevelResult>& result : levelResults)
        if (result->mode == resultMode && result->stage == stage && result->level == level)
            return result.get();
    return nullptr;
}

void ProfileBase::AddLevelResult(std::unique_ptr<LevelResult> result) {
    // The const_cast is on an element of levelResults, which this object owns. For the same mode,
    // stage and level only the lower time is kept: stored 42.5 and new 40.0 give 40.0, and the new
    // object is dropped.
    LevelResult* stored = const_cast<LevelResult*>(FindLevelResult(result->mode, result->stage, result->level));
    if (!stored)
        levelResults.push_back(std::move(result));
    else
        stored->time = std::min(stored->time, result->time);
    Save();
}

void ProfileBase::UpdateReachedLevel(std::uint32_t stage, std::uint32_t level, bool completed) {
    // Example: with the furthest position at (1, 3), (1, 4) moves it on; (1, 3) completed marks
    // the game completed; (0, 9) changes nothing. Moving further without completed clears
    // gameCompleted.
    bool further = stage > furthestStage || (stage == furthestStage && level > furthestLevel);
    bool same = stage == furthestStage && level == furthestLevel;
    if (!further && !(same && completed))
        return;
    furthestStage = stage;
    furthestLevel = level;
    gameCompleted = completed ? 1 : 0;
    Save();
}

}  // namespace GameFramework
