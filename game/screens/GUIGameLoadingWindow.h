#pragma once

// The start-up loading screen. It draws nothing of its own: the player sees
// the menu background's opening. Once the background waits for the game
// data (its opening has reached the loading state and it has no resource
// set yet), the game's resource set loads behind it (RunLoader: the load on
// a worker while the window keeps its picture), the cursor gets its trail
// and click effects, the background gets the resource set, and the screen
// answers 1. If the background never gets there, the screen waits; nothing
// times out.
//
// Nothing is owned. Main thread only.

#include "framework/screens/GUILoadingWindowBase.h"

namespace Brassmoth {
class GUIManager;
}

namespace Quillmoor {

class GUIBackgroundWindow;
class GUIGameCursor;

class GUIGameLoadingWindow : public GameFramework::GUILoadingWindowBase {
public:
    GUIGameLoadingWindow(Brassmoth::Engine* engine, GUIGameCursor* cursor, GUIBackgroundWindow* background);

    void Update() override;

private:
    Brassmoth::GUIManager* gui;
    GUIGameCursor* cursor;
    GUIBackgroundWindow* background;
};

}  // namespace Quillmoor
