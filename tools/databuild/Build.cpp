#include "tools/databuild/Build.h"

#include "tools/databuild/Background.h"
#include "tools/databuild/BoardPieces.h"
#include "tools/databuild/Character.h"
#include "tools/databuild/ContactSheet.h"
#include "tools/databuild/Fonts.h"
#include "tools/databuild/GameFolder.h"
#include "tools/databuild/LevelMap.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/Manifest.h"
#include "tools/databuild/MenuModels.h"
#include "tools/databuild/Particles.h"
#include "tools/databuild/Pictures.h"
#include "tools/databuild/Sounds.h"
#include "tools/databuild/Texts.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace DataBuild {

void BuildGameFolder(const std::string& root, bool pack, const std::string& sheet) {
    // Files of an earlier run would outlive their removal from the manifest.
    std::filesystem::remove_all(DiskPath(root, "data"));
    std::filesystem::remove_all(DiskPath(root, "ui"));
    std::filesystem::create_directories(root);

    GameFolder folder(root);
    const std::uint32_t stageCount = static_cast<std::uint32_t>(LevelDesigns().size());
    WriteTexts(folder, stageCount);
    WriteFonts(folder, TextCharacters(stageCount));
    WriteLevels(folder);
    WriteWindowPictures(folder);
    WriteScreenPictures(folder);
    WriteBoardPieces(folder);
    WriteParticleSystems(folder);
    WriteSounds(folder);
    WriteLevelMap(folder);
    WriteMenuModels(folder, stageCount);
    WriteBackground(folder, stageCount);
    WriteCharacter(folder);

    std::set<std::string> manifest;
    for (const ManifestEntry& entry : GameManifest())
        manifest.insert(entry.name);
    const std::set<std::string> written(folder.Written().begin(), folder.Written().end());
    if (written.size() != folder.Written().size())
        throw std::runtime_error("a file was written twice");
    for (const std::string& name : written)
        if (!manifest.count(name))
            throw std::runtime_error("written but not in the manifest: " + name);
    for (const std::string& name : manifest)
        if (!written.count(name))
            throw std::runtime_error("in the manifest but not written: " + name);

    if (!sheet.empty())
        WriteContactSheet(folder, sheet);
    if (pack)
        PackGameFolder(root, folder.Written());
}

}  // namespace DataBuild
