/*
 * Builds the fixed language table and picks this run's language once, in the constructor, then
 * hands its code page to the platform layer. Whether a font-list file exists is the only test of
 * whether a language can be used.
 */
#include "framework/LanguageManager.h"

#include "engine/FileManager.h"
#include "engine/StringUtils.h"
#include "framework/RegistryReader.h"
#include "platform/CodePage.h"

namespace GameFramework {

using namespace Brassmoth;

LanguageManager::LanguageManager(FileManager* files, const std::string& registryKey) : files(files) {
    // The order is the order of the fall-back.
    const LanguageEntry table[] = {
        {"en", 1033, "english", 1252}, {"ru", 1049, "russian", 1251}, {"ge", 1031, "german", 1252},
        {"fr", 1036, "french", 1252},  {"it", 1040, "italian", 1252}, {"sp", 1034, "spanish", 1252},
        {"cz", 1029, "czech", 1250},
    };
    for (const LanguageEntry& entry : table)
        languages.push_back(std::make_unique<LanguageEntry>(entry));

    std::string code;
    ReadRegistryStringAnyRoot(registryKey, "Language", code);
    // A registry code with no font list is dropped, so it falls back exactly like a missing value.
    if (!code.empty() && !HasFontList(code))
        code.clear();
    for (std::size_t i = 0; code.empty() && i < languages.size(); ++i)
        if (HasFontList(languages[i]->code))
            code = languages[i]->code;
    // "en" is taken even without its font list.
    if (code.empty())
        code = "en";

    current = FindLanguage(code);
    // A registry code not in the table, such as "de" with "de.ini" present, passes the font-list
    // test but finds no entry; English is used then, so current is never null.
    if (!current)
        current = FindLanguage("en");
    Platform::SetCodePage(current->codePage);
}

LanguageManager::~LanguageManager() = default;

const LanguageEntry* LanguageManager::FindLanguage(const std::string& code) const {
    // Both sides are lower-cased, so "EN" from the registry matches "en".
    std::string wanted = ToLowerCopy(code);
    for (const std::unique_ptr<LanguageEntry>& entry : languages)
        if (ToLowerCopy(entry->code) == wanted)
            return entry.get();
    return nullptr;
}

std::string LanguageManager::GetFontListName(const std::string& code) {
    return "data\\ui\\fonts\\" + code + ".ini";
}

bool LanguageManager::HasFontList(const std::string& code) const {
    return files->Exists(GetFontListName(code));
}

}  // namespace GameFramework
