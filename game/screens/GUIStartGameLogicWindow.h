#pragma once

// The level map shown before a level starts: a menu window (style 3) with
// one marker per level read from "data\\ui\\menus\\map\\map.gmf", a Back
// and a Start button. A click on a reachable marker selects its level (and
// saves it as the profile's current position), a double click or Start
// plays the selected level (23), Back returns to the main menu (3). The way
// from the furthest reached level to the next one blinks marker by marker.
//
// Entry modes (as the game shows it): 2 from the main menu, 6 restart and 8
// next level (answer 23 at once), 7 continue (at once when a game is in
// progress, else as from the main menu), 9 next stage (markers inactive,
// only the selected one can be double-clicked).
//
// A map file that cannot be read throws its FileError from the constructor.
// The markers, controls and the double-click detecter are owned. Main
// thread only.

#include "framework/screens/GUIStartGameLogicWindowBase.h"
#include "game/screens/GUIMenuWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class FileManager;
class GUIButton;
class MessageManager;
}  // namespace Brassmoth

namespace GameTools {
class GUIDoubleClickDetecter;
}

namespace Quillmoor {

class GUIControl;
class GUIMapElement;
class LevelManager;
class ProfileManager;

class GUIStartGameLogicWindow : public GameFramework::GUIStartGameLogicWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 3;
    // The reveal: markers 0.15 s apart, each fading over 0.3 s, fading out
    // again 0.6 s later; the blink repeats once the last has faded out.
    static constexpr float RevealSpacing = 0.15f;
    static constexpr float RevealFadeRate = 3.3333333f;
    static constexpr float RevealFadeSeconds = 0.3f;
    static constexpr float RevealOutDelay = 0.6f;
    static constexpr float RevealRepeat = 1.0f;

    GUIStartGameLogicWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                            GameData* resources, GUIMenuWindowManager* menuManager, LevelManager* levelManager,
                            ProfileManager* profileManager, Brassmoth::GUIWindow* parent);
    ~GUIStartGameLogicWindow() override;

    void Show(std::uint32_t mode) override;
    void Hide() override;
    void Update() override;

    // Selects a level, clamped to the furthest reached one: the markers'
    // states, the profile's current position (saved), the background's
    // stage marks.
    void SelectLevel(std::uint32_t stage, std::uint32_t level);

    const std::vector<std::unique_ptr<GUIMapElement>>& GetElements() const { return elements; }
    GUIControl* GetBackControl() const { return backControl; }
    GUIControl* GetStartControl() const { return startControl; }
    bool IsRevealing() const { return revealing != 0; }
    float GetRevealClock() const { return revealClock; }

private:
    // The marker at the furthest reached position; the element count when
    // the map has none there.
    std::size_t FurthestIndex() const;
    void Reveal(float dt);

    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
    LevelManager* levelManager;
    ProfileManager* profileManager;
    GUIControl* backControl = nullptr;
    GUIControl* startControl = nullptr;
    Brassmoth::GUIButton* backButton = nullptr;
    Brassmoth::GUIButton* startButton = nullptr;
    std::unique_ptr<GameTools::GUIDoubleClickDetecter> detecter;
    std::uint32_t loadingStage = 0;
    std::vector<std::unique_ptr<GUIMapElement>> elements;
    std::uint8_t revealing = 0;
    float revealClock = 0.0f;
};

}  // namespace Quillmoor
