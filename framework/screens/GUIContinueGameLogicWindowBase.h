#pragma once

// The question whether to continue the saved game or start anew.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIContinueGameLogicWindowBase : public EngineResultScreen<GUIContinueGameLogicWindowBase> {
public:
    explicit GUIContinueGameLogicWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
