#pragma once

// The question whether to restart the level.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameLogicRestartWindowBase : public EngineResultScreen<GUIGameLogicRestartWindowBase> {
public:
    explicit GUIGameLogicRestartWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
