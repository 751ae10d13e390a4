#pragma once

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
}

// One player's saved state: display name, the running game's position and
// score, the furthest level reached, the best time of every level played, the
// two volumes and whether a game is in progress.
//
// Each profile is one versioned file "<user>\\profiles\\<file name>" (the
// magic and version come from the game's class). The file name is made once,
// from the name's Latin letters, when the profile is created, and never
// changes; every change is saved at once, crash-safely (the old file stays
// until the new one is complete). A failed save is logged and otherwise
// ignored: the profile in memory is unchanged.
//
// Body after the header: display name (wide string), mode, carried value,
// score, current stage, current level, furthest stage, furthest level (u32
// each), game completed (u8), level result count N (u32), N results (mode,
// stage, level u32, time f32), game in progress (u8), music volume, sound
// volume (f32 each), then the derived class's fields.
//
// Main thread only.
namespace GameFramework {

struct LevelResult {
    std::uint32_t mode = 0;
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
    float time = 0.0f;  // seconds; the stored one is the best (lowest)
};

struct ProfileVolumes {
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;
};

class ProfileBase {
public:
    static constexpr std::uint32_t LevelResultSize = 16;
    // A new game starts with this carried value.
    static constexpr std::uint32_t NewGameCarriedValue = 3;

    // An empty profile; the derived class then calls Load (an existing
    // profile) or Create (a new one).
    ProfileBase(Brassmoth::Engine* engine, const std::string& userDirectory, const std::string& magic,
                std::uint32_t version);
    // The same over the two engine services a profile uses.
    ProfileBase(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, const std::string& userDirectory,
                const std::string& magic, std::uint32_t version);
    virtual ~ProfileBase();
    ProfileBase(const ProfileBase&) = delete;
    ProfileBase& operator=(const ProfileBase&) = delete;

    // A new game: carried value 3, score 0. Does not save.
    virtual void ResetGame();
    // Reads "<user>\\profiles\\<fileName>". A file that cannot be used is logged
    // as an error, set aside as "<fileName>.bad" or the next free ".bad.<n>"
    // (FileManager::SetAsideUnreadable) and ends in an Error with an empty
    // message; the results read so far are dropped.
    virtual void Load(const std::string& fileName);
    // A new profile for the name (trimmed), with a file name of its own that
    // no existing file has; saved at once.
    virtual void Create(const std::u16string& displayName);
    // The body after the header; derived classes append their fields after
    // calling the base. Read reads into the fields, resetting nothing first.
    virtual void Write(Brassmoth::FileBinary& file);
    virtual void Read(Brassmoth::FileBinary& file);
    virtual void WriteVolumes(Brassmoth::FileBinary& file);
    virtual void ReadVolumes(Brassmoth::FileBinary& file);

    // Writes the whole file; a failure is logged, nothing else.
    void Save();
    // New display name (trimmed), saved; the file name stays.
    void Rename(const std::u16string& displayName);
    // Removes the profile's file and its folder "<user>\\profiles\\<stem>",
    // and nothing else: a file name that is not a plain "<stem>.prf" (a stem
    // that is empty, "." or "..", or holds a separator) removes nothing.
    void DeleteFiles();
    // Keeps the best time per (mode, stage, level), then saves.
    void AddLevelResult(std::unique_ptr<LevelResult> result);
    // A position further than the furthest one, or equal to it with completed
    // set, becomes the furthest (with completed as the game-completed flag)
    // and is saved; anything else changes nothing.
    void UpdateReachedLevel(std::uint32_t stage, std::uint32_t level, bool completed);

    const std::u16string& GetDisplayName() const { return displayName; }
    const std::string& GetFileName() const { return fileName; }
    const std::string& GetBasePath() const { return basePath; }
    const std::string& GetUserDirectory() const { return userDirectory; }
    // "<user>\\profiles\\<file name>"
    std::string GetFilePath() const;
    ProfileVolumes& GetVolumes() { return volumes; }
    const ProfileVolumes& GetVolumes() const { return volumes; }
    const std::vector<std::unique_ptr<LevelResult>>& GetLevelResults() const { return levelResults; }
    // The stored result of a level, or null.
    const LevelResult* FindLevelResult(std::uint32_t mode, std::uint32_t stage, std::uint32_t level) const;

    // The game fields; the game base writes them and then calls Save.
    std::uint32_t mode = 0;
    std::uint32_t carriedValue = 0;
    std::uint32_t score = 0;
    std::uint32_t currentStage = 0;
    std::uint32_t currentLevel = 0;
    std::uint32_t furthestStage = 0;
    std::uint32_t furthestLevel = 0;
    std::uint8_t gameCompleted = 0;
    std::uint8_t gameInProgress = 0;

    // The Latin letters of a display name, lower-cased: the start of its file name.
    static std::string FileNameLetters(const std::u16string& displayName);
    // "<stem>.prf" with a stem that is not empty, "." or "..", and no separator.
    static bool IsPlainProfileFileName(const std::string& fileName);
    // "<user>\\profiles"
    static std::string GetProfilesFolder(const std::string& userDirectory);

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
    VersionedFile versionedFile;

private:
    std::string MakeFileName(const std::string& letters) const;
    bool ProfileFileExists(const std::string& candidate) const;
    void SetFileName(const std::string& name);

    std::string userDirectory;
    std::u16string displayName;
    std::string fileName;
    std::string basePath;
    ProfileVolumes volumes;
    std::vector<std::unique_ptr<LevelResult>> levelResults;
};

}  // namespace GameFramework
