#pragma once

// The question whether to quit the program from a level.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameLogicGameExitWindowBase : public EngineResultScreen<GUIGameLogicGameExitWindowBase> {
public:
    explicit GUIGameLogicGameExitWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
