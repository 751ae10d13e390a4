// The test programs' leak check: a shared object a test program closes stays
// loaded to the end of the process (tests/support/KeepLoaded.cpp), so that a
// leak inside it is named after it and scripts/lsan.supp's suppressions
// match, while a leak of our own still fails; and run_suite.sh, given a leak
// report that names no module, says so in one line instead of running every
// test of the suite again.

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

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool leakCheckBuilt = true;
#else
constexpr bool leakCheckBuilt = false;
#endif

// This program started again to run one of the disabled tests below alone,
// with the leak check on and the given suppressions ("" for none).
ScriptRun RunAlone(const std::string& test, const std::string& suppressions) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return RunScript("ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=1' LSAN_OPTIONS='" +
                     (suppressions.empty() ? "" : "suppressions=" + suppressions) +
                     "' MOSSGARDEN_TEST_SECONDS= " + std::filesystem::read_symlink("/proc/self/exe").string() +
                     " --gtest_also_run_disabled_tests --gtest_filter=LeakCheckTest." + test);
}

}  // namespace

TEST(LeakCheckTest, ASharedObjectTheProgramClosesStaysLoaded) {
    void* probe = dlopen(MOSSGARDEN_LEAK_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    EXPECT_EQ(dlclose(probe), 0);
    void* again = dlopen(MOSSGARDEN_LEAK_PROBE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(again, nullptr) << "the probe was unloaded";
    if (again)
        dlclose(again);
}

// Run alone by the test after it: leaks inside a shared object and closes it.
TEST(LeakCheckTest, DISABLED_LeaksInsideAModuleItCloses) {
    void* probe = dlopen(MOSSGARDEN_LEAK_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto leak = reinterpret_cast<void (*)()>(dlsym(probe, "LeakProbeLeak"));
    ASSERT_NE(leak, nullptr);
    leak();
    dlclose(probe);
}

// Run alone by the test after it: a leak of our own, beside the module's.
TEST(LeakCheckTest, DISABLED_LeaksInItsOwnCodeToo) {
    void* probe = dlopen(MOSSGARDEN_LEAK_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    reinterpret_cast<void (*)()>(dlsym(probe, "LeakProbeLeak"))();
    dlclose(probe);
    static int* volatile ours = nullptr;
    ours = new int[7];
    ours[0] = 7;
    ours = nullptr;
}

TEST(LeakCheckTest, ALeakInAClosedModuleIsNamedAndSuppressedButOursStillFails) {
    if (!leakCheckBuilt)
        GTEST_SKIP() << "built without AddressSanitizer";
    const std::string module = std::filesystem::path(MOSSGARDEN_LEAK_PROBE).filename().string();
    TestSupport::TempDir folder;
    // Matched against the module's name, as scripts/lsan.supp's lines are.
    folder.Write("lsan.supp", "leak:" + module + "\n");

    const ScriptRun unsuppressed = RunAlone("DISABLED_LeaksInsideAModuleItCloses", "");
    EXPECT_NE(unsuppressed.status, 0) << unsuppressed.output;
    EXPECT_NE(unsuppressed.output.find("LeakSanitizer: detected memory leaks"), std::string::npos)
        << unsuppressed.output;
    EXPECT_NE(unsuppressed.output.find("in LeakProbeLeak"), std::string::npos) << unsuppressed.output;
    EXPECT_EQ(unsuppressed.output.find("<unknown module>"), std::string::npos) << unsuppressed.output;

    const ScriptRun suppressed = RunAlone("DISABLED_LeaksInsideAModuleItCloses", folder.File("lsan.supp"));
    EXPECT_EQ(suppressed.status, 0) << suppressed.output;

    const ScriptRun ours = RunAlone("DISABLED_LeaksInItsOwnCodeToo", folder.File("lsan.supp"));
    EXPECT_NE(ours.status, 0) << ours.output;
    EXPECT_NE(ours.output.find("LeaksInItsOwnCodeToo"), std::string::npos) << ours.output;
    EXPECT_NE(ours.output.find("LeakCheckTest.cpp"), std::string::npos) << ours.output;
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
