/*
 * Keeps every console variable and command in a map keyed by lower-case name, each entry pointing
 * at storage its owner provides; values cross between text and storage only through StoreText and
 * ValueText. Load runs each file line through Execute and parks lines for names not registered yet
 * in pendingLines, which RegisterVariable replays once the name arrives. Update marks tracked
 * entries whose storage moved, and ClearChangedFlags clears the marks.
 */
#include "engine/Config.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Brassmoth {

namespace {

// The byte goes through unsigned char, so a byte from 0x80 up reaches the platform test as 128 to
// 255, not as a negative value.
bool IsBlank(char c) {
    return Platform::IsSpaceByte(static_cast<unsigned char>(c));
}

// Parses text into the entry's storage by its type; a command has no storage and is left alone.
// Every caller here reaches it through FindAttached.
void StoreText(const ConfigEntry& entry, const std::string& text) {
    switch (entry.type) {
    case ConfigVariableType::Integer:
        *static_cast<std::int32_t*>(entry.value) = TextToInt(text, 10);
        break;
    case ConfigVariableType::Float:
        *static_cast<float*>(entry.value) = TextToFloat(text);
        break;
    case ConfigVariableType::Bool:
        *static_cast<std::uint8_t*>(entry.value) = TextToBool(text) ? 1 : 0;
        break;
    case ConfigVariableType::String:
        *static_cast<std::string*>(entry.value) = text;
        break;
    case ConfigVariableType::Command:
        break;
    }
}

// The reverse of StoreText; a command yields an empty string, which is what GetValue returns for
// it.
std::string ValueText(const ConfigEntry& entry) {
    switch (entry.type) {
    case ConfigVariableType::Integer:
        return IntToText(*static_cast<const std::int32_t*>(entry.value));
    case ConfigVariableType::Float:
        return FloatToText(*static_cast<const float*>(entry.value), 6);
    case ConfigVariableType::Bool:
        return BoolToText(*static_cast<const std::uint8_t*>(entry.value) != 0);
    case ConfigVariableType::String:
        return *static_cast<const std::string*>(entry.value);
    case ConfigVariableType::Command:
        break;
    }
    return {};
}

// Marks the entry changed, and remembers the value, when its storage differs
// from the last value reported.
template <typename Value, typename Differs>
void Follow(ConfigEntry& entry, Value& last, Differs differs) {
    // last is copied only on a difference, so small float moves add up until they pass the
    // tolerance. A match leaves changed as it was.
    const Value& now = *static_cast<const Value*>(entry.value);
    if (differs(now, last)) {
        last = now;
        entry.changed = 1;
    }
}

}  // namespace

Config::Config(MessageManager* log, FileManager* files, const std::string& iniFolder, const std::string& iniName,
               bool modeOverridesFile, const std::string& videoMode, bool fullscreenOverridesFile,
               bool fullscreenDefault)
    : log(log),
      files(files),
      modeOverridesFile(modeOverridesFile && !videoMode.empty()),
      fullscreenOverridesFile(fullscreenOverridesFile) {
    std::string fileName = (iniName.empty() ? "Brassmoth" : iniName) + ".ini";
    path = iniFolder.empty() ? fileName : iniFolder + "\\" + fileName;

    using Type = ConfigVariableType;
    RegisterVariable("reset_config", Type::Command, false, false, nullptr, "", false);
    // The parameter videoMode shadows the member, so this-> points the entry at the member while
    // the default text comes from the argument. Each registration runs ResetToDefault, so every
    // field holds its default once the constructor ends.
    RegisterVariable("v_mode", Type::String, false, true, &this->videoMode,
                     videoMode.empty() ? "800x600x32" : videoMode, false);
    RegisterVariable("v_fullscreen", Type::Bool, false, true, &fullscreen, fullscreenDefault ? "1" : "0", false);
    RegisterVariable("v_vsync", Type::Bool, false, true, &vsync, "1", false);
    RegisterVariable("v_brightness", Type::Float, false, true, &brightness, "1.0", false);
    RegisterVariable("v_contrast", Type::Float, false, true, &contrast, "1.0", false);
    RegisterVariable("v_gamma", Type::Float, false, true, &gamma, "1.0", false);
    RegisterVariable("v_window_change_mode", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("r_use_mip_mapping", Type::Bool, false, true, &useMipMapping, "1", false);
    RegisterVariable("r_show_octree_nodes", Type::Bool, false, true, &showOctreeNodes, "0", false);
    RegisterVariable("r_show_faces_edges", Type::Bool, false, true, &showFacesEdges, "0", false);
    RegisterVariable("r_show_faces_normals", Type::Bool, false, true, &showFacesNormals, "0", false);
    RegisterVariable("r_show_mip_maps", Type::Bool, false, true, &showMipMaps, "0", false);
    RegisterVariable("r_texture_anisotropy", Type::Integer, false, true, &textureAnisotropy, "1", false);
    RegisterVariable("c_invert_mouse", Type::Bool, false, true, &invertMouse, "0", false);
    RegisterVariable("sc_take_screenshot", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("sc_take_screenshot_tga", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("sc_take_screenshot_jpg", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("sc_take_screenshot_format", Type::Integer, false, true, &screenshotFormat, "0", false);
    RegisterVariable("sc_start_movie_record", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("sc_stop_movie_record", Type::Command, false, false, nullptr, "", false);
    RegisterVariable("exit", Type::Command, false, false, nullptr, "", false);
}

Config::~Config() = default;

ConfigEntry* Config::Find(const std::string& name) const {
    // The frame asks for its commands by their registered, lower-case names:
    // such a name is its own key, without a lower-case copy to make.
    const bool lowerCase = std::all_of(name.begin(), name.end(), [](char c) {
        return Platform::ToLowerByte(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c);
    });
    // V_Mode is looked up as v_mode, and v_mode as given; either way the same entry is found.
    auto found = lowerCase ? entries.find(name) : entries.find(ToLowerCopy(name));
    return found == entries.end() ? nullptr : found->second.get();
}

// Find still sees detached entries for GetValue, GetDefaultValue and IsChanged; SetValue,
// ResetToDefault, Execute and the command-state calls go through here.
ConfigEntry* Config::FindAttached(const std::string& name) const {
    ConfigEntry* entry = Find(name);
    return entry && !entry->detached ? entry : nullptr;
}

void Config::RegisterVariable(const std::string& name, ConfigVariableType type, bool readOnly, bool save, void* storage,
                              const std::string& defaultText, bool trackChanges) {
    std::string key = ToLowerCopy(name);
    // For an attached name the call changes nothing: storage, type, default and flags stay from
    // the first registration.
    if (ConfigEntry* entry = Find(key)) {
        if (entry->detached) {
            entry->value = storage;
            // Cleared before SetValue, which finds only attached entries; otherwise the kept value
            // would not come back.
            entry->detached = 0;
            entry->changed = entry->trackChanges;
            SetValue(key, entry->keptText);
        }
        return;
    }
    auto entry = std::make_unique<ConfigEntry>();
    entry->type = type;
    entry->readOnly = readOnly;
    entry->save = save;
    entry->value = type == ConfigVariableType::Command ? nullptr : storage;
    entry->defaultText = defaultText;
    entry->commandState = type == ConfigVariableType::Command ? 1 : 0;
    entry->trackChanges = trackChanges;
    // IsChanged is true for a new tracked variable until the first ClearChangedFlags.
    entry->changed = trackChanges;
    entries.emplace(key, std::move(entry));
    // The entry must already be in the map, since ResetToDefault finds it by name; the default
    // lands first, and a waiting file line then overrides it.
    ResetToDefault(key);

    auto pending = pendingLines.find(key);
    if (pending != pendingLines.end()) {
        std::string line = pending->second;
        pendingLines.erase(pending);
        // Execute applies its own rules, so a read-only variable keeps its default.
        Execute(line);
    }
}

void Config::UnregisterVariable(const std::string& name) {
    ConfigEntry* entry = FindAttached(name);
    if (!entry)
        return;
    // Read before detached is set: for a detached entry GetValue returns keptText, which is still
    // empty here.
    entry->keptText = GetValue(name);
    entry->detached = 1;
    entry->value = nullptr;  // the storage is going away
}

void Config::SetValue(const std::string& name, const std::string& text) {
    ConfigEntry* entry = FindAttached(name);
    if (entry && entry->type != ConfigVariableType::Command)
        StoreText(*entry, text);
}

std::string Config::GetValue(const std::string& name) const {
    ConfigEntry* entry = Find(name);
    if (!entry)
        return {};
    return entry->detached ? entry->keptText : ValueText(*entry);
}

std::string Config::GetDefaultValue(const std::string& name) const {
    ConfigEntry* entry = Find(name);
    return entry ? entry->defaultText : std::string();
}

void Config::ResetToDefault(const std::string& name) {
    ConfigEntry* entry = FindAttached(name);
    if (!entry)
        return;
    // SetValue does nothing for a command, so its reset is only the return of its state to idle,
    // 1.
    SetValue(name, entry->defaultText);
    entry->commandState = entry->type == ConfigVariableType::Command ? 1 : 0;
}

void Config::ResetAll() {
    // Read-only entries keep their values and detached ones their kept text, since ResetToDefault
    // acts only on attached entries.
    for (auto& [name, entry] : entries)
        if (!entry->readOnly)
            ResetToDefault(name);
}

int Config::Execute(const std::string& line, std::string* nameOut) {
    if (nameOut)
        nameOut->clear();
    std::string text = line;
    Trim(text);
    TrimLeftChar(text, '\\');
    if (text.empty())
        return ExecuteEmpty;

    std::size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == '\\'))
        ++at;
    std::size_t nameStart = at;
    while (at < text.size() && !IsBlank(text[at]) && text[at] != '\\')
        ++at;
    std::string name = ToLowerCopy(text.substr(nameStart, at - nameStart));
    if (nameOut)
        *nameOut = name;

    ConfigEntry* entry = FindAttached(name);
    if (!entry)
        return ExecuteUnknown;
    // A command fires on its name alone; text after it is ignored, and it never yields
    // ExecuteNoValue or ExecuteReadOnly.
    if (entry->type == ConfigVariableType::Command) {
        entry->commandState = 0;
        return ExecuteDone;
    }
    std::string value = text.substr(at);
    std::size_t note = value.find("\\\\");
    if (note != std::string::npos)
        value.erase(note);
    Trim(value);
    // The value is checked before readOnly, so a bare read-only name returns ExecuteNoValue.
    if (value.empty())
        return ExecuteNoValue;
    if (entry->readOnly)
        return ExecuteReadOnly;
    StoreText(*entry, value);
    return ExecuteDone;
}

std::uint8_t Config::GetCommandState(const std::string& name) const {
    ConfigEntry* entry = FindAttached(name);
    return entry ? entry->commandState : 0;
}

void Config::SetCommandState(const std::string& name, std::uint8_t state) {
    if (ConfigEntry* entry = FindAttached(name))
        entry->commandState = state;
}

bool Config::IsChanged(const std::string& name) const {
    ConfigEntry* entry = Find(name);
    return entry && entry->changed;
}

void Config::Update() {
    // Set at the first call and not lowered anywhere here, so from then on Save drops waiting
    // lines.
    startUpOver = 1;
    ConfigEntry* reset = FindAttached("reset_config");
    if (reset && reset->commandState == 0) {
        // Set back to idle before ResetAll; the tracking pass below then reports the reset values
        // in this same frame.
        reset->commandState = 1;
        ResetAll();
    }
    for (auto& [name, entry] : entries) {
        if (entry->detached || !entry->trackChanges)
            continue;
        std::not_equal_to<> differs;
        switch (entry->type) {
        case ConfigVariableType::Integer:
            Follow(*entry, entry->lastInteger, differs);
            break;
        case ConfigVariableType::Float:
            Follow(*entry, entry->lastFloat,
                   [](float now, float last) { return static_cast<float>(std::fabs(now - last)) > 0.0001; });
            break;
        case ConfigVariableType::Bool:
            Follow(*entry, entry->lastBool, differs);
            break;
        case ConfigVariableType::String:
            Follow(*entry, entry->lastText, differs);
            break;
        case ConfigVariableType::Command:
            break;
        }
    }
}

void Config::ClearChangedFlags() {
    for (auto& [name, entry] : entries)
        entry->changed = 0;
}

void Config::GetNames(std::vector<std::string>& names) const {
    names.clear();
    names.reserve(entries.size());
    for (const auto& [name, entry] : entries)
        if (!entry->detached)
            names.push_back(name);
}

namespace {

// Names the program gives its variables: lower-case letters, digits and "_".
bool IsVariableName(const std::string& name) {
    // Decides in Load whether a line for a name not registered yet counts as a variable's line:
    // old_setting 3 counts, a first word with any other character does not.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

void Config::Load() {
    // Values from an earlier Load or from the console do not survive into this one.
    ResetAll();
    pendingLines.clear();
    // A file the program wrote holds at least one variable's line; one that
    // holds none (emptied, or bytes that are no lines of names) is damaged.
    bool variableRead = false;
    try {
        // Any FileError thrown in this block lands in the catch below, where Exists tells a
        // missing file from a damaged one.
        std::unique_ptr<FileTextual> file(files->OpenTextual(path, FileTextual::ModeRead, TextEncoding::Ansi));
        std::string line;
        std::string name;
        while (file->ReadString(line, true, false)) {
            const int result = Execute(line, &name);
            if (result == ExecuteUnknown)
                pendingLines.emplace(name, line);  // the first line for a name stays
            // A file of only blank lines is rejected. A line for a registered name counts even
            // when refused, and an unknown name counts when IsVariableName accepts it.
            variableRead |= result != ExecuteEmpty && (result != ExecuteUnknown || IsVariableName(name));
        }
        if (!variableRead)
            throw FileError("Incorrect \"" + files->PathOf(path) + "\" file format");
    } catch (const FileError& error) {
        // No file is a first run. An unreadable one is set aside, so that the
        // save at exit does not destroy it; what was read so far stays in force.
        if (files->Exists(path)) {
            log->Error(error.GetMessage());
            files->SetAsideUnreadable(path, "configuration");
        }
    }
    // These run after the file; v_mode's default is the mode given to the constructor, so that
    // mode wins over the file's line.
    if (modeOverridesFile)
        ResetToDefault("v_mode");
    if (fullscreenOverridesFile)
        ResetToDefault("v_fullscreen");
}

void Config::Save() {
    // The temporary gets .tmp appended to the path, so it lies in the target's folder.
    const std::string temporary = path + ".tmp";
    bool temporaryMade = false;
    try {
        std::unique_ptr<FileTextual> file(files->OpenTextual(temporary, FileTextual::ModeWrite, TextEncoding::Ansi));
        temporaryMade = true;
        // Name order, the lines still waiting among the variables' own.
        std::map<std::string, std::string> lines;
        for (const auto& [name, entry] : entries)
            if (entry->save && !entry->readOnly && entry->type != ConfigVariableType::Command)
                lines.emplace(name, name + " " + GetValue(name));
        // A name present in entries is skipped: a detached name's line was parked because Execute
        // found it unattached, and its kept text is already written above.
        if (!startUpOver)
            for (const auto& [name, line] : pendingLines)
                if (entries.count(name) == 0)
                    lines.emplace(name, line);
        for (const auto& [name, line] : lines) {
            file->WriteString(line);
            file->WriteNewLine();
        }
        file->Flush();  // here, where a failure can still be reported
        files->ReplaceFile(file->GetFile(), path);
    } catch (const FileError& error) {
        // The old file stays; the unfinished one does not linger beside it.
        if (temporaryMade)
            files->RemoveFile(temporary);
        log->Error(error.GetMessage());
    }
}

// 1024x768x32 splits at 4 and 8 into 1024, 768 and 32; 1024x768 has no second separator, so all
// three results stay 640, 480 and 16.
void ParseVideoMode(const std::string& mode, std::uint32_t* width, std::uint32_t* height, std::uint32_t* bits) {
    std::uint32_t values[3] = {640, 480, 16};
    std::size_t first = mode.find_first_of("xX");
    std::size_t second = first == std::string::npos ? first : mode.find_first_of("xX", first + 1);
    if (second != std::string::npos) {
        values[0] = TextToUnsigned(mode.substr(0, first), 10);
        values[1] = TextToUnsigned(mode.substr(first + 1, second - first - 1), 10);
        values[2] = TextToUnsigned(mode.substr(second + 1), 10);
    }
    if (width)
        *width = values[0];
    if (height)
        *height = values[1];
    if (bits)
        *bits = values[2];
}

}  // namespace Brassmoth
