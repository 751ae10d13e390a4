#pragma once

// The engine's one table of console variables and commands.
//
// Every part with a user-tunable value or a trigger registers it here under a
// lower-case name, with a type, a default written as text and a pointer to
// storage that the registering object owns (none for a command). From then on
// the value can be read and set as text by name, set by a console line ("name
// value"), saved to and loaded from the configuration file (one "name value"
// line per variable, CR LF ended), reset to its default and watched for changes
// from one frame to the next. Names are lower-cased by every operation; a
// lookup never creates an entry.
//
// The command rule: a command's state reads 1 while idle; executing its name (or
// SetCommandState(name, 0)) fires it (state 0); its consumer polls
// GetCommandState once per frame and, on 0, acts once and sets it back to 1.
//
// Start-up: the file is loaded before the program's other parts register
// their names, so a line for a name not registered yet waits until its owner
// registers it. Start-up is over at the first frame (the first Update): every
// name the program has is registered by then. A save made before it (as at a
// start that fails) writes the waiting lines back as they were read, so no
// setting is lost; a save after it drops them, for a name still not
// registered then is none of the program's.
//
// Main thread only. Nothing here throws: a configuration file that exists but
// cannot be read, or holds no variable's line (emptied, or bytes that are no
// lines of names), leaves the defaults, is logged as an error and is set
// aside as "<file>.bad", or the next free "<file>.bad.<n>"
// (FileManager::SetAsideUnreadable; an older copy is never replaced, and one
// that cannot be moved stays, and no save replaces it); one that cannot be
// written is logged as an error.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class FileManager;
class MessageManager;

enum class ConfigVariableType : std::uint32_t {
    Integer = 0,  // storage: std::int32_t
    Float = 1,    // storage: float
    Bool = 2,     // storage: std::uint8_t holding 0 or 1
    String = 3,   // storage: std::string
    Command = 4,  // no storage
};

struct ConfigEntry {
    ConfigVariableType type = ConfigVariableType::Integer;
    std::uint8_t readOnly = 0;  // Execute refuses it; ResetAll and Save skip it
    std::uint8_t save = 0;      // written to the configuration file
    void* value = nullptr;      // the owner's storage; null for a command
    std::string defaultText;
    std::uint8_t commandState = 0;  // command: 1 idle, 0 fired; other types: 0
    std::uint8_t trackChanges = 0;  // Update compares the value every frame
    std::int32_t lastInteger = 0;   // last values seen by Update
    float lastFloat = 0.0f;
    std::uint8_t lastBool = 0;
    std::string lastText;
    std::uint8_t changed = 0;   // reported as changed in this frame
    std::uint8_t detached = 0;  // storage gone; the value lives on as keptText
    std::string keptText;
};

class Config {
public:
    // Results of Execute.
    static constexpr int ExecuteDone = 0;
    static constexpr int ExecuteReadOnly = 2;
    static constexpr int ExecuteNoValue = 3;
    static constexpr int ExecuteUnknown = 4;
    static constexpr int ExecuteEmpty = 5;

    // The configuration file is iniFolder + "\\" + iniName + ".ini" (iniName
    // "Brassmoth" when empty; no folder part when iniFolder is empty). An empty
    // videoMode makes v_mode's default "800x600x32" and clears modeOverridesFile.
    // Registers the engine's own variables and commands; does not read the file.
    Config(MessageManager* log, FileManager* files, const std::string& iniFolder, const std::string& iniName,
           bool modeOverridesFile, const std::string& videoMode, bool fullscreenOverridesFile, bool fullscreenDefault);
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Binds a name to storage and gives it its default, then a value read from
    // the configuration file for that name. A name registered before keeps its
    // first storage; a detached name gets the new storage and its kept value.
    void RegisterVariable(const std::string& name, ConfigVariableType type, bool readOnly, bool save, void* storage,
                          const std::string& defaultText, bool trackChanges);
    // Detaches a variable whose storage goes away; its value stays as text, is
    // still saved and returns at the next registration.
    void UnregisterVariable(const std::string& name);

    void SetValue(const std::string& name, const std::string& text);
    std::string GetValue(const std::string& name) const;  // "" for commands and unknown names
    std::string GetDefaultValue(const std::string& name) const;
    void ResetToDefault(const std::string& name);
    void ResetAll();

    // Runs one console line: "name value" sets a variable, "name" fires a
    // command. A value ends at a double backslash; leading backslashes are
    // dropped. nameOut receives the lower-case name parsed. Returns ExecuteDone,
    // ExecuteReadOnly (a value for a read-only variable), ExecuteNoValue,
    // ExecuteUnknown (no attached entry) or ExecuteEmpty.
    int Execute(const std::string& line, std::string* nameOut = nullptr);

    std::uint8_t GetCommandState(const std::string& name) const;
    void SetCommandState(const std::string& name, std::uint8_t state);
    bool IsChanged(const std::string& name) const;

    // Start of a frame: a fired "reset_config" resets everything; tracked
    // variables whose value moved since the last report are marked changed.
    // The first call ends start-up.
    void Update();
    // End of a frame: every changed marker is cleared.
    void ClearChangedFlags();
    // The names of every attached entry, in name order.
    void GetNames(std::vector<std::string>& names) const;

    void Load();
    // Writes a temporary file beside the configuration file and moves it over
    // the old one, so a failed save keeps the old file. One line per saved
    // variable and, until start-up is over, per line still waiting, in name
    // order.
    void Save();
    const std::string& GetPath() const { return path; }

    // Storage of the engine's own variables, read and written directly by their
    // consumers (the table points here).
    std::string videoMode;               // v_mode
    std::uint8_t fullscreen = 0;         // v_fullscreen
    std::uint8_t vsync = 0;              // v_vsync
    float brightness = 0.0f;             // v_brightness
    float contrast = 0.0f;               // v_contrast
    float gamma = 0.0f;                  // v_gamma
    std::uint8_t useMipMapping = 0;      // r_use_mip_mapping
    std::uint8_t showOctreeNodes = 0;    // r_show_octree_nodes
    std::uint8_t showFacesEdges = 0;     // r_show_faces_edges
    std::uint8_t showFacesNormals = 0;   // r_show_faces_normals
    std::uint8_t showMipMaps = 0;        // r_show_mip_maps
    std::int32_t textureAnisotropy = 0;  // r_texture_anisotropy
    std::uint8_t invertMouse = 0;        // c_invert_mouse
    std::int32_t screenshotFormat = 0;   // sc_take_screenshot_format

private:
    ConfigEntry* Find(const std::string& name) const;
    ConfigEntry* FindAttached(const std::string& name) const;

    MessageManager* log;
    FileManager* files;
    std::string path;
    std::map<std::string, std::unique_ptr<ConfigEntry>> entries;
    std::map<std::string, std::string> pendingLines;
    std::uint8_t modeOverridesFile;
    std::uint8_t fullscreenOverridesFile;
    std::uint8_t startUpOver = 0;  // a frame has begun
};

// Splits "<width>x<height>x<bits>" ('x' or 'X'); any out pointer may be null.
// Without both separators the results are 640, 480 and 16.
void ParseVideoMode(const std::string& mode, std::uint32_t* width, std::uint32_t* height, std::uint32_t* bits);

}  // namespace Brassmoth
