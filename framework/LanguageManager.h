#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class FileManager;
}

// The languages the framework knows and the one this run uses.
//
// The choice is made once, at construction: the registry's "Language" value
// when a font list "data\\ui\\fonts\\<code>.ini" exists for it, else the first
// language of the table (in table order) that has a font list, else "en". The
// chosen language's code names the font list and the text folders; its code
// page becomes the one the engine's text layer converts and compares narrow
// text with. The user's keyboard layout and the process locale are never
// changed: characters arrive through the window system in the user's own
// layout, and numbers in data files are always read with '.'.
//
// Built by the game base right after the engine; main thread only.
namespace GameFramework {

struct LanguageEntry {
    std::string code;           // "en", "ru", ...
    std::uint32_t languageId;   // the Windows language identifier
    std::string name;           // "english", "russian", ...
    std::uint32_t codePage;     // the 8-bit code page of the language's texts
};

class LanguageManager {
public:
    // registryKey: the game's key path, e.g. "SOFTWARE\\Harrowlight Games\\Mossgarden".
    LanguageManager(Brassmoth::FileManager* files, const std::string& registryKey);
    virtual ~LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // Never null after construction.
    const LanguageEntry* GetCurrentLanguage() const { return current; }
    // The first entry whose code equals code, both lower-cased; null when none.
    const LanguageEntry* FindLanguage(const std::string& code) const;
    const std::vector<std::unique_ptr<LanguageEntry>>& GetLanguages() const { return languages; }

    // "data\\ui\\fonts\\" + code + ".ini"
    static std::string GetFontListName(const std::string& code);

private:
    bool HasFontList(const std::string& code) const;

    Brassmoth::FileManager* files;
    std::vector<std::unique_ptr<LanguageEntry>> languages;
    const LanguageEntry* current = nullptr;
};

}  // namespace GameFramework
