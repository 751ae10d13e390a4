#pragma once

// The logos shown at start-up while nothing else is loaded.
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "engine/Engine.h"
#include "framework/ScreenResult.h"

namespace GameFramework {

class GUILogosWindowBase {
public:
    explicit GUILogosWindowBase(Brassmoth::Engine* engine)
        : engine(engine),
          log(engine ? engine->GetMessageManager() : nullptr),
          timers(engine ? engine->GetTimerManager() : nullptr) {}
    virtual ~GUILogosWindowBase() = default;
    GUILogosWindowBase(const GUILogosWindowBase&) = delete;
    GUILogosWindowBase& operator=(const GUILogosWindowBase&) = delete;

    // Each frame, shown or not: no result yet.
    virtual void Update() { result = ScreenResultNone; }
    virtual void Show() {}
    virtual void Hide() {}

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }

protected:
    Brassmoth::Engine* engine;
    Brassmoth::MessageManager* log;
    Brassmoth::TimerManager* timers;
    ScreenResult result = ScreenResultNone;
};

}  // namespace GameFramework
