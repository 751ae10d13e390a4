#pragma once

// The frame player of a model: turns the timer manager's frame step into a
// current frame, a next frame and a blend fraction inside a named range of
// frames. Every Model owns one; the game's items, character and screens
// drive their models only through it (ranges, play, stop, speed).
//
// Frames are absolute frame numbers of the owning model. Every range is
// clamped to the model's frames when it is added, so frame and next frame
// always index frames the model has. A range whose last frame is below its
// first plays backwards. Main thread only; nothing throws.

#include <cstdint>
#include <map>

namespace Brassmoth {

class MessageManager;
class TimerManager;

class AnimationControl {
public:
    // The range every control starts with: all frames of the model.
    static constexpr std::int32_t AllFrames = -1;

    struct FrameRange {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    // Neither pointer is owned. The control plays the AllFrames range,
    // stopped, at speed 0, not looping.
    AnimationControl(MessageManager* log, TimerManager* timerManager, std::uint32_t frameCount);
    // Same log, timer manager and frame count, then Assign(other).
    AnimationControl(const AnimationControl& other);
    AnimationControl& operator=(const AnimationControl&) = delete;
    virtual ~AnimationControl();

    // An id that already has a range keeps its old one.
    void AddRange(std::int32_t id, std::uint32_t first, std::uint32_t last);
    // Selects a range and restarts its time. An id without a range plays
    // frame 0 (the range (0, 0) is added at the next Update).
    void SetRange(std::int32_t id);

    // Starts playing, with a fresh random pause before a looping pass.
    void Play();
    // Stops and rewinds.
    void Stop();
    // Stops where it is.
    void Pause();

    // Takes over the other's playing state (not its ranges). A control over
    // fewer frames keeps its frame and next frame inside its own frames.
    void CopyState(const AnimationControl& other);
    // Ranges and state of a control over the same number of frames; a control
    // over another number of frames changes nothing.
    void Assign(const AnimationControl& other);

    // Starts at a random point: either a random pause before the first pass,
    // or no pause and a random time inside the current range.
    void RandomizeStart();
    // Puts the time just before the end of the current range: its frame
    // count less 0.0001. At the next Update a non-looping control shows the
    // range's last frame (for a backwards range its lower frame number, as
    // the next frame at blend 1) and stops; a looping one wraps as Update
    // does at the end of a pass.
    void JumpToEnd();

    // Advances by one frame step of the timer manager.
    void Update();

    void SetSpeed(float framesPerSecond) { speed = framesPerSecond; }
    float GetSpeed() const { return speed; }
    void SetLoop(bool looping) { loop = looping; }
    bool GetLoop() const { return loop; }
    // Passes a looping control without pauses plays before it stops; 0 = endless.
    void SetLoopLimit(std::uint32_t passes) { loopLimit = passes; }
    std::uint32_t GetLoopLimit() const { return loopLimit; }
    std::uint32_t GetLoopsDone() const { return loopsDone; }
    // Seconds of rest between looping passes, drawn from [min, max).
    void SetPauseMin(float seconds) { pauseMin = seconds; }
    float GetPauseMin() const { return pauseMin; }
    void SetPauseMax(float seconds) { pauseMax = seconds; }
    float GetPauseMax() const { return pauseMax; }
    float GetPauseRemaining() const { return pauseRemaining; }
    // Off: the blend fraction is always 0 (frames are shown without blending).
    void SetInterpolate(bool on) { interpolate = on; }
    bool GetInterpolate() const { return interpolate; }
    // The current range without restarting its time.
    void SetCurrentRange(std::int32_t id) { currentRange = id; }
    std::int32_t GetCurrentRange() const { return currentRange; }
    // Position in frames from the start of the current range.
    void SetTime(float frames) { time = frames; }
    float GetTime() const { return time; }
    void SetPlaying(bool on) { playing = on; }
    bool IsPlaying() const { return playing; }

    std::uint32_t GetFrameCount() const { return frameCount; }
    std::uint32_t GetFrame() const { return frame; }
    std::uint32_t GetNextFrame() const { return nextFrame; }
    // Fraction of the way from the frame to the next frame.
    float GetBlend() const { return blend; }
    const std::map<std::int32_t, FrameRange>& GetRanges() const { return ranges; }

private:
    // The frames of the current range (1 for an id without a range).
    std::uint32_t CurrentRangeCount() const;
    std::uint32_t LastFrame() const { return frameCount > 0 ? frameCount - 1 : 0; }
    // Relative frame, next frame and blend from the time inside a range of
    // count frames, wrapping a continuously looping pass.
    void FrameFromTime(std::uint32_t count);

    MessageManager* log;
    TimerManager* timerManager;
    std::uint32_t frameCount;
    float speed = 0.0f;
    float time = 0.0f;
    bool loop = false;
    std::uint32_t loopLimit = 0;
    std::uint32_t loopsDone = 0;
    float pauseMin = 0.0f;
    float pauseMax = 0.0f;
    float pauseRemaining = 0.0f;
    bool interpolate = true;
    bool playing = false;
    std::map<std::int32_t, FrameRange> ranges;
    std::int32_t currentRange = AllFrames;
    std::uint32_t frame = 0;
    std::uint32_t nextFrame = 0;
    float blend = 0.0f;
};

}  // namespace Brassmoth
