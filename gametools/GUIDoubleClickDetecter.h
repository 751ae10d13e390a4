#pragma once

// Recognises a double click of the left mouse button on one of a list of
// watched GUI windows: press, release, press, release on the same window, the
// second release less than 0.6 seconds after the first press. Polled: the
// owner calls Update once per frame after the GUI manager has processed input
// (so the windows' hovered flags are current) and then reads the result.
//
// The windows are watched by plain pointer and not owned: an owner removes a
// window with RemoveWindow before it destroys it. Main thread only.

#include <cstdint>
#include <vector>

namespace Brassmoth {
class Controls;
class Engine;
class GUIWindow;
class TimerManager;
}  // namespace Brassmoth

namespace GameTools {

class GUIDoubleClickDetecter {
public:
    // From the first press to the second release.
    static constexpr float DoubleClickTime = 0.6f;

    explicit GUIDoubleClickDetecter(Brassmoth::Engine* engine);
    GUIDoubleClickDetecter(const GUIDoubleClickDetecter&) = delete;
    GUIDoubleClickDetecter& operator=(const GUIDoubleClickDetecter&) = delete;

    // A window may be added twice; RemoveWindow takes out its first
    // occurrence and ignores a null or unlisted window.
    void AddWindow(Brassmoth::GUIWindow* window);
    void RemoveWindow(Brassmoth::GUIWindow* window);

    void Update();

    // Whether the last Update saw a double click, and on which window (after
    // a detection it still names the window double-clicked).
    bool IsDoubleClicked() const { return detected; }
    Brassmoth::GUIWindow* GetWindow() const { return pendingWindow; }

private:
    // The first visible, hovered watched window in list order.
    Brassmoth::GUIWindow* HitWindow() const;
    void Cancel();

    Brassmoth::TimerManager* timers;
    Brassmoth::Controls* controls;
    std::vector<Brassmoth::GUIWindow*> windows;
    float firstPressTime = -1.0f;
    bool wasDown = false;
    // 0 nothing pending, 1 first press seen, 2 first click complete.
    std::uint32_t phase = 0;
    bool detected = false;
    Brassmoth::GUIWindow* pendingWindow = nullptr;
};

}  // namespace GameTools
