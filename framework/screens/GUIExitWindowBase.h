#pragma once

// The question whether to quit the program; where a refusal leads depends on
// the origin (1 welcome, 2 main menu, 3 new profile).
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "engine/Engine.h"
#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

#include <cstdint>

namespace GameFramework {

class GUIExitWindowBase : public ResultKeeper<GUIExitWindowBase> {
public:
    explicit GUIExitWindowBase(Brassmoth::Engine* engine) : engine(engine) {}

    virtual void Show(std::uint32_t from) { origin = from; }

    std::uint32_t GetOrigin() const { return origin; }

protected:
    Brassmoth::Engine* engine;
    std::uint32_t origin = 0;
};

}  // namespace GameFramework
