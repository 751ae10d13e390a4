#pragma once

// The level-loading screen, shown for every level start and restart. It
// draws nothing of its own: the menu background prints the caption
// "LOADING", and the level's resource set loads only in the frame after the
// caption was first seen drawn, so the caption stays on screen
// (re-presented) during the load. Answers 1 when the level's set has loaded.
//
// Nothing is owned. Main thread only.

#include "framework/screens/GUILoadingWindowBase.h"

namespace Quillmoor {

class GUIMenuWindowManager;

class GUIGameLogicLoadingWindow : public GameFramework::GUILoadingWindowBase {
public:
    GUIGameLogicLoadingWindow(Brassmoth::Engine* engine, GUIMenuWindowManager* menuWindowManager);

    void Update() override;
    void Show(GameFramework::DataKeeper* keeper) override;
    void Hide() override;

    bool IsActive() const { return active; }
    bool IsReady() const { return ready; }

private:
    GUIMenuWindowManager* menuWindowManager;
    bool active = false;
    bool ready = false;
};

}  // namespace Quillmoor
