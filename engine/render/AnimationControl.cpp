#include "engine/render/AnimationControl.h"

#include "engine/Random.h"
#include "engine/TimerManager.h"

#include <algorithm>
#include <cmath>

namespace Brassmoth {

namespace {

// Pauses and pause limits below this count as no pause.
constexpr float PauseEpsilon = 0.0001f;
// How far before the end of its range JumpToEnd puts the time.
constexpr float JumpToEndMargin = 0.0001f;

}  // namespace

AnimationControl::AnimationControl(MessageManager* log, TimerManager* timerManager, std::uint32_t frameCount)
    : log(log), timerManager(timerManager), frameCount(frameCount) {
    AddRange(AllFrames, 0, LastFrame());
    SetRange(AllFrames);
}

AnimationControl::AnimationControl(const AnimationControl& other)
    : log(other.log), timerManager(other.timerManager), frameCount(other.frameCount) {
    Assign(other);
}

AnimationControl::~AnimationControl() = default;

void AnimationControl::AddRange(std::int32_t id, std::uint32_t first, std::uint32_t last) {
    // Clamped so that no frame past the model's data is ever played.
    FrameRange range;
    range.first = std::min(first, LastFrame());
    range.last = std::min(last, LastFrame());
    ranges.emplace(id, range);
}

void AnimationControl::SetRange(std::int32_t id) {
    currentRange = id;
    time = 0.0f;
}

void AnimationControl::Play() {
    playing = true;
    loopsDone = 0;
    pauseRemaining = RandomRangeF(pauseMin, pauseMax);
}

void AnimationControl::Stop() {
    playing = false;
    time = 0.0f;
}

void AnimationControl::Pause() {
    playing = false;
}

void AnimationControl::CopyState(const AnimationControl& other) {
    speed = other.speed;
    time = other.time;
    loop = other.loop;
    loopLimit = other.loopLimit;
    loopsDone = other.loopsDone;
    pauseMin = other.pauseMin;
    pauseMax = other.pauseMax;
    pauseRemaining = other.pauseRemaining;
    interpolate = other.interpolate;
    playing = other.playing;
    // A shadow may copy a model with more frames than its own: until its next
    // Update it must still show frames it has.
    frame = std::min(other.frame, LastFrame());
    nextFrame = std::min(other.nextFrame, LastFrame());
    blend = other.blend;
    currentRange = other.currentRange;
}

void AnimationControl::Assign(const AnimationControl& other) {
    if (other.frameCount != frameCount)
        return;
    ranges = other.ranges;
    CopyState(other);
}

void AnimationControl::RandomizeStart() {
    // Two separate draws, in this order.
    float pause = RandomRangeF(pauseMin, pauseMax);
    pause *= RandomSignedUnit();
    pauseRemaining = std::max(0.0f, pause);
    if (pauseRemaining < PauseEpsilon) {
        auto found = ranges.find(currentRange);
        std::uint32_t length = 0;
        if (found != ranges.end()) {
            const FrameRange& range = found->second;
            // A backward range starts anywhere in its span too.
            length = range.last >= range.first ? range.last - range.first : range.first - range.last;
        }
        time = RandomRangeF(0.0f, static_cast<float>(length));
    } else {
        time = 0.0f;
    }
}

void AnimationControl::JumpToEnd() {
    time = static_cast<float>(CurrentRangeCount()) - JumpToEndMargin;
}

std::uint32_t AnimationControl::CurrentRangeCount() const {
    auto found = ranges.find(currentRange);
    if (found == ranges.end())
        return 1;  // Update adds (0, 0) for it
    const FrameRange& range = found->second;
    return std::max(range.first, range.last) - std::min(range.first, range.last) + 1;
}

void AnimationControl::Update() {
    auto found = ranges.find(currentRange);
    if (found == ranges.end())
        found = ranges.emplace(currentRange, FrameRange()).first;
    const FrameRange range = found->second;
    const std::uint32_t lo = std::min(range.first, range.last);
    const std::uint32_t hi = std::max(range.first, range.last);
    const std::uint32_t count = hi - lo + 1;
    const bool reversed = range.last < range.first;

    frame = 0;
    nextFrame = 0;
    blend = 0.0f;

    const float step = timerManager->GetDelta();
    pauseRemaining -= step;
    if (playing && (!loop || pauseRemaining < PauseEpsilon))
        time += speed * step;

    const bool continuous =
        loop && (loopLimit == 0 || loopsDone + 1 < loopLimit) && pauseMax < PauseEpsilon;
    if (!continuous && time + 1.0f >= static_cast<float>(count)) {
        if (loop) {
            // The pass is over: rest on its first frame for a fresh pause,
            // or stop there after the last allowed pass.
            if (pauseRemaining < PauseEpsilon)
                pauseRemaining = RandomRangeF(pauseMin, pauseMax);
            frame = 0;
            nextFrame = count > 1 ? 1 : 0;
            time = 0.0f;
            playing = pauseMax > PauseEpsilon;
        } else {
            frame = count - 1;
            nextFrame = 0;
            time = static_cast<float>(count - 1);
            playing = false;
        }
    } else {
        FrameFromTime(count);
    }

    if (reversed) {
        std::uint32_t mirroredFrame = count - 1 - frame;
        std::uint32_t mirroredNext = count - 1 - nextFrame;
        blend = 1.0f - blend;
        frame = mirroredNext;
        nextFrame = mirroredFrame;
    }
    frame += lo;
    nextFrame += lo;
    if (!interpolate)
        blend = 0.0f;
}

void AnimationControl::FrameFromTime(std::uint32_t count) {
    // A time set from outside (negative or non-finite speed, SetTime) must
    // never reach a float-to-integer conversion it does not fit.
    if (!(std::isfinite(time) && time >= 0.0f))
        time = 0.0f;
    if (count == 1) {
        time = 0.0f;
        return;
    }
    // The last frame of a looping range is a copy of its first, so a pass
    // wraps every count - 1 frames. The remainder is exact; one large step
    // may complete several passes.
    const std::uint32_t span = count - 1;
    if (time >= static_cast<float>(span)) {
        double passes = std::floor(static_cast<double>(time) / span);
        double remainder = std::fmod(static_cast<double>(time), static_cast<double>(span));
        time = static_cast<float>(remainder);
        if (!(time < static_cast<float>(span)))
            time = 0.0f;
        double total = static_cast<double>(loopsDone) + passes;
        loopsDone = total >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
    }
    frame = static_cast<std::uint32_t>(time);
    blend = time - static_cast<float>(frame);
    nextFrame = frame + 1 >= count ? 0 : frame + 1;
}

}  // namespace Brassmoth
