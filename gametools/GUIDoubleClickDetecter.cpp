/*
 * Holds a small state machine. A press on a watched window records that window and the time, each
 * release advances the phase, and the second release within the time limit sets detected for one
 * Update. A press outside the watched windows cancels the sequence, and a press on another watched
 * window restarts it there.
 */
#include "gametools/GUIDoubleClickDetecter.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Timer.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace GameTools {

GUIDoubleClickDetecter::GUIDoubleClickDetecter(Brassmoth::Engine* engine)
    : timers(engine->GetTimerManager()), controls(engine->GetControls()) {}

void GUIDoubleClickDetecter::AddWindow(Brassmoth::GUIWindow* window) {
    windows.push_back(window);
}

void GUIDoubleClickDetecter::RemoveWindow(Brassmoth::GUIWindow* window) {
    if (window == nullptr)
        return;
    auto found = std::find(windows.begin(), windows.end(), window);
    if (found != windows.end())
        windows.erase(found);
    // A window that goes can no longer be the pending one.
    if (pendingWindow == window && std::find(windows.begin(), windows.end(), window) == windows.end()) {
        Cancel();
        pendingWindow = nullptr;
    }
}

Brassmoth::GUIWindow* GUIDoubleClickDetecter::HitWindow() const {
    for (Brassmoth::GUIWindow* window : windows)
        if (window != nullptr && window->IsVisible() && window->IsHovered())
            return window;
    return nullptr;
}

void GUIDoubleClickDetecter::Cancel() {
    firstPressTime = -1.0f;
    phase = 0;
}

void GUIDoubleClickDetecter::Update() {
    // Cleared first, so a detection is reported for one Update only.
    detected = false;
    const float now = timers->GetFrameTimer()->GetTime();
    const bool pressed = controls->IsKeyPressed("MOUSE1");
    const bool down = controls->IsKeyDown("MOUSE1");

    // A negative firstPressTime means no sequence is running.
    if (firstPressTime < 0.0f || now - firstPressTime >= DoubleClickTime) {
        // Only a new press counts: a sequence that ran past the time starts over.
        if (pressed) {
            if (Brassmoth::GUIWindow* hit = HitWindow()) {
                pendingWindow = hit;
                firstPressTime = now;
                phase = 1;
            }
        }
    } else if (pressed) {
        Brassmoth::GUIWindow* hit = HitWindow();
        if (hit == nullptr) {
            Cancel();
            pendingWindow = nullptr;
        } else if (hit != pendingWindow) {
            pendingWindow = hit;
            firstPressTime = now;
            phase = 1;
        }
    } else if (wasDown && !down) {
        // Trace: press (phase 1), release (phase 2), press on the same window (unchanged), then
        // release within 0.6 s. The phase is now 2, so the double click is detected.
        if (phase < 2) {
            ++phase;
        } else {
            Cancel();
            detected = true;
        }
    }
    wasDown = down;
}

}  // namespace GameTools
