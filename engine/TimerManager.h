#pragma once

// Owns every Timer and keeps the frame clock. The Engine creates one manager
// for its whole life and calls Update once per frame (the framework also calls
// it while the game is paused for focus loss). GetDelta is the frame's time
// step in seconds, clamped to [0.001, 0.1]: the time base of every animation,
// particle, sound fade and game rule. Main thread only; nothing throws.

#include "engine/Timer.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Brassmoth {

class TimerManager {
public:
    TimerManager();
    virtual ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    void Update();

    // A new running timer owned by the manager; free it with RemoveTimer.
    Timer* CreateTimer(float startSeconds, bool highResolution);
    // Deletes a timer this manager created. Null, or a timer the manager does
    // not hold, is ignored (the caller keeps a foreign timer).
    void RemoveTimer(Timer* timer);

    float GetDelta() const { return delta; }
    std::uint32_t GetFramesPerSecond() const { return framesPerSecond; }
    // The manager's own frame clock (a registered timer like any other).
    const Timer* GetFrameTimer() const { return frameTimer; }
    // The slot a timer occupies, or -1 when the manager does not hold it
    // (for diagnostics: slots are reused, the one freed last first).
    int GetSlot(const Timer* timer) const;

private:
    void AddTimer(Timer* timer);

    std::uint32_t period = 0;
    std::vector<Timer*> timers;
    std::vector<std::size_t> usedIndices;
    std::deque<std::size_t> freeIndices;
    Timer* frameTimer = nullptr;
    float lastTime = 0.0f;
    float delta = 0.0f;
    std::uint32_t framesPerSecond = 0;
    std::uint32_t frameCount = 0;
    float secondAccumulator = 0.0f;
};

}  // namespace Brassmoth
