// The AddressSanitizer build's leak check: a shared object that the test
// program or a library it links closes stays loaded to the end of the
// process (tests/support/KeepLoaded.cpp), so that a leak inside it is named
// after it and scripts/lsan.supp's suppressions match, while a leak our own
// code allocates still fails, named with its file and line; and
// run_suite.sh, given a leak report that names no module, says so in one line
// instead of running every test of the suite again. The options and
// suppressions are the program's own (tests/support/SanitizerDefaults.cpp):
// run by hand with no sanitizer variable set, as the README says one test
// runs, a program whose test brings up SDL's video passes over the libraries'
// leaks, and still fails on a leak of our own, naming its file and line.

#include "platform/D3D7_GL.h"
#include "tests/scripts/ScriptRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <dlfcn.h>

using TestSupport::RepositoryScript;
using TestSupport::RunScript;
using TestSupport::ScriptRun;

// LeakProbeCloser.cpp: opens the probe at path, has it leak when asked and
// closes it; dlclose's result, or -1 when the probe did not open.
extern "C" int LeakProbeOpenAndClose(const char* path, bool leak);

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool leakCheckBuilt = true;
#else
constexpr bool leakCheckBuilt = false;
#endif

// Who closes a probe: the test program itself, or a library it links, as
// libGL closes Mesa's driver. The program's own call is bound when it is
// linked, the library's by the dynamic linker. Each closes a probe of its
// own, so that one staying loaded hides nothing of the other.
struct Closer {
    const char* what;
    const char* probe;
    bool library;
    const char* leakingTest;  // the disabled test below that leaks through it
};
const Closer closers[] = {
    {"the program", MOSSGARDEN_LEAK_PROBE, false, "DISABLED_LeaksInsideAModuleItCloses"},
    {"a library", MOSSGARDEN_LIBRARY_LEAK_PROBE, true, "DISABLED_LeaksInsideAModuleALibraryCloses"},
};

// Opens the closer's probe, has it leak when asked and closes it.
void OpenAndClose(const Closer& closer, bool leak) {
    if (closer.library) {
        ASSERT_EQ(LeakProbeOpenAndClose(closer.probe, leak), 0) << dlerror();
        return;
    }
    void* probe = dlopen(closer.probe, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    if (leak) {
        auto leakInside = reinterpret_cast<void (*)()>(dlsym(probe, "LeakProbeLeak"));
        ASSERT_NE(leakInside, nullptr);
        leakInside();
    }
    EXPECT_EQ(dlclose(probe), 0);
}

// A leak our own code allocates, at ownLeakLine of this file.
constexpr int ownLeakLine = __LINE__ + 3;
void LeakOfOurOwn() {
    static int* volatile ours = nullptr;
    ours = new int[7];
    ours[0] = 7;
    ours = nullptr;
}

// This program started again to run one of the disabled tests below alone,
// with the leak check on and the given suppressions ("" for none).
ScriptRun RunAlone(const std::string& test, const std::string& suppressions) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return RunScript("ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=1' LSAN_OPTIONS='" +
                     (suppressions.empty() ? "" : "suppressions=" + suppressions) +
                     "' MOSSGARDEN_TEST_SECONDS= " + std::filesystem::read_symlink("/proc/self/exe").string() +
                     " --gtest_also_run_disabled_tests --gtest_filter=LeakCheckTest." + test);
}

// This program started again as a developer runs one test by hand: no
// sanitizer variable set, outside CTest and its suite's process.
ScriptRun RunByHand(const std::string& test) {
    return RunScript("env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u MOSSGARDEN_TEST_SECONDS " +
                     std::filesystem::read_symlink("/proc/self/exe").string() +
                     " --gtest_also_run_disabled_tests --gtest_filter=LeakCheckTest." + test);
}

}  // namespace

TEST(LeakCheckTest, ASharedObjectTheProgramOrALibraryClosesStaysLoaded) {
    if (!leakCheckBuilt)
        GTEST_SKIP() << "built without AddressSanitizer, whose test programs alone keep what they close";
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.what);
        ASSERT_EQ(dlopen(closer.probe, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the probe was loaded before";
        OpenAndClose(closer, false);
        void* again = dlopen(closer.probe, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(again, nullptr) << "the probe was unloaded";
        if (again)
            dlclose(again);
    }
}

// Run alone by the test after them: each leaks inside a shared object and
// has it closed.
TEST(LeakCheckTest, DISABLED_LeaksInsideAModuleItCloses) {
    OpenAndClose(closers[0], true);
}

TEST(LeakCheckTest, DISABLED_LeaksInsideAModuleALibraryCloses) {
    OpenAndClose(closers[1], true);
}

// Run alone by the test after it: a leak of our own, beside the module's.
TEST(LeakCheckTest, DISABLED_LeaksInItsOwnCodeToo) {
    OpenAndClose(closers[0], true);
    LeakOfOurOwn();
}

TEST(LeakCheckTest, ALeakInAClosedModuleIsNamedAndSuppressedButOursStillFails) {
    if (!leakCheckBuilt)
        GTEST_SKIP() << "built without AddressSanitizer";
    TestSupport::TempDir folder;
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.what);
        const std::string module = std::filesystem::path(closer.probe).filename().string();
        // Matched against the module's name, as scripts/lsan.supp's lines are.
        folder.Write(module + ".supp", "leak:" + module + "\n");

        const ScriptRun unsuppressed = RunAlone(closer.leakingTest, "");
        EXPECT_NE(unsuppressed.status, 0) << unsuppressed.output;
        EXPECT_NE(unsuppressed.output.find("LeakSanitizer: detected memory leaks"), std::string::npos)
            << unsuppressed.output;
        EXPECT_NE(unsuppressed.output.find("in LeakProbeLeak"), std::string::npos) << unsuppressed.output;
        EXPECT_EQ(unsuppressed.output.find("<unknown module>"), std::string::npos) << unsuppressed.output;

        const ScriptRun suppressed = RunAlone(closer.leakingTest, folder.File(module + ".supp"));
        EXPECT_EQ(suppressed.status, 0) << suppressed.output;
    }

    const std::string module = std::filesystem::path(closers[0].probe).filename().string();
    const ScriptRun ours = RunAlone("DISABLED_LeaksInItsOwnCodeToo", folder.File(module + ".supp"));
    EXPECT_NE(ours.status, 0) << ours.output;
    EXPECT_NE(ours.output.find("in LeakOfOurOwn"), std::string::npos) << ours.output;
    EXPECT_NE(ours.output.find("LeakCheckTest.cpp:" + std::to_string(ownLeakLine)), std::string::npos) << ours.output;
}

// Run by hand by the test after them: SDL's video up, as in every test that
// draws (the display connection, and libdbus, which leaks), and a leak of our
// own beside the libraries' in the second.
TEST(LeakCheckTest, DISABLED_StartsTheVideo) {
    Platform::D3D7::GetGLDriver();
}

TEST(LeakCheckTest, DISABLED_StartsTheVideoAndLeaksInItsOwnCode) {
    Platform::D3D7::GetGLDriver();
    LeakOfOurOwn();
}

TEST(LeakCheckTest, RunByHandWithNoSanitizerVariableTheLibrariesLeaksPassAndOursStillFails) {
    if (!leakCheckBuilt)
        GTEST_SKIP() << "built without AddressSanitizer";
    const ScriptRun libraries = RunByHand("DISABLED_StartsTheVideo");
    EXPECT_EQ(libraries.status, 0) << libraries.output;
    EXPECT_EQ(libraries.output.find("LeakSanitizer"), std::string::npos) << libraries.output;
    EXPECT_NE(libraries.output.find("[  PASSED  ] 1 test"), std::string::npos) << libraries.output;

    const ScriptRun ours = RunByHand("DISABLED_StartsTheVideoAndLeaksInItsOwnCode");
    EXPECT_NE(ours.status, 0) << ours.output;
    EXPECT_NE(ours.output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << ours.output;
    EXPECT_NE(ours.output.find("in LeakOfOurOwn"), std::string::npos) << ours.output;
    EXPECT_NE(ours.output.find("LeakCheckTest.cpp:" + std::to_string(ownLeakLine)), std::string::npos) << ours.output;
    EXPECT_EQ(ours.output.find("libdbus"), std::string::npos) << "only our own leak is reported:\n" << ours.output;
}

// run_suite.sh over a stand-in program that lists two tests of a suite, notes
// each run in runs.txt and prints the given leak report.
TEST(LeakCheckTest, RunSuiteNamesTheLeakerOrSaysInOneLineThatNoModuleIsNamed) {
    struct Case {
        const char* what;
        const char* report;
        bool runAlone;
    };
    const char* unnamed = "    #0 0x4a5d3e in __interceptor_realloc\n    #1 0x7f00bfed5  (<unknown module>)\n";
    const char* named =
        "    #0 0x4a5d3e in operator new[](unsigned long)\n"
        "    #1 0x51a2b0 in Quillmoor::Board::Deal() game/board/Board.cpp:12\n";
    const Case cases[] = {
        {"unnamed only", "unnamed", false},
        {"named only", "named", true},
        {"named and unnamed", "both", true},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir tree;
        std::string report =
            "=================================================================\n"
            "==1==ERROR: LeakSanitizer: detected memory leaks\n\n";
        const std::string which = c.report;
        if (which != "named")
            report += std::string("Direct leak of 128 byte(s) in 1 object(s) allocated from:\n") + unnamed + "\n";
        if (which != "unnamed")
            report += std::string("Direct leak of 28 byte(s) in 1 object(s) allocated from:\n") + named + "\n";
        tree.Write("report.txt", report + "SUMMARY: AddressSanitizer: leaked.\n");
        tree.Write("program",
                   "#!/bin/sh\n"
                   "case \"$1\" in --gtest_list_tests) printf 'Suite.\\n  First\\n  Second\\n'; exit 0;; esac\n"
                   "echo \"$1\" >>'" +
                       tree.File("runs.txt") +
                       "'\n"
                       "cat '" +
                       tree.File("report.txt") + "'\nexit 1\n");
        std::filesystem::permissions(tree.File("program"), std::filesystem::perms::owner_all);

        const ScriptRun run =
            RunScript("sh " + RepositoryScript("tests/support/run_suite.sh") + " '" + tree.File("program") + "' Suite");
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        const bool saidUnnamed =
            run.output.find("run_suite.sh: Suite leaks only through a shared object unloaded") != std::string::npos;
        EXPECT_EQ(saidUnnamed, !c.runAlone) << c.what << ": " << run.output;
        EXPECT_EQ(tree.Read("runs.txt"), c.runAlone ? "--gtest_filter=Suite.*\n--gtest_filter=Suite.First\n"
                                                      "--gtest_filter=Suite.Second\n"
                                                    : "--gtest_filter=Suite.*\n")
            << c.what;
        if (c.runAlone) {
            EXPECT_NE(run.output.find("run alone, Suite.First leaks"), std::string::npos) << c.what << run.output;
        }
    }
}
