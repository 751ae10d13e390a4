#pragma once

// The two parent windows of the screens a level shows over its HUD, so that
// the HUD panel (GUI x 0 to 160, y 0 to 470) hides nothing the player needs:
// - the front frame, under the resource set's HUD layer and in front of the
//   HUD and of the guide figure standing in the level: pause, the in-level
//   menu, the leave, restart and quit confirmations and game over hang
//   under it; the HUD is inactive while they are open, and the guide figure
//   steps out of view;
// - the level-complete frame, under the menu background's frame: in front of
//   the figure at the level's end, behind the HUD, and moved right, so that
//   the HUD's bars stay in view as they drain while everything of the window
//   but its left border lies right of the HUD panel.
// Every screen under either frame raises the menu background's title plaque
// in front of itself while its frame shows, so that its title is read.
// Both are invisible containers without a model. The game makes them with
// the screens and destroys them before the screens; a screen's windows then
// stand alone until the screen deletes them. Main thread only.

#include <cstdint>

namespace Brassmoth {
class GUIManager;
class GUIWindow;
}  // namespace Brassmoth

namespace Quillmoor {

class LevelScreenFrames {
public:
    // Layer of the front frame under the HUD layer: the HUD hangs at layer
    // 1, its statistics at 5, the figure at 1, the background's zoom board
    // at 16; the screens' own windows lie a few layers deeper still.
    static constexpr std::uint32_t FrontLayer = 30;
    // Layer of the level-complete frame under the menu frame: the figure
    // hangs there at layer 20.
    static constexpr std::uint32_t LevelCompleteLayer = 30;
    // How far right level complete moves: the big window's frame (x 60 to
    // 740) then ends 20 units inside the screen's right edge, its rim whole
    // in view, and its panel (x 120 to 680), bar and button start right of
    // the HUD panel.
    static constexpr float LevelCompleteShift = 40.0f;

    LevelScreenFrames(Brassmoth::GUIManager* gui, Brassmoth::GUIWindow* hudLayer, Brassmoth::GUIWindow* menuFrame);
    ~LevelScreenFrames();
    LevelScreenFrames(const LevelScreenFrames&) = delete;
    LevelScreenFrames& operator=(const LevelScreenFrames&) = delete;

    Brassmoth::GUIWindow* GetFront() const { return front; }
    Brassmoth::GUIWindow* GetLevelComplete() const { return levelComplete; }

private:
    Brassmoth::GUIManager* gui;
    Brassmoth::GUIWindow* front = nullptr;
    Brassmoth::GUIWindow* levelComplete = nullptr;
};

}  // namespace Quillmoor
