/*
 * BuildGameFolder writes the whole game folder and verifies it: it turns the arguments into
 * absolute paths, collects the manifest's names, and hands RewriteGameFolder a callback that runs
 * each writer in turn. The callback then checks that the written files match the manifest exactly,
 * adds the contact sheet and pack when asked, and rereads the result through CheckGameFolder.
 * CheckGameFolder looks up each manifest entry either on disk or inside the pack.
 */
#include "tools/databuild/Build.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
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
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace DataBuild {

namespace {

// The engine's file manager takes a relative name from the program's folder;
// the builder's arguments name places from the working folder.
std::string FromWorkingFolder(const std::string& path) {
    // An empty path stays empty, so a missing sheet argument still means no sheet; a relative
    // "out" run from /w becomes "/w/out".
    return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

void CheckGameFolder(const std::string& root, bool pack) {
    const std::string packPath = DiskPath(root, PackName);
    Brassmoth::MessageManager log("Data builder", false, false, "", "");
    std::unique_ptr<Brassmoth::PackFile> packFile;
    if (pack) {
        try {
            // If the pack cannot be opened, packFile stays null and the loop below reports the
            // first packed entry as missing.
            packFile = std::make_unique<Brassmoth::PackFile>(&log, packPath);
        } catch (const Brassmoth::Error&) {
            // No entry can be found in it: the first name it should hold is named.
        }
    }
    for (const ManifestEntry& entry : GameManifest()) {
        // Window resources stay loose even in a packed build, so they are always looked for on
        // disk.
        if (!pack || IsWindowResource(entry.name)) {
            if (!std::filesystem::is_regular_file(DiskPath(root, entry.name)))
                throw std::runtime_error(entry.name + " is missing from " + root);
        } else if (!packFile || !packFile->Exists(entry.name)) {
            throw std::runtime_error(entry.name + " is missing from " + packPath);
        }
    }
}

std::vector<std::string> BuildGameFolder(const std::string& rootArgument, bool pack, const std::string& sheetArgument,
                                         const std::function<void()>& waiting) {
    const std::string root = FromWorkingFolder(rootArgument), sheet = FromWorkingFolder(sheetArgument);
    std::set<std::string> manifest;
    std::vector<std::string> names;
    for (const ManifestEntry& entry : GameManifest()) {
        manifest.insert(entry.name);
        names.push_back(entry.name);
    }
    // The pack file is added to the names handed to RewriteGameFolder, along with every manifest
    // name.
    if (pack)
        names.push_back(PackName);

    const auto write = [&](GameFolder& folder) {
        // The stage count is computed once so that the texts, fonts, menu models and background
        // all agree on it.
        const std::uint32_t stageCount = static_cast<std::uint32_t>(LevelDesigns().size());
        WriteTexts(folder, stageCount);
        // The fonts are built from the characters the texts use, so they depend on the same stage
        // count.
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

        // A name written twice makes the set smaller than the list: five writes with one repeat
        // give a set of four.
        const std::set<std::string> written(folder.Written().begin(), folder.Written().end());
        if (written.size() != folder.Written().size())
            throw std::runtime_error("a file was written twice");
        for (const std::string& name : written)
            if (!manifest.count(name))
                throw std::runtime_error("written but not in the manifest: " + name);
        for (const std::string& name : manifest)
            if (!written.count(name))
                throw std::runtime_error("in the manifest but not written: " + name);

        // The contact sheet and pack come after the manifest comparison, so neither is held to the
        // manifest.
        if (!sheet.empty())
            WriteContactSheet(folder, sheet);
        if (pack)
            PackGameFolder(root, folder.Written());
        // Still within the run: a build waiting for this one would remove
        // the files under the check.
        CheckGameFolder(root, pack);
    };
    // The folder's contents are decided inside the write callback, so RewriteGameFolder controls
    // when the writing happens and whether it must wait.
    return RewriteGameFolder(root, names, write, waiting);
}

}  // namespace DataBuild
