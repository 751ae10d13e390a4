/*
 * Answers once per Show: the first Update afterwards sets game complete if the finished stage and
 * level are the last level, else start level, and clears pending so later frames leave the result
 * alone.
 */
#include "game/screens/GUIStageCompleteWindow.h"

namespace Quillmoor {

void GUIStageCompleteWindow::Show(std::uint32_t finishedStage, std::uint32_t finishedLevel) {
    GUIStageCompleteWindowBase::Show(finishedStage, finishedLevel);
    pending = true;
}

void GUIStageCompleteWindow::Hide() {
    GUIStageCompleteWindowBase::Hide();
    pending = false;
}

void GUIStageCompleteWindow::Update() {
    GUIStageCompleteWindowBase::Update();
    if (!pending)
        return;
    SetResult(levels->IsLastLevel(stage, level) ? GameFramework::ScreenResultGameComplete
                                                : GameFramework::ScreenResultStartLevel);
    pending = false;
}

}  // namespace Quillmoor
