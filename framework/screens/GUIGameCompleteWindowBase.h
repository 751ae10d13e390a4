#pragma once

// The screen after the last level of the last stage.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameCompleteWindowBase : public EngineResultScreen<GUIGameCompleteWindowBase> {
public:
    explicit GUIGameCompleteWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
