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
// back by then. The program's end by any other means (SIGKILL included) ends
// the box's group too. The box's own process ended from outside, without its
// button, ends the rest of its group (the window system's box, which would
// stay on screen without an owner) before ShowErrorBox returns ProcessEnded.
//
// Tests install a recorder that takes the caption and the UTF-8 text instead
// of a box being shown (standard error still gets its line). Main thread only.

#include <functional>
#include <string>

namespace Platform {

// How a box ended.
struct ErrorBoxEnd {
    enum class How {
        Button,         // its button closed it, or a recorder took it
        ProgramEnding,  // an ending signal to the program closed it
        NotShown,       // no display could be reached, or the window system refused the box
        ProcessEnded,   // its process was ended from outside before its button
    };
    How how;
    int signal;  // ProcessEnded: the signal that ended the box's process; else 0
};

ErrorBoxEnd ShowErrorBox(const std::string& caption, const std::string& text);

// Called with (caption, UTF-8 text) in place of the box; null shows boxes again.
using ErrorBoxRecorder = std::function<void(const std::string& caption, const std::string& text)>;
void SetErrorBoxRecorder(ErrorBoxRecorder recorder);

// What shows the box inside the box's process and waits for its button (true
// when it was shown): SDL's box, or a test's stand-in for one (null: SDL's).
using ErrorBoxShower = bool (*)(const std::string& caption, const std::string& text);
void SetErrorBoxShowerForTests(ErrorBoxShower shower);

}  // namespace Platform
