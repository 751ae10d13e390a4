/*
 * Queries on the test World: the log's lines filtered by entry type, and the sorted names found in
 * the user profiles folder.
 */
#include "tests/game/PlayerData.h"

#include <algorithm>
#include <filesystem>

namespace PlayerData {

std::vector<std::string> World::TextsOfType(Brassmoth::LogEntryType type) const {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        if (log.GetMessage(i).type == type)
            texts.push_back(log.GetMessage(i).text);
    return texts;
}

std::vector<std::string> World::ErrorTexts() const { return TextsOfType(Brassmoth::LogError); }

std::vector<std::string> World::WarningTexts() const { return TextsOfType(Brassmoth::LogWarning); }

std::vector<std::string> World::ProfileFolderNames() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload ends the loop instead of throwing, so a missing profiles folder
    // gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("user/profiles"), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace PlayerData
