#pragma once

// The notice that a profile name is already used; the origin is 3 from the
// new-profile screen, 4 from the rename screen.
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

#include <cstdint>

namespace GameFramework {

class GUIProfileNameConflictWindowBase : public ResultKeeper<GUIProfileNameConflictWindowBase> {
public:
    GUIProfileNameConflictWindowBase() {}

    virtual void Show(std::uint32_t from) { origin = from; }

    std::uint32_t GetOrigin() const { return origin; }

protected:
    std::uint32_t origin = 0;
};

}  // namespace GameFramework
