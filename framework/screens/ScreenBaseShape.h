#pragma once

// The shape shared by the screen bases that keep nothing but their result
// (and the engine): Update clears the result (the game's screen calls it
// first each frame and then reports what the player decided), Show and Hide
// do nothing of their own. Each screen base is a class of its own made from
// this template, so no two screens share a base class.
//
// Main thread only.

#include "framework/ScreenResult.h"

namespace Brassmoth {
class Engine;
}

namespace GameFramework {

// What every screen base keeps: the result the screen reports this frame.
// Update clears it (the game's screen calls it first each frame and then
// reports what the player decided); Hide does nothing of its own. A base
// whose Show takes arguments adds its own Show and keeps what it was given.
template <typename Screen>
class ResultKeeper {
public:
    ResultKeeper() = default;
    virtual ~ResultKeeper() = default;
    ResultKeeper(const ResultKeeper&) = delete;
    ResultKeeper& operator=(const ResultKeeper&) = delete;

    // Each frame, shown or not: no result yet.
    virtual void Update() { result = ScreenResultNone; }
    virtual void Hide() {}

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }

protected:
    ScreenResult result = ScreenResultNone;
};

// A screen base shown without arguments.
template <typename Screen>
class ResultOnlyScreen : public ResultKeeper<Screen> {
public:
    virtual void Show() {}
};

template <typename Screen>
class EngineResultScreen : public ResultOnlyScreen<Screen> {
public:
    explicit EngineResultScreen(Brassmoth::Engine* engine) : engine(engine) {}

protected:
    Brassmoth::Engine* engine;
};

}  // namespace GameFramework
