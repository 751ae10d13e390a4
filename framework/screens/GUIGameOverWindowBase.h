#pragma once

// The screen after a lost level.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameOverWindowBase : public EngineResultScreen<GUIGameOverWindowBase> {
public:
    explicit GUIGameOverWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
