#pragma once

// The screen after a won level: its position and its time in seconds.
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "engine/Engine.h"
#include "framework/LevelManagerBase.h"
#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

#include <cstdint>

namespace GameFramework {

class GUILevelCompleteWindowBase : public ResultKeeper<GUILevelCompleteWindowBase> {
public:
    GUILevelCompleteWindowBase(Brassmoth::Engine* engine, LevelManagerBase* levels) : engine(engine), levels(levels) {}

    virtual void Show(std::uint32_t finishedStage, std::uint32_t finishedLevel, float seconds) { stage = finishedStage; level = finishedLevel; levelTime = seconds; }

    std::uint32_t GetStage() const { return stage; }
    std::uint32_t GetLevel() const { return level; }
    float GetLevelTime() const { return levelTime; }

protected:
    Brassmoth::Engine* engine;
    LevelManagerBase* levels;
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
    float levelTime = 0.0f;
};

}  // namespace GameFramework
