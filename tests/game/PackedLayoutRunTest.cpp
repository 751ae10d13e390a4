// The packed layout: the game started from a root that holds only the data
// builder's pack and the window layer's two loose pictures (the root named
// by "InstallPath" in the run's own user hive) reaches the main menu and
// logs no error. The pack is made as the data builder makes it, from the
// build's loose data beside this program (the data builder's tests show
// that pack holds the loose files' bytes). The run reads no picture: it
// draws through the recording backend, its start-up strided through.

#include "framework/GameBase.h"
#include "framework/screens/GUIMainMenuWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "game/Game.h"
#include "tests/game/GameRunFixture.h"
#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GameRunFixtures::GameRunTest;
using GameRunFixtures::LoggedErrors;
using GameRunFixtures::ReadLog;
using ScriptedPlay::GameRun;

// Every regular file under the folder, relative, sorted.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(GameRunTest, FromAPackedRootTheGameReachesTheMainMenuWithoutALoadError) {
    const std::string root = run.GetFolder() + "/packed";
    std::vector<std::string> names;
    for (const DataBuild::ManifestEntry& entry : DataBuild::GameManifest()) {
        const std::filesystem::path to = DataBuild::DiskPath(root, entry.name);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(DataBuild::DiskPath(MOSSGARDEN_GAME_ROOT, entry.name), to);
        names.push_back(entry.name);
    }
    DataBuild::PackGameFolder(root, names);
    const std::vector<std::string> layout = {"data/pack0.pak", "data/ui/cursors/cursor.bmp", "data/ui/icon.bmp"};
    ASSERT_EQ(FilesUnder(root), layout) << "the pack and the window layer's two pictures, nothing loose besides";
    run.WriteFile("config/brassmoth/registry.ini",
                  "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nInstallPath=" + root + "\n");
    ASSERT_EQ(run.UserHive(), run.GetFolder() + "/config/brassmoth/registry.ini");

    run.DrawThroughRecording();
    ScriptedPlay::StrideThroughStartUp(run);
    std::string rootUsed;
    run.Do("the root", [&rootUsed](GameRun& r) { rootUsed = r.GetBase().GetRootDirectory(); });
    run.Wait("the welcome screen", 1200, [](GameRun& r) {
        const auto* welcome = dynamic_cast<Quillmoor::GUIMenuWindow*>(r.GetParts().welcome);
        return welcome != nullptr && GameRun::IsFullyOpen(*welcome);
    });
    run.Type("a name typed", "Player");
    run.Key("the name confirmed", "Return");
    run.Wait("the main menu", 300, [](GameRun& r) { return GameRun::IsShown(r.GetParts().mainMenu); });
    EXPECT_TRUE(RunClean(0));
    EXPECT_EQ(rootUsed, root);
    const std::string log = ReadLog(run.DataHome());
    EXPECT_NE(log.find("/packed\\Data\\pack0.pak found"), std::string::npos) << "the pack is read";
    const std::vector<std::string> errors = LoggedErrors(log);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
