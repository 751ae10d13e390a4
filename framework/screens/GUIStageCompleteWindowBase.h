#pragma once

// The screen after the last level of a stage: the finished level's position.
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

class GUIStageCompleteWindowBase : public ResultKeeper<GUIStageCompleteWindowBase> {
public:
    GUIStageCompleteWindowBase(Brassmoth::Engine* engine, LevelManagerBase* levels) : engine(engine), levels(levels) {}

    virtual void Show(std::uint32_t finishedStage, std::uint32_t finishedLevel) { stage = finishedStage; level = finishedLevel; }

    std::uint32_t GetStage() const { return stage; }
    std::uint32_t GetLevel() const { return level; }

protected:
    Brassmoth::Engine* engine;
    LevelManagerBase* levels;
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
};

}  // namespace GameFramework
