#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SDL.h>
#include <signal.h>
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

volatile std::sig_atomic_t terminateAsked = 0;

void AskTerminate(int) {
    terminateAsked = 1;
}

// The box in a process group of its own, so that SIGTERM, which must still
// end the program while the box waits for its button, ends the box too:
// SDL's X11 box runs in a process it forks and waits for, deaf to signals.
// SIGTERM closes the box and returns true (it was shown); the caller goes on
// to end as it would after the button.
bool ShowBoxUntilTerminated(const std::string& caption, const std::string& text) {
    struct sigaction terminate = {}, previous = {};
    terminate.sa_handler = &AskTerminate;
    sigemptyset(&terminate.sa_mask);
    terminateAsked = 0;
    sigaction(SIGTERM, &terminate, &previous);
    const pid_t box = fork();
    if (box == 0) {
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        _exit(Shower()(caption, text) ? 0 : 1);
    }
    bool shown = false;
    if (box < 0) {
        shown = Shower()(caption, text);
    } else {
        setpgid(box, box);  // whichever of the two runs first
        int status = 0;
        for (;;) {
            const pid_t ended = waitpid(box, &status, WNOHANG);
            if (ended == box) {
                shown = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                break;
            }
            if (ended < 0 && errno != EINTR)
                break;
            if (terminateAsked) {
                kill(-box, SIGKILL);
                kill(box, SIGKILL);
                while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
                }
                shown = true;
                break;
            }
            const timespec pause = {0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    sigaction(SIGTERM, &previous, nullptr);
    return shown;
}

}  // namespace

bool ShowErrorBox(const std::string& caption, const std::string& text) {
    const std::string utf8Caption = NarrowToUtf8(caption);
    const std::string utf8Text = NarrowToUtf8(text);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (Recorder()) {
        try {
            Recorder()(utf8Caption, utf8Text);
        } catch (...) {
        }
        return true;
    }
    if (!HasDisplay())
        return false;
    return ShowBoxUntilTerminated(utf8Caption, utf8Text);
}

void SetErrorBoxRecorder(ErrorBoxRecorder recorder) {
    Recorder() = std::move(recorder);
}

void SetErrorBoxShowerForTests(ErrorBoxShower shower) {
    Shower() = shower != nullptr ? shower : &ShowSdlBox;
}

}  // namespace Platform
