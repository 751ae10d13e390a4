// scripts/run.sh, the player's start script, on a copy of it beside stand-in
// commands that only note their calls: without a display it says that one is
// needed and exits 1 before installing or building anything; with one it
// installs the run profile, configures and builds the release build and
// starts the game with the script's arguments.

#include "tests/scripts/ScriptRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using TestSupport::RepositoryScript;
using TestSupport::RunScript;
using TestSupport::ScriptRun;

namespace {

// A command that notes its name and arguments in calls.txt and succeeds.
std::string StandIn(const std::string& folder, const std::string& name) {
    return "#!/bin/sh\necho \"" + name + " $*\" >>\"" + folder + "/calls.txt\"\n";
}

class RunScriptTest : public ::testing::Test {
protected:
    RunScriptTest() {
        std::ifstream in(RepositoryScript("scripts/run.sh"));
        std::stringstream text;
        text << in.rdbuf();
        // The script finds the repository from its own place: a tree of its
        // own, whose deps.sh, cmake and game only note their calls.
        tree.Write("scripts/run.sh", text.str());
        tree.Write("scripts/deps.sh", StandIn(tree.Path(), "deps.sh"));
        tree.Write("bin/cmake", StandIn(tree.Path(), "cmake"));
        tree.Write("bin/apt-get", StandIn(tree.Path(), "apt-get"));
        tree.Write("build/game/mossgarden", StandIn(tree.Path(), "mossgarden"));
        for (const char* file : {"scripts/run.sh", "scripts/deps.sh", "bin/cmake", "bin/apt-get", "build/game/mossgarden"})
            std::filesystem::permissions(tree.File(file), std::filesystem::perms::owner_all);
    }

    // The script run from another working folder with the display variables
    // given ("" set and empty, unset when absent from the line).
    ScriptRun Start(const std::string& displays) {
        return RunScript("cd / && env -u DISPLAY -u WAYLAND_DISPLAY " + displays + " PATH='" + tree.File("bin") +
                         ":/usr/bin:/bin' '" + tree.File("scripts/run.sh") + "' --windowed");
    }

    TestSupport::TempDir tree;
};

TEST_F(RunScriptTest, WithoutADisplayItSaysSoAndStopsBeforeInstallingOrBuilding) {
    for (const char* displays : {"", "DISPLAY= WAYLAND_DISPLAY="}) {
        const ScriptRun run = Start(displays);
        EXPECT_EQ(run.status, 1) << "[" << displays << "] " << run.output;
        EXPECT_NE(run.output.find("The game needs a display"), std::string::npos) << run.output;
        EXPECT_FALSE(tree.Exists("calls.txt")) << "[" << displays << "] called:\n" << tree.Read("calls.txt");
    }
}

TEST_F(RunScriptTest, WithADisplayItInstallsBuildsAndStartsTheGame) {
    for (const char* displays : {"DISPLAY=:99", "WAYLAND_DISPLAY=wayland-9"}) {
        std::filesystem::remove(tree.File("calls.txt"));
        const ScriptRun run = Start(displays);
        EXPECT_EQ(run.status, 0) << "[" << displays << "] " << run.output;
        const std::string root = std::filesystem::canonical(tree.Path()).string();
        // The build's jobs: the processors this process may use.
        std::string jobs = RunScript("nproc").output;
        jobs.erase(jobs.find_last_not_of("\n") + 1);
        EXPECT_EQ(tree.Read("calls.txt"),
                  "deps.sh run\n"
                  "cmake -S " + root + " -B " + root + "/build -DCMAKE_BUILD_TYPE=Release -DMOSSGARDEN_TESTS=OFF\n"
                  "cmake --build " + root + "/build -j " + jobs +
                      " --target mossgarden\n"
                  "mossgarden --windowed\n")
            << displays;
    }
}

}  // namespace
