/*
 * Checks scripts/deps.sh from the outside: its package lists per profile are run through `--list`
 * and compared as sets, and the scripts that call it are read as text. The run profile must hold
 * the game's build and data packages and nothing whose name contains a test or benchmark tool. The
 * test and bench profiles must each contain all of run plus an exact set of extra tools. Each
 * start script must call deps.sh once, with its own profile, and never use apt-get itself.
 */
#include "tests/scripts/ScriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using TestSupport::RepositoryScript;
using TestSupport::RunScript;
using TestSupport::ScriptRun;

namespace {

using Packages = std::set<std::string>;

// Runs `deps.sh --list <profile>` and collects each non-empty output line, expecting exit status
// 0. Being a set, repeated names collapse and the printed order is lost.
Packages List(const std::string& profile) {
    const ScriptRun run = RunScript(RepositoryScript("scripts/deps.sh") + " --list " + profile);
    EXPECT_EQ(run.status, 0) << profile << ": " << run.output;
    Packages packages;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            packages.insert(line);
    return packages;
}

Packages Minus(const Packages& a, const Packages& b) {
    Packages rest;
    // set_difference needs both inputs sorted, which std::set always is; the result holds the
    // names of a that b lacks.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(rest, rest.end()));
    return rest;
}

std::string ReadRepositoryFile(const std::string& path) {
    // A file that cannot be opened yields an empty string, so the search at 82 then fails for that
    // script.
    std::ifstream in(RepositoryScript(path));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The player's scripts/run.sh installs the run profile: what building the
// game and making its data needs, and nothing only the tests or benchmarks use.
TEST(DepsListTest, TheRunProfileBuildsTheGameAndItsDataOnly) {
    const Packages run = List("run");
    for (const char* needed : {"build-essential", "cmake", "pkg-config", "libsdl2-dev", "libgl-dev",
                               "libjpeg62-turbo-dev", "libogg-dev", "libvorbis-dev", "libspeexdsp-dev",
                               "libcairo2-dev", "libfreetype-dev", "fonts-dejavu-core"})
        EXPECT_EQ(run.count(needed), 1u) << needed;
    // This is a substring match, so "gtest" also catches "libgtest-dev" and "clang" catches
    // "libclang-rt-14-dev".
    for (const std::string& package : run)
        for (const char* testOnly : {"gtest", "clang", "lld", "ninja", "xvfb", "xauth", "ffmpeg", "benchmark", "irrlicht"})
            EXPECT_EQ(package.find(testOnly), std::string::npos) << package << " is not needed to play";
}

TEST(DepsListTest, TheTestAndBenchProfilesAddTheirToolsToTheRunProfile) {
    const Packages run = List("run");
    const Packages test = List("test");
    const Packages bench = List("bench");
    // Empty differences mean run is a subset of both test and bench.
    EXPECT_EQ(Minus(run, test), Packages{});
    EXPECT_EQ(Minus(run, bench), Packages{});
    // The extras are compared exactly, so adding or dropping any tool in a profile changes this
    // expectation.
    EXPECT_EQ(Minus(test, run),
              (Packages{"clang", "ffmpeg", "libclang-rt-14-dev", "libgtest-dev", "lld", "ninja-build", "xauth", "xvfb"}));
    EXPECT_EQ(Minus(bench, run), (Packages{"libbenchmark-dev", "libirrlicht-dev", "xauth", "xvfb"}));
}

TEST(DepsListTest, EachScriptInstallsItsOwnProfile) {
    const struct {
        const char* script;
        const char* call;
    } cases[] = {
        {"scripts/run.sh", "\"$root/scripts/deps.sh\" run\n"},
        {"scripts/test.sh", "\"$root/scripts/deps.sh\" test\n"},
        {"scripts/fuzz.sh", "\"$root/scripts/deps.sh\" test\n"},
        {"bench/run.sh", "\"$root/scripts/deps.sh\" bench\n"},
    };
    for (const auto& c : cases) {
        const std::string text = ReadRepositoryFile(c.script);
        EXPECT_NE(text.find(c.call), std::string::npos) << c.script;
        // No other call of deps.sh, and no package installed past it.
        std::size_t calls = 0;
        // Counts every occurrence in the text, comments included; the search resumes at at + 1 so
        // one match is not counted twice.
        for (std::size_t at = text.find("deps.sh"); at != std::string::npos; at = text.find("deps.sh", at + 1))
            ++calls;
        EXPECT_EQ(calls, 1u) << c.script;
        // apt-get must not appear anywhere in these scripts, so packages are installed only
        // through deps.sh.
        EXPECT_EQ(text.find("apt-get"), std::string::npos) << c.script;
    }
}

TEST(DepsListTest, AnUnknownProfileIsRefused) {
    // An unknown profile, a missing profile after --list, and a missing --list must each end with
    // status 2.
    for (const char* arguments : {"--list nothing", "--list", "nothing"}) {
        const ScriptRun run = RunScript(RepositoryScript("scripts/deps.sh") + " " + arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
    }
}
