#pragma once

// The step after the upgrade scene that ends a stage: nothing is drawn; in
// the first frame after Show it answers 21 (game complete) when the finished
// position is the last level of the last stage, else 13 (start the next
// level). Main thread only.

#include "framework/screens/GUIStageCompleteWindowBase.h"

namespace Quillmoor {

class GUIStageCompleteWindow : public GameFramework::GUIStageCompleteWindowBase {
public:
    GUIStageCompleteWindow(Brassmoth::Engine* engine, GameFramework::LevelManagerBase* levels)
        : GUIStageCompleteWindowBase(engine, levels) {}

    void Show(std::uint32_t finishedStage, std::uint32_t finishedLevel) override;
    void Hide() override;
    void Update() override;

private:
    bool pending = false;
};

}  // namespace Quillmoor
