#pragma once
// Fixed-step frame loops for fixtures that drive a scene frame by frame on a
// manual clock: the fixture passes its own frame.
#include <functional>

namespace TestSupport {

// Frames of `step` seconds until the condition holds; false when `seconds`
// run out first (the condition is asked once more at the end).
inline bool RunFramesUntil(const std::function<bool()>& condition, double seconds, double step,
                           const std::function<void()>& frame) {
    for (double waited = 0; waited < seconds; waited += step) {
        if (condition())
            return true;
        frame();
    }
    return condition();
}

// Frames of `step` seconds for `seconds` in all.
inline void RunFrames(double seconds, double step, const std::function<void()>& frame) {
    for (double waited = 0; waited + 1e-9 < seconds; waited += step)
        frame();
}

}  // namespace TestSupport
