/*
 * Fills a key-to-text table from text tables on disk or in memory. Both loaders open a FileTextual
 * and hand it to Read, which pairs each key line with the next non-empty line, and GetText looks
 * keys up upper-cased.
 */
#include "engine/gui/GUITextManager.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"

#include <cstdint>
#include <memory>

namespace Brassmoth {

namespace {

// The key of a key line, or false for any other line. "[]" holds no key.
bool ReadKeyLine(const std::u16string& line, std::string& key) {
    // Trimming first lets "  [KEY]  " count as a key line, and the minimum size of 3 rules out
    // "[]" and lone brackets.
    const std::u16string trimmed = TrimCopyW(line);
    if (trimmed.size() < 3 || trimmed.front() != u'[' || trimmed.back() != u']')
        return false;
    key = ToNarrow(trimmed.substr(1, trimmed.size() - 2));
    return !key.empty();
}

}  // namespace

GUITextManager::GUITextManager(MessageManager* log, FileManager* files) : log(log), files(files) {}

GUITextManager::~GUITextManager() = default;

void GUITextManager::LoadFile(const std::string& path) {
    try {
        std::unique_ptr<FileTextual> file(files->OpenTextual(path, FileTextual::ModeRead, TextEncoding::Ansi));
        Read(*file, path);
    } catch (const FileError& error) {
        if (log != nullptr)
            log->Error(error.GetMessage());
    }
}

void GUITextManager::LoadFromMemory(const std::string& name, const std::uint8_t* data, std::size_t size) {
    try {
        // FileBinary takes a 32-bit size, so a larger buffer is refused as an unopenable file
        // instead of being cut short.
        if (size > UINT32_MAX)
            throw FileError("Failed to open \"" + name + "\" file");
        auto bytes = std::make_unique<FileBinary>(log, name, false, false, true, static_cast<std::uint32_t>(size), data);
        FileTextual file(log, bytes.release(), FileTextual::ModeRead, TextEncoding::Ansi);
        Read(file, name);
    } catch (const FileError& error) {
        if (log != nullptr)
            log->Error(error.GetMessage());
    }
}

void GUITextManager::Read(FileTextual& file, const std::string& name) {
    std::u16string line;
    std::string key;
    // pending is set by a key line and cleared by the text that follows, so key still names the
    // waiting key when the file ends. A key line read while pending is taken as that key's text,
    // not as a new key.
    bool pending = false;
    std::uint32_t strayLines = 0;
    std::uint32_t keysSet = 0;
    while (file.ReadWString(line, true, false)) {
        if (pending) {
            // Only a line with no characters at all is skipped while a key waits for its text.
            if (line.empty())
                continue;
            SetText(key, line);
            ++keysSet;
            pending = false;
        } else if (ReadKeyLine(line, key)) {
            pending = true;
        } else if (!TrimCopyW(line).empty()) {
            ++strayLines;
        }
    }
    // A damaged or cut table reads on; the log says so once per file, so the
    // player's "UNKNOWN" texts can be traced to it.
    if (log == nullptr)
        return;
    if (strayLines != 0)
        log->Warning("The text table \"" + name + "\" has " + UnsignedToText(strayLines) +
                     (strayLines == 1 ? " line that is" : " lines that are") + " neither a key line nor a key's text");
    if (pending)
        log->Warning("The text table \"" + name + "\" ends with the key \"" + key + "\" still waiting for its text");
    else if (keysSet == 0 && strayLines == 0)
        log->Warning("The text table \"" + name + "\" holds no key");
}

void GUITextManager::SetText(const std::string& key, const std::u16string& text) {
    texts[ToUpperCopy(key)] = text;
}

std::u16string GUITextManager::GetText(const std::string& key, std::int32_t index) const {
    // The index is appended after upper-casing, so GetText("level", 3) looks up "LEVEL3"; a miss
    // gives "UNKNOWN", not an empty text.
    std::string fullKey = ToUpperCopy(key);
    if (index != -1)
        fullKey += IntToText(index);
    const auto found = texts.find(fullKey);
    return found == texts.end() ? u"UNKNOWN" : found->second;
}

}  // namespace Brassmoth
