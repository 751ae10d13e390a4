#pragma once

// The level map, where a level is chosen and started. The entry mode tells
// where the player came from: 2 main menu, 6 restart, 7 continue, 8 next
// level, 9 next stage.
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

#include <cstdint>

namespace GameFramework {

class GUIStartGameLogicWindowBase : public ResultKeeper<GUIStartGameLogicWindowBase> {
public:
    GUIStartGameLogicWindowBase() {}

    virtual void Show(std::uint32_t mode) { entryMode = mode; }

    std::uint32_t GetEntryMode() const { return entryMode; }

protected:
    std::uint32_t entryMode = 0;
};

}  // namespace GameFramework
