#include "engine/TimerManager.h"

#include "platform/Clock.h"

#include <algorithm>

namespace Brassmoth {

TimerManager::TimerManager() {
    std::uint32_t minimum = 0;
    if (Platform::GetMinimumTimerPeriod(minimum)) {
        period = minimum;
        Platform::BeginTimerPeriod(period);
    }
    // The high-resolution counter only when no timer period could be set;
    // normally the millisecond clock at the raised resolution is the frame clock.
    frameTimer = CreateTimer(0.0f, period == 0);
}

TimerManager::~TimerManager() {
    RemoveTimer(frameTimer);
    freeIndices.clear();
    for (std::size_t index : usedIndices) {
        delete timers[index];
        timers[index] = nullptr;
    }
    usedIndices.clear();
    timers.clear();
    if (period != 0)
        Platform::EndTimerPeriod(period);
}

void TimerManager::Update() {
    float now = frameTimer->GetTime();
    delta = now - lastTime;
    lastTime = now;

    secondAccumulator += delta;
    ++frameCount;
    if (secondAccumulator >= 1.0f) {
        secondAccumulator -= 1.0f;
        framesPerSecond = frameCount;
        frameCount = 0;
    }
    // Below 10 frames per second the game runs slower than real time rather
    // than taking large steps.
    delta = std::min(std::max(delta, 0.001f), 0.1f);
}

Timer* TimerManager::CreateTimer(float startSeconds, bool highResolution) {
    Timer* timer = new Timer(startSeconds, highResolution);
    AddTimer(timer);
    return timer;
}

void TimerManager::AddTimer(Timer* timer) {
    std::size_t index;
    if (!freeIndices.empty()) {
        // The slot freed last is reused first.
        index = freeIndices.back();
        freeIndices.pop_back();
    } else {
        index = timers.size();
    }
    usedIndices.push_back(index);
    if (index == timers.size())
        timers.push_back(timer);
    else
        timers[index] = timer;
}

int TimerManager::GetSlot(const Timer* timer) const {
    for (std::size_t index : usedIndices)
        if (timers[index] == timer)
            return static_cast<int>(index);
    return -1;
}

void TimerManager::RemoveTimer(Timer* timer) {
    if (!timer)
        return;
    auto used = std::find_if(usedIndices.begin(), usedIndices.end(),
                             [&](std::size_t index) { return timers[index] == timer; });
    if (used == usedIndices.end())
        return;
    std::size_t index = *used;
    delete timers[index];
    timers[index] = nullptr;
    freeIndices.push_back(index);
    usedIndices.erase(used);
}

}  // namespace Brassmoth
