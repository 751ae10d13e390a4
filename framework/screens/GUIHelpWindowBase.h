#pragma once

// The help screen.
// The game's screen class draws it and reads the input.

#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUIHelpWindowBase : public ResultOnlyScreen<GUIHelpWindowBase> {
};

}  // namespace GameFramework
