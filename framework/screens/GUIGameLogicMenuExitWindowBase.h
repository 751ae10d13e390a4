#pragma once

// The question whether to leave the level for the main menu.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIGameLogicMenuExitWindowBase : public EngineResultScreen<GUIGameLogicMenuExitWindowBase> {
public:
    explicit GUIGameLogicMenuExitWindowBase(Brassmoth::Engine* engine) : EngineResultScreen(engine) {}
};

}  // namespace GameFramework
