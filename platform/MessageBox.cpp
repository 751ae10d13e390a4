#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {

namespace {

ErrorBoxRecorder& Recorder() {
    static ErrorBoxRecorder recorder;
    return recorder;
}

bool ShowSdlBox(const std::string& caption, const std::string& text) {
    // SDL starts what it needs for the box itself; the game's window is gone by now.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

ErrorBoxShower& Shower() {
    static ErrorBoxShower shower = &ShowSdlBox;
    return shower;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The signals that ask the program to end from outside: the terminal's
// Ctrl+C, Ctrl+\ and hang-up, and kill's default.
constexpr int EndingSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};
// What the box's process gets when the program is gone. Not one of the
// ending signals, which the window system's box may ignore.
constexpr int ProgramGoneSignal = SIGUSR1;

volatile std::sig_atomic_t endAsked = 0;

void AskEnd(int) {
    endAsked = 1;
}

// The window system's box waits in a process below the box's own, which no
// request of ours reaches: the whole group goes.
void EndOwnGroup(int) {
    kill(-getpid(), SIGKILL);
    _exit(1);
}

// Runs in the box's process, a group leader by now: the program's end, by
// any signal or SIGKILL, ends the box's group too. The request is tied to
// the thread that forked, which is why boxes come from the main thread only.
void FollowProgram(pid_t program) {
    struct sigaction gone = {};
    gone.sa_handler = &EndOwnGroup;
    sigemptyset(&gone.sa_mask);
    sigaction(ProgramGoneSignal, &gone, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, ProgramGoneSignal);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    prctl(PR_SET_PDEATHSIG, ProgramGoneSignal);
    if (getppid() != program)  // gone before the request was made
        _exit(1);
}

// How the box's process tells the program how the box ended, where it does
// not end by a signal itself.
constexpr int ButtonExit = 0;
constexpr int NotShownExit = 1;
constexpr int DisplayClosedExit = 2;
constexpr int WindowSignalledExit = 128;  // + the signal that ended the window system's process

// Xlib's exit status when its display connection is lost (its client removed
// from the display, or the display ended): its default I/O error handler's.
constexpr int DisplayLostStatus = 1;

// The end of the processes the box's process starts, the window system's box
// among them: -1 none ended from outside; 0 the display closed one; else the
// signal that ended one. The shower waits for them itself.
volatile std::sig_atomic_t windowEnd = -1;

void SeeWindowEnd(int, siginfo_t* info, void*) {
    if (windowEnd >= 0)
        return;
    if (info->si_code == CLD_KILLED || info->si_code == CLD_DUMPED)
        windowEnd = info->si_status;
    else if (info->si_code == CLD_EXITED && info->si_status == DisplayLostStatus)
        windowEnd = 0;
}

// Runs in the box's process: the box came up when the window system's
// process was ended from outside (SDL tells that apart from a box it could
// not show only by its error text).
void WatchWindowProcess() {
    struct sigaction seen = {};
    seen.sa_sigaction = &SeeWindowEnd;
    seen.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&seen.sa_mask);
    sigaction(SIGCHLD, &seen, nullptr);
}

int BoxProcessExit(bool button) {
    if (button)
        return ButtonExit;
    if (windowEnd > 0)
        return WindowSignalledExit + windowEnd;
    return windowEnd == 0 ? DisplayClosedExit : NotShownExit;
}

ErrorBoxEnd EndFromBoxExit(int code) {
    if (code == ButtonExit)
        return {ErrorBoxEnd::How::Button, 0};
    if (code == DisplayClosedExit)
        return {ErrorBoxEnd::How::EndedFromOutside, 0};
    if (code > WindowSignalledExit)
        return {ErrorBoxEnd::How::EndedFromOutside, code - WindowSignalledExit};
    return {ErrorBoxEnd::How::NotShown, 0};
}

bool ContinuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The text in lines of at most ErrorBoxLineLength characters (the header says
// where a long line breaks). A space at a break gives way to it.
std::string InBoxLines(const std::string& text) {
    std::string lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t from = start;
        for (;;) {
            // The byte after the line's first ErrorBoxLineLength characters.
            std::size_t cut = from, characters = 0;
            while (cut < end && characters < ErrorBoxLineLength) {
                ++cut;
                while (cut < end && ContinuesCharacter(text[cut]))
                    ++cut;
                ++characters;
            }
            if (cut == end)
                break;
            std::size_t space = cut;
            while (space > from && text[space] != ' ')
                --space;
            if (space > from) {
                lines.append(text, from, space - from).push_back('\n');
                from = space + 1;
                continue;
            }
            std::size_t after = cut;
            while (after > from + 1 && text[after - 1] != '\\' && text[after - 1] != '/')
                --after;
            if (after > from + 1)
                cut = after;
            lines.append(text, from, cut - from).push_back('\n');
            from = cut;
        }
        lines.append(text, from, end - from);
        if (end < text.size())
            lines.push_back('\n');
        start = end + 1;
    }
    return lines;
}

// The box in a process group of its own, so that an ending signal, which
// must still end the program while the box waits for its button, ends the
// box too: SDL's X11 box runs in a process it forks and waits for, deaf to
// signals, and only the program's group hears the terminal. The signal closes
// the box, and the caller goes on to end as it would after the button. The
// handlers stand in for any the program has (SDL's queue a quit that nobody
// reads while the box waits) and are put back afterwards. However the box's
// process ends, what is left of its group ends with it: killed from outside,
// it leaves the window system's box on screen with no one to wait for it.
ErrorBoxEnd ShowBoxUntilEnded(const std::string& caption, const std::string& text) {
    const std::string lines = InBoxLines(text);
    struct sigaction end = {}, previous[std::size(EndingSignals)] = {};
    end.sa_handler = &AskEnd;
    sigemptyset(&end.sa_mask);
    endAsked = 0;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        sigaction(EndingSignals[i], &end, &previous[i]);
    // A program started with SIGCHLD ignored (as some launchers start one)
    // would have the box's process collected by the system at its end, and
    // could neither see that end nor keep the box's group id from reuse.
    struct sigaction childDefault = {}, previousChild = {};
    childDefault.sa_handler = SIG_DFL;
    sigemptyset(&childDefault.sa_mask);
    sigaction(SIGCHLD, &childDefault, &previousChild);
    const pid_t program = getpid();
    const pid_t box = fork();
    if (box == 0) {
        setpgid(0, 0);
        for (int ending : EndingSignals)
            signal(ending, SIG_DFL);
        FollowProgram(program);
        WatchWindowProcess();
        _exit(BoxProcessExit(Shower()(caption, lines)));
    }
    ErrorBoxEnd ended = {ErrorBoxEnd::How::NotShown, 0};
    if (box < 0) {
        if (Shower()(caption, lines))
            ended.how = ErrorBoxEnd::How::Button;
    } else {
        setpgid(box, box);  // whichever of the two runs first
        int status = 0;
        for (;;) {
            // Seen, not yet collected: until it is, the box's id, which is
            // its group's, cannot be given to another process.
            siginfo_t seen = {};
            const int waited = waitid(P_PID, static_cast<id_t>(box), &seen, WEXITED | WNOHANG | WNOWAIT);
            if (waited == 0 && seen.si_pid == box) {
                kill(-box, SIGKILL);
                while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
                }
                if (WIFSIGNALED(status))
                    ended = {ErrorBoxEnd::How::EndedFromOutside, WTERMSIG(status)};
                else if (WIFEXITED(status))
                    ended = EndFromBoxExit(WEXITSTATUS(status));
                break;
            }
            if (waited < 0 && errno != EINTR)
                break;
            if (endAsked) {
                kill(-box, SIGKILL);
                kill(box, SIGKILL);
                while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
                }
                ended.how = ErrorBoxEnd::How::ProgramEnding;
                break;
            }
            const timespec pause = {0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    sigaction(SIGCHLD, &previousChild, nullptr);
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        sigaction(EndingSignals[i], &previous[i], nullptr);
    return ended;
}

}  // namespace

ErrorBoxEnd ShowErrorBox(const std::string& caption, const std::string& text) {
    const std::string utf8Caption = NarrowToUtf8(caption);
    const std::string utf8Text = NarrowToUtf8(text);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (Recorder()) {
        try {
            Recorder()(utf8Caption, utf8Text);
        } catch (...) {
        }
        return {ErrorBoxEnd::How::Button, 0};
    }
    if (!HasDisplay())
        return {ErrorBoxEnd::How::NotShown, 0};
    return ShowBoxUntilEnded(utf8Caption, utf8Text);
}

void SetErrorBoxRecorder(ErrorBoxRecorder recorder) {
    Recorder() = std::move(recorder);
}

void SetErrorBoxShowerForTests(ErrorBoxShower shower) {
    Shower() = shower != nullptr ? shower : &ShowSdlBox;
}

}  // namespace Platform
