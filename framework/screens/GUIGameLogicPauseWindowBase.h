#pragma once

// The pause screen over a running level.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameLogicPauseWindowBase : public EngineResultScreen<GUIGameLogicPauseWindowBase> {
public:
    explicit GUIGameLogicPauseWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
