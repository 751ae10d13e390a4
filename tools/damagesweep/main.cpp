// The damaged-install sweep: every file of the data builder's manifest,
// each damaged every way that fits it (deleted; cut to half; cut to 10
// bytes; random bytes of the same size; emptied; one bit flipped in its first
// 16 bytes; a picture's size fields oversized; a text file's first number
// read as 1), one scripted run of the whole program per file and damage
// going to the screen or level that reads the file
// (tools/scriptedplay/DamagedRun.h); the level catalogue's runs start with a
// stored player whose files must come through unchanged. The files go
// folder by folder in turn, so that a sweep cut short has tried each kind.
// Prints one table row per run as it ends, file | damage | outcome | detail, then the count per
// outcome and every row that is neither (a) nor (c).
//
//   damagesweep [--jobs N] [--root FOLDER] [--only TEXT] [--minutes M]
//
// Runs go side by side, each in a process of its own on an X server of its
// own (Xvfb, started and stopped here: the runs warp the pointer and force
// the focus); --jobs sets how many (default 3), --root the game's folder
// (default the build's), --only keeps the files whose names hold TEXT,
// --minutes starts no run after M minutes (the runs not started count as
// "not run"). A run that ends without its row is a crash (with its signal),
// the watchdog's exit code 124 or a run over RunLimit seconds a hang.
//
//   damagesweep --row NAME DAMAGE --root FOLDER
//
// is one run (DAMAGE 0 to 7, in the order above); it prints its row on
// standard output and is what the sweep starts.

#include "tools/databuild/Manifest.h"
#include "tools/scriptedplay/DamagedRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ScriptedPlay::Damage;
using Clock = std::chrono::steady_clock;

constexpr double RunLimit = 600.0;
constexpr Damage Damages[] = {Damage::Deleted,          Damage::CutToHalf,     Damage::CutToTen,
                              Damage::RandomBytes,      Damage::Emptied,       Damage::HeaderBitFlipped,
                              Damage::OversizedPicture, Damage::CountReadAsOne};
constexpr int DamageCount = static_cast<int>(sizeof(Damages) / sizeof(Damages[0]));
const char* const RowMark = "ROW\t";

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t' || c == '|')
            c = ' ';
    return text;
}

int RunOne(const std::string& root, const std::string& name, int damage) {
    const ScriptedPlay::DamagedResult result =
        ScriptedPlay::RunDamaged(root, name, Damages[damage], ScriptedPlay::RouteFor(name));
    std::cout << RowMark << ScriptedPlay::OutcomeName(result.outcome) << "\t" << OneLine(result.detail) << "\t"
              << result.frames << "\t" << result.seconds << std::endl;
    return 0;
}

// An X server of our own: Xvfb tells its display number through a pipe.
struct Server {
    pid_t pid = -1;
    std::string display;
};

Server StartServer() {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return {};
    }
    return Server{pid, ":" + number};
}

struct Job {
    std::string name;
    int damage = 0;
    std::string outcome = "not run";
    std::string detail;
};

struct Running {
    std::size_t job;
    pid_t pid;
    std::string output;
    Clock::time_point start;
    std::size_t slot;
};

// The job's row from the run's output, else what ended it.
void Finish(Job& job, const Running& run, int status, bool timedOut) {
    std::ifstream in(run.output);
    std::string line, tail;
    while (std::getline(in, line)) {
        if (line.rfind(RowMark, 0) == 0) {
            std::istringstream fields(line.substr(std::strlen(RowMark)));
            std::getline(fields, job.outcome, '\t');
            std::getline(fields, job.detail, '\t');
            std::remove(run.output.c_str());
            return;
        }
        if (!line.empty())
            tail = line;
    }
    std::remove(run.output.c_str());
    if (timedOut) {
        job.outcome = "hang";
        job.detail = "still running after " + std::to_string(int(RunLimit)) + " s";
    } else if (WIFSIGNALED(status)) {
        job.outcome = "crash";
        job.detail = "signal " + std::to_string(WTERMSIG(status)) + ": " + OneLine(tail);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 124) {
        job.outcome = "hang";
        job.detail = OneLine(tail);
    } else {
        job.outcome = "crash";
        job.detail = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " +
                     OneLine(tail);
    }
}

int Sweep(const std::string& self, const std::string& root, std::size_t jobs, const std::string& only,
          double minutes) {
    // Folder by folder in turn, one file of each at a time: a sweep stopped
    // early has still tried every kind of file.
    std::map<std::string, std::vector<std::string>> byFolder;
    std::vector<std::string> folderOrder;
    for (const DataBuild::ManifestEntry& entry : DataBuild::GameManifest()) {
        if (!only.empty() && entry.name.find(only) == std::string::npos)
            continue;
        const std::string folder = entry.name.substr(0, entry.name.find_last_of('\\') + 1);
        if (byFolder.count(folder) == 0)
            folderOrder.push_back(folder);
        byFolder[folder].push_back(entry.name);
    }
    std::vector<Job> list;
    for (std::size_t turn = 0, added = 1; added != 0; ++turn) {
        added = 0;
        for (const std::string& folder : folderOrder) {
            const std::vector<std::string>& names = byFolder[folder];
            if (turn >= names.size())
                continue;
            std::string relative = names[turn];
            std::replace(relative.begin(), relative.end(), '\\', '/');
            std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (int damage = 0; damage < DamageCount; ++damage)
                if (ScriptedPlay::DamageFits(names[turn], bytes, Damages[damage]))
                    list.push_back(Job{names[turn], damage, "not run", ""});
            ++added;
        }
    }
    std::vector<Server> servers;
    for (std::size_t i = 0; i < jobs; ++i) {
        Server server = StartServer();
        if (server.pid < 0) {
            std::cerr << "damagesweep: cannot start Xvfb\n";
            break;
        }
        servers.push_back(server);
    }
    if (servers.empty())
        return 2;

    const std::string folder = (std::filesystem::temp_directory_path() / "damagesweep-XXXXXX").string();
    std::vector<char> pattern(folder.begin(), folder.end());
    pattern.push_back('\0');
    if (mkdtemp(pattern.data()) == nullptr)
        return 2;
    const std::string outputs = pattern.data();

    std::cout << "file | damage | outcome | detail" << std::endl;
    std::vector<Running> running;
    std::vector<bool> slotBusy(servers.size(), false);
    std::size_t next = 0, done = 0;
    const Clock::time_point sweepStart = Clock::now();
    const auto starting = [&] {
        return next < list.size() &&
               (minutes <= 0.0 || std::chrono::duration<double>(Clock::now() - sweepStart).count() < minutes * 60.0);
    };
    while (done < list.size() && (!running.empty() || starting())) {
        for (std::size_t slot = 0; slot < servers.size() && starting(); ++slot) {
            if (slotBusy[slot])
                continue;
            Running run{next, -1, outputs + "/" + std::to_string(next) + ".txt", Clock::now(), slot};
            const pid_t pid = fork();
            if (pid == 0) {
                const int out = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(out, 1);
                dup2(out, 2);
                setenv("DISPLAY", servers[slot].display.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
                const std::string damage = std::to_string(list[next].damage);
                execl(self.c_str(), self.c_str(), "--row", list[next].name.c_str(), damage.c_str(), "--root",
                      root.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            run.pid = pid;
            running.push_back(run);
            slotBusy[slot] = true;
            ++next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (std::size_t i = 0; i < running.size();) {
            int status = 0;
            bool timedOut = false;
            pid_t ended = waitpid(running[i].pid, &status, WNOHANG);
            if (ended == 0 && std::chrono::duration<double>(Clock::now() - running[i].start).count() > RunLimit) {
                kill(running[i].pid, SIGKILL);
                waitpid(running[i].pid, &status, 0);
                ended = running[i].pid;
                timedOut = true;
            }
            if (ended != running[i].pid) {
                ++i;
                continue;
            }
            Job& job = list[running[i].job];
            Finish(job, running[i], status, timedOut);
            ++done;
            std::cout << job.name << " | " << ScriptedPlay::DamageName(Damages[job.damage]) << " | " << job.outcome
                      << " | " << job.detail << std::endl;
            std::cerr << "[" << done << "/" << list.size() << "]\n";
            slotBusy[running[i].slot] = false;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const Server& server : servers) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
    }
    std::filesystem::remove_all(outputs);

    std::map<std::string, std::size_t> counts;
    for (const Job& job : list)
        ++counts[job.outcome];
    std::cout << "\n" << done << " of " << list.size() << " runs in "
              << int(std::chrono::duration<double>(Clock::now() - sweepStart).count()) << " s, " << servers.size()
              << " side by side:";
    for (const auto& [outcome, count] : counts)
        std::cout << " " << outcome << " " << count << ";";
    std::cout << "\nneither (a) nor (c):\n";
    std::size_t others = 0;
    for (const Job& job : list) {
        if (job.outcome == "a" || job.outcome == "c" || job.outcome == "not run")
            continue;
        ++others;
        std::cout << job.name << " | " << ScriptedPlay::DamageName(Damages[job.damage]) << " | " << job.outcome
                  << " | " << job.detail << "\n";
    }
    if (others == 0)
        std::cout << "(none)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = MOSSGARDEN_GAME_ROOT;
    std::size_t jobs = 3;
    std::string only, rowName;
    double minutes = 0.0;
    int rowDamage = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (argument == "--jobs" && i + 1 < argc) {
            jobs = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--minutes" && i + 1 < argc) {
            minutes = std::strtod(argv[++i], nullptr);
        } else if (argument == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (argument == "--row" && i + 2 < argc) {
            rowName = argv[++i];
            rowDamage = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: damagesweep [--jobs N] [--root FOLDER] [--only TEXT] [--minutes M]\n"
                         "       damagesweep --row NAME DAMAGE [--root FOLDER]\n";
            return 2;
        }
    }
    if (rowDamage >= 0) {
        if (rowDamage >= DamageCount)
            return 2;
        return RunOne(root, rowName, rowDamage);
    }
    if (jobs == 0)
        jobs = 1;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 2;
    self[length] = '\0';
    return Sweep(self, root, jobs, only, minutes);
}
