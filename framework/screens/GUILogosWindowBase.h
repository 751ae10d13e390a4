#pragma once

// The logos shown at start-up while nothing else is loaded.
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "engine/Engine.h"
#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

namespace GameFramework {

class GUILogosWindowBase : public EngineResultScreen<GUILogosWindowBase> {
public:
    explicit GUILogosWindowBase(Brassmoth::Engine* engine)
        : EngineResultScreen(engine),
          log(engine ? engine->GetMessageManager() : nullptr),
          timers(engine ? engine->GetTimerManager() : nullptr) {}

protected:
    Brassmoth::MessageManager* log;
    Brassmoth::TimerManager* timers;
};

}  // namespace GameFramework
