#pragma once

// The main menu.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIMainMenuWindowBase : public ResultOnlyScreen<GUIMainMenuWindowBase> {
};

}  // namespace GameFramework
