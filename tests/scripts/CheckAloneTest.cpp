// scripts/check-alone.sh on a small project of its own: a library of three
// sources that a unity build compiles in one batch, First.cpp, Second.cpp
// and Third.cpp in turn. The build passes in every case; the check fails
// naming each source that compiles only on what a source before it gave.

#include "tests/scripts/ScriptRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::RunScript;
using TestSupport::ScriptRun;
using TestSupport::TempDir;

namespace {

const char* const kProject =
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(Alone LANGUAGES CXX)\n"
    "add_library(alone STATIC First.cpp Second.cpp Third.cpp)\n";

// First.cpp includes <vector> and opens the standard namespace to the
// sources after it in the batch.
const char* const kFirst =
    "#include <vector>\n"
    "using namespace std;\n"
    "int Count(const std::vector<int>& values) { return int(values.size()); }\n";

const char* const kSecondAlone =
    "#include <vector>\n"
    "std::vector<int> Numbers() { return {1, 2}; }\n";

const char* const kThirdAlone =
    "#include <string>\n"
    "std::string Name() { return \"third\"; }\n";

std::string CheckCommand(const TempDir& dir) {
    return "MOSSGARDEN_JOBS=2 " + TestSupport::RepositoryScript("scripts/check-alone.sh") + " " + dir.File("build");
}

// Configures and builds the project as a unity build, then runs the check.
ScriptRun BuildAndCheck(const TempDir& dir, const std::string& second, const std::string& third) {
    dir.Write("src/CMakeLists.txt", kProject);
    dir.Write("src/First.cpp", kFirst);
    dir.Write("src/Second.cpp", second);
    dir.Write("src/Third.cpp", third);
    const std::string build = dir.File("build");
    const ScriptRun made = RunScript("cmake -S " + dir.File("src") + " -B " + build +
                                     " -G Ninja -DCMAKE_UNITY_BUILD=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
                                     " && cmake --build " + build);
    EXPECT_EQ(made.status, 0) << made.output;
    return RunScript(CheckCommand(dir));
}

}  // namespace

TEST(CheckAloneTest, SourcesThatIncludeWhatTheyUsePass) {
    TempDir dir;
    const ScriptRun run = BuildAndCheck(dir, kSecondAlone, kThirdAlone);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("2 sources to compile alone"), std::string::npos) << run.output;
}

TEST(CheckAloneTest, ASourceLeaningOnTheOneBeforeItFailsByName) {
    const struct {
        const char* fault;
        const char* second;
        const char* third;
        const char* failing;
    } cases[] = {
        {"an include the first source made", "std::vector<int> Numbers() { return {1, 2}; }\n", kThirdAlone,
         "Second.cpp"},
        {"a namespace the first source opened", kSecondAlone,
         "#include <string>\nstring Name() { return \"third\"; }\n", "Third.cpp"},
        {"a function the first source declared", kSecondAlone,
         "int Three() { return Count({1, 2, 3}); }\n", "Third.cpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        const ScriptRun run = BuildAndCheck(dir, c.second, c.third);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(std::string(c.failing) + ":"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("do not compile alone"), std::string::npos) << run.output;
    }
}

TEST(CheckAloneTest, AMendedSourcePassesOnTheNextRun) {
    TempDir dir;
    EXPECT_EQ(BuildAndCheck(dir, "std::vector<int> Numbers() { return {1, 2}; }\n", kThirdAlone).status, 1);
    dir.Write("src/Second.cpp", kSecondAlone);
    const ScriptRun run = RunScript(CheckCommand(dir));
    EXPECT_EQ(run.status, 0) << run.output;
}
