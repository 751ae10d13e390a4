#pragma once

// A pausable clock reading seconds since its own zero. Timers are made and
// owned by the TimerManager (TimerManager::CreateTimer); nobody else deletes
// them. Main thread only; GetTime changes nothing.

#include <cstdint>

namespace Brassmoth {

class Timer {
public:
    // highResolution reads the high-resolution counter, otherwise the
    // millisecond clock. The timer starts running at startSeconds.
    Timer(float startSeconds, bool highResolution);
    virtual ~Timer() = default;

    float GetTime() const;
    void SetPaused(bool pause);
    // Makes the current reading equal to seconds and leaves the timer running.
    void SetTime(float seconds);

    bool IsPaused() const { return paused; }
    bool IsHighResolution() const { return highResolution; }

private:
    bool highResolution;
    bool paused = false;
    std::int64_t frequency = 0;
    std::int64_t startCount = 0;
    std::int64_t pauseCount = 0;
    std::uint32_t startMilliseconds = 0;
    std::uint32_t pauseMilliseconds = 0;
};

}  // namespace Brassmoth
