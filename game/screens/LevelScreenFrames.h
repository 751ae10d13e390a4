#pragma once

// The two parent windows of the screens a level shows over its HUD, so that
// the HUD panel (GUI x 0 to 160, y 0 to 470) hides nothing the player needs:
// - the front frame, under the resource set's HUD layer and in front of the
//   HUD and of the guide figure standing in the level: pause, the in-level
//   menu, the leave, restart and quit confirmations and game over hang
//   under it; the HUD is inactive while they are open;
// - the level-complete frame, under the menu background's frame: in front of
//   the figure at the level's end, behind the HUD, and moved right, so that
//   the whole window lies right of the HUD panel and the HUD's bars stay in
//   view as they drain.
//
// They also answer, once per frame, whether an in-level screen is open: any
// window hung under either frame shown. Update hands that answer to the menu
// background, whose title plaque then stands in front of the screens so that
// a screen's title is read over its frame, and to the guide figure, which
// steps out of view while it stands in the level. A screen hung under a
// frame takes part without any call of its own.
//
// Both frames are invisible containers without a model. The game makes them
// with the screens and destroys them before the screens; a screen's windows
// then stand alone until the screen deletes them. The background and the
// figure are not owned and may be null. Main thread only.

namespace Brassmoth {
class GUIManager;
class GUIWindow;
}  // namespace Brassmoth

namespace Quillmoor {

class Character;
class GUIBackgroundWindow;

class LevelScreenFrames {
public:
    // How far right level complete moves: its window (x 100 to 700) then
    // lies between the HUD panel and the screen's right edge, 20 units clear
    // of each, its rim whole in view.
    static constexpr float LevelCompleteShift = 80.0f;

    // The front frame goes under the HUD layer, the level-complete frame
    // under the background's menu frame (under the HUD layer too when there
    // is no background).
    LevelScreenFrames(Brassmoth::GUIManager* gui, Brassmoth::GUIWindow* hudLayer, GUIBackgroundWindow* background,
                      Character* figure);
    ~LevelScreenFrames();
    LevelScreenFrames(const LevelScreenFrames&) = delete;
    LevelScreenFrames& operator=(const LevelScreenFrames&) = delete;

    // Every frame, after the screens have updated (so that the answer is the
    // one this frame draws): the plaque raised and the figure aside while an
    // in-level screen is open, both back once none is.
    void Update();
    // Any window under either frame is shown.
    bool IsScreenOpen() const;

    Brassmoth::GUIWindow* GetFront() const { return front; }
    Brassmoth::GUIWindow* GetLevelComplete() const { return levelComplete; }

private:
    Brassmoth::GUIManager* gui;
    GUIBackgroundWindow* background;
    Character* figure;
    Brassmoth::GUIWindow* front = nullptr;
    Brassmoth::GUIWindow* levelComplete = nullptr;
};

}  // namespace Quillmoor
