/*
 * Keeps a pausable seconds clock on one of two time sources: the 64-bit high-resolution counter
 * divided by its frequency, or the 32-bit millisecond clock. Zero is held as a start count, and
 * pausing freezes the reading at a stored pause count. Resuming moves the start forward by the
 * paused span. SetTime moves the start back: at 10000 ms, SetTime(2.5) stores 7500, and at 11000
 * ms GetTime gives 3.5.
 */
#include "engine/Timer.h"

#include "platform/Clock.h"

namespace Brassmoth {

Timer::Timer(float startSeconds, bool highResolution) : highResolution(highResolution) {
    if (highResolution)
        frequency = Platform::GetCounterFrequency();
    SetTime(startSeconds);
}

float Timer::GetTime() const {
    if (highResolution) {
        std::int64_t now = paused ? pauseCount : Platform::GetCounter();
        // The difference is divided in double and narrowed to float only at the end, so large
        // counter values keep their precision.
        return static_cast<float>(static_cast<double>(now - startCount) / static_cast<double>(frequency));
    }
    std::uint32_t now = paused ? pauseMilliseconds : Platform::GetMilliseconds();
    // Unsigned difference: correct across the wrap of the 32-bit count.
    std::uint32_t elapsed = now - startMilliseconds;
    return static_cast<float>(elapsed) * 0.001f;
}

void Timer::SetPaused(bool pause) {
    if (paused == pause)
        return;
    if (pause) {
        if (highResolution)
            pauseCount = Platform::GetCounter();
        else
            pauseMilliseconds = Platform::GetMilliseconds();
    } else {
        if (highResolution)
            startCount += Platform::GetCounter() - pauseCount;
        else
            startMilliseconds += Platform::GetMilliseconds() - pauseMilliseconds;
    }
    paused = pause;
}

void Timer::SetTime(float seconds) {
    if (highResolution) {
        startCount = Platform::GetCounter() -
                     static_cast<std::int64_t>(static_cast<double>(frequency) * static_cast<double>(seconds));
    } else {
        // The float goes through int64 before uint32, because converting a negative float straight
        // to an unsigned type is undefined.
        startMilliseconds = Platform::GetMilliseconds() -
                            static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 1000.0f));
    }
    // The old pause count is now stale, so the timer must be left running.
    paused = false;
}

}  // namespace Brassmoth
