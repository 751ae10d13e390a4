#pragma once

// The one list of what the game needs from the data builder: every file by
// its root-relative name and the reader that must accept it. The builder
// checks that it wrote exactly this list; the tests read every entry back.

#include <string>
#include <vector>

namespace DataBuild {

enum class EntryKind {
    TextTable,        // GUITextManager::LoadFile
    FontList,         // the font list of a language
    Font,             // ReadFontFile
    Texture,          // Image::Load
    LevelCatalogue,   // stages_info.ini and the stage files, through LevelManager
    Board,            // QVBLF 103
    BoardInfo,        // the progress value
    Camera,           // five numbers
    EnvironmentList,  // count, then name lit background randomStart
    Model,            // ReadModelFile
    Material,         // the material constructor of ShaderDescriptor
    ParticleSystem,   // ReadParticleFile
    Sound,            // SoundFileReaderWAV
    LoopedSound,      // SoundFileReaderWAV, looping
    Music,            // SoundFileReaderOGG, streamed
    LevelMap,         // QVGMF 100
    WindowPicture,    // a 32-bit BMP the window layer reads from disk
    SceneryList,      // background.ini: count, then name flag stage
    TitlePieces,      // the count of the title's pieces
};

struct ManifestEntry {
    EntryKind kind;
    std::string name;  // root-relative, backslashes
};

std::vector<ManifestEntry> GameManifest();

// The window icon and the system cursor: loose files in every layout.
bool IsWindowResource(const std::string& name);

}  // namespace DataBuild
