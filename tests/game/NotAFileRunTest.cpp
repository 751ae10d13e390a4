// Something other than a file in a file's place: a FIFO, a folder or a link
// to /dev/zero where the game opens one of the player's files, its log, a
// data file or a window picture. The whole program runs in a process of its
// own (an open that waits would stop it for good), from a fresh user folder
// to the main menu (tools/scriptedplay/DamagedRun.h). Each row ends in its
// outcome within StartSeconds, a line of the log (the log's own file: of
// standard error) naming the file, and a program that got to the main menu
// ends within TermSeconds of SIGTERM.

#include "tests/support/DisplayLock.h"
#include "tests/support/TempDir.h"
#include "tools/scriptedplay/DamagedRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ScriptedPlay::Damage;
using Clock = std::chrono::steady_clock;

constexpr double StartSeconds = 60.0;
constexpr double TermSeconds = 2.0;
// The run's own checks after the program's end take their time too: a
// process still there this much later is killed.
constexpr double ReportSeconds = 10.0;

struct File {
    const char* name;  // the test's name
    const char* file;  // in the user folder, or root-relative for the game's own
    bool playerFile;
    const char* outcome;  // "a" or "c" (DamagedRun.h)
};

// clang-format off
const File Files[] = {
    {"ProfileList",  "profiles.pmf",               true,  "a"},
    {"HighScores",   "high_scores.hsf",            true,  "a"},
    {"Settings",     "Mossgarden.ini",             true,  "a"},
    {"Log",          "Mossgarden.html",            true,  "a"},
    {"Profile",      "profiles\\Ada.prf",          true,  "a"},
    {"Font",         "data\\ui\\fonts\\f0.fnt",    false, "c"},
    {"WindowIcon",   "data\\ui\\icon.bmp",         false, "a"},
};
// clang-format on

void PrintTo(const File& file, std::ostream* out) {
    *out << file.file;
}

const Damage Kinds[] = {Damage::ReplacedByFifo, Damage::ReplacedByFolder, Damage::LinkedToDevZero};

using Case = std::tuple<File, Damage>;

// How the run's process went, from what it told through its pipe.
struct Ending {
    bool arrived = false;       // at the main menu
    double startSeconds = 0.0;  // until the arrival, the run's end or the give-up
    double termSeconds = -1.0;  // from SIGTERM to the program's end; -1 without SIGTERM
    bool killed = false;        // still there well after SIGTERM: SIGKILL
    bool told = false;          // the run's outcome came back
    std::string outcome;        // DamagedRun.h's "a", "c" or "fault"
    std::string detail;         // the line naming the file, or what went wrong
};

// Waits up to seconds for the descriptor to be readable; false on time out.
bool Readable(int descriptor, double seconds) {
    pollfd wanted{descriptor, POLLIN, 0};
    return poll(&wanted, 1, static_cast<int>(seconds * 1000)) > 0;
}

// Waits up to seconds for the process to end; SIGKILL after that.
bool EndsWithin(pid_t child, double seconds) {
    const Clock::time_point start = Clock::now();
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > seconds) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The run's outcome line: outcome, detail, the program's end (nanoseconds on
// the monotonic clock), separated by tabs.
std::string OutcomeLine(const ScriptedPlay::DamagedResult& result) {
    const auto ended = std::chrono::duration_cast<std::chrono::nanoseconds>(result.ended.time_since_epoch());
    return std::string(ScriptedPlay::OutcomeName(result.outcome)) + "\t" + result.detail + "\t" +
           std::to_string(ended.count());
}

// The program with the file replaced, in a process of its own whose standard
// error goes to a file; SIGTERM once it is at the main menu or has not got
// there within StartSeconds.
Ending RunInItsOwnProcess(const File& file, Damage damage, const std::string& standardError) {
    int pipeEnds[2];
    Ending ending;
    if (pipe(pipeEnds) != 0)
        return ending;
    std::fflush(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int errors = open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, 2);
        close(errors);
        ScriptedPlay::RunExtras extras;
        extras.playerFile = file.playerFile;
        extras.standardError = standardError;
        extras.arrived = [&pipeEnds] {
            if (write(pipeEnds[1], "A", 1) != 1)
                _exit(3);
        };
        const std::string line = "R" + OutcomeLine(ScriptedPlay::RunDamaged(MOSSGARDEN_GAME_ROOT, file.file, damage,
                                                                            ScriptedPlay::RouteFor(file.file), extras));
        const bool written = write(pipeEnds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
        std::fflush(nullptr);
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return ending;
    }
    char first = 0;
    const bool spoke = Readable(pipeEnds[0], StartSeconds) && read(pipeEnds[0], &first, 1) == 1;
    ending.startSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    ending.arrived = spoke && first == 'A';
    Clock::time_point asked{};
    if (!spoke || ending.arrived) {
        kill(child, SIGTERM);
        asked = Clock::now();
    }
    ending.killed = !EndsWithin(child, TermSeconds + ReportSeconds);
    std::string said(spoke ? 1 : 0, first);
    char buffer[512];
    for (ssize_t got; Readable(pipeEnds[0], 0.1) && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);

    const std::size_t mark = said.find('R');
    const std::size_t firstTab = said.find('\t', mark);
    const std::size_t lastTab = said.rfind('\t');
    ending.told = mark != std::string::npos && firstTab != std::string::npos && lastTab > firstTab;
    if (ending.told) {
        ending.outcome = said.substr(mark + 1, firstTab - mark - 1);
        ending.detail = said.substr(firstTab + 1, lastTab - firstTab - 1);
    }
    if (asked != Clock::time_point{}) {
        const Clock::time_point ended =
            ending.told ? Clock::time_point(std::chrono::nanoseconds(std::stoll(said.substr(lastTab + 1))))
                        : Clock::now();
        ending.termSeconds = std::chrono::duration<double>(ended - asked).count();
    }
    return ending;
}

class NotAFileRun : public ::testing::TestWithParam<Case> {};

TEST_P(NotAFileRun, StartsWithinItsTimeNamingTheFileAndEndsOnSigterm) {
    TestSupport::DisplayLock displayLock;
    const File& file = std::get<0>(GetParam());
    const Damage damage = std::get<1>(GetParam());
    const std::string what = std::string(file.file) + " " + ScriptedPlay::DamageName(damage);
    TestSupport::TempDir folder;
    const Ending ending = RunInItsOwnProcess(file, damage, folder.File("stderr"));
    const std::string context = "; the program's standard error:\n" + folder.Read("stderr").substr(0, 4000);
    RecordProperty("logLine", ending.detail);
    RecordProperty("startSeconds", std::to_string(ending.startSeconds));
    RecordProperty("termSeconds", std::to_string(ending.termSeconds));

    EXPECT_LT(ending.startSeconds, StartSeconds) << what << ": neither the main menu nor an end" << context;
    if (ending.termSeconds >= 0) {
        EXPECT_FALSE(ending.killed) << what << ": still running " << TermSeconds + ReportSeconds << " s after SIGTERM";
        EXPECT_LT(ending.termSeconds, TermSeconds) << what << ": seconds from SIGTERM to the program's end";
    }
    ASSERT_TRUE(ending.told) << what << ": the run gave no outcome" << context;
    EXPECT_EQ(ending.outcome, file.outcome) << what << ": " << ending.detail << context;
    if (std::string(file.outcome) == "a") {
        EXPECT_TRUE(ending.arrived) << what << ": the main menu was not reached";
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Damage damage = std::get<1>(info.param);
    const char* kind = damage == Damage::ReplacedByFifo     ? "Fifo"
                       : damage == Damage::ReplacedByFolder ? "Folder"
                                                            : "LinkToDevZero";
    return std::string(std::get<0>(info.param).name) + kind;
}

INSTANTIATE_TEST_SUITE_P(InTheFilesPlace, NotAFileRun,
                         ::testing::Combine(::testing::ValuesIn(Files), ::testing::ValuesIn(Kinds)), CaseName);

}  // namespace
