#pragma once

// The fatal message box: the last thing the program shows when an error ends
// it. The box has the error icon and no owner window; its text is narrow text
// in the current code page (converted to UTF-8 for the window system). The
// same line always goes to standard error as well, and only there when no
// display can be reached. Never throws and never fails loudly: a box that
// cannot be shown leaves the standard-error line alone, and the caller
// learns of it from the result.
//
// SIGINT, SIGHUP, SIGQUIT or SIGTERM to the program while the box is up
// closes it (the box runs in a process group of its own, ended with it) and
// ShowErrorBox returns ProgramEnding at once, so the program ends as it
// would after the box's button; the program's own handlers of the four are
// back by then, and so is the program's handling of SIGCHLD (the default
// while the box is up, so that the box's process is there to be waited for
// even where the program ignores it). The program's end by any other means
// (SIGKILL included) ends the box's group too. A box ended from outside
// without its button (its process or the window system's process below it
// ended by a signal, or the display closed the window system's box: its
// client removed, or the display ended) ends the rest of its group (the
// window system's box, which would stay on screen without an owner) before
// ShowErrorBox returns EndedFromOutside. NotShown is only for a box that
// never came up.
//
// The window system's box lays out the lines it is given and breaks none: the
// box gets the text in lines of at most ErrorBoxLineLength characters, a
// longer line broken at its last space within the length, else after its last
// path separator, else within the word. Standard error, the log and a recorder
// get the text as it was given.
//
// Tests install a recorder that takes the caption and the UTF-8 text instead
// of a box being shown (standard error still gets its line). Main thread only.

#include <cstddef>
#include <functional>
#include <string>

namespace Platform {

// How a box ended.
struct ErrorBoxEnd {
    enum class How {
        Button,            // its button closed it, or a recorder took it
        ProgramEnding,     // an ending signal to the program closed it
        NotShown,          // it never came up: no display could be reached, or the window system refused the box
        EndedFromOutside,  // it came up and was ended from outside before its button
    };
    How how;
    // EndedFromOutside: the signal that ended the box's process or its window
    // system's process; 0 when the display closed it. Else 0.
    int signal;
};

// The most characters (UTF-8 code points) in a line of the box's window. SDL's
// box sets its text in a 12-point sans serif: at 100 dpi, lines of 72
// characters make it some 690 pixels wide for a path and 860 for capitals, so
// that it fits a 1024-pixel screen.
constexpr std::size_t ErrorBoxLineLength = 72;

ErrorBoxEnd ShowErrorBox(const std::string& caption, const std::string& text);

// Called with (caption, UTF-8 text) in place of the box; null shows boxes again.
using ErrorBoxRecorder = std::function<void(const std::string& caption, const std::string& text)>;
void SetErrorBoxRecorder(ErrorBoxRecorder recorder);

// What shows the box inside the box's process and waits for its button: true
// when its button ended it. SDL's box, or a test's stand-in for one (null:
// SDL's). The window system's box runs in a process the shower starts and
// waits for: one of those ended by a signal, or by Xlib's exit status 1 when
// its display is gone, is the box ended from outside; any other failure is a
// box that never came up.
using ErrorBoxShower = bool (*)(const std::string& caption, const std::string& text);
void SetErrorBoxShowerForTests(ErrorBoxShower shower);

}  // namespace Platform
