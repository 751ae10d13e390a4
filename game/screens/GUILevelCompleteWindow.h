#pragma once

// The window over a won level: the level's mana counts into the stage's
// mana bar (about 2.2 s for the level's share) while the stage picture
// cross-fades from its "before" to its "after" image; 0.5 s later the energy
// left counts as a bonus into the profile's score at 35 % of the level's
// maximum score a second (nothing in relax mode). One button, "CONTINUE" or
// after a stage's last level "LEVEL_COMPLETE_UPGRADE", completes both counts
// at once and closes the window; once it has rolled up and the menu
// background's transition is done the screen answers 13 (next level) or 24
// (the stage's upgrade scene).
//
// A stage whose mana values sum to 0 shows a full bar, and a level of mana 0
// a bar that stands still; neither gives a non-finite fraction, and the
// bonus is still paid. The profile is saved once the bonus has reached its
// end value, and again on Hide when the score changed since. The looping
// count sounds stop whenever nothing counts, the window is not visible or
// the screen is hidden. While the window shows, the menu background's title
// plaque is raised in front of it; Hide puts the plaque back.
//
// The controls, the bar and the bonus window are owned. Main thread only.

#include "framework/screens/GUILevelCompleteWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GameScreenParts.h"

#include <cstdint>
#include <memory>

namespace Brassmoth {
class GUIButton;
}

namespace Quillmoor {

class GUIGameLogicProgress;
class LevelManager;
class ProfileManager;

class GUILevelCompleteWindow : public GameFramework::GUILevelCompleteWindowBase,
                               public GUIMenuWindow,
                               public LevelCompleteDetails {
public:
    // Its own window, narrower than the big one: beside the HUD at a
    // level's end (LevelScreenFrames).
    static constexpr std::uint32_t FrameStyle = 4;
    // Game sounds, both looping.
    static constexpr std::uint32_t ChargeScoreSound = 1;
    static constexpr std::uint32_t ChargeManaSound = 2;
    // The level's share of the bar fills at this rate of itself a second.
    static constexpr float ManaCountRate = 0.45f;
    static constexpr float BonusPause = 0.5f;
    static constexpr float BonusRate = 0.35f;
    // Every mana unit of the level list counts this much on screen.
    static constexpr std::uint32_t ManaShownFactor = 10;

    GUILevelCompleteWindow(Brassmoth::Engine* engine, GameData* resources, GameFramework::GameSoundPlayer* soundPlayer,
                           LevelManager* levelManager, ProfileManager* profileManager,
                           GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUILevelCompleteWindow() override;

    void SetMaximumScore(std::uint32_t score) override { maximumScore = score; }
    void SetRelaxMode(bool on) override { relax = on; }

    void Show(std::uint32_t finishedStage, std::uint32_t finishedLevel, float seconds) override;
    void Hide() override;
    void Update() override;

    // The panel inside the frame that holds the picture, the bonus line and the bar.
    GUIControl* GetPanelControl() const { return frameControl; }
    GUIGameLogicProgress* GetManaBar() const { return manaBar.get(); }
    GUIControl* GetButtonControl() const { return buttonControl; }
    GUIControl* GetPictureA() const { return pictureA; }
    GUIControl* GetPictureB() const { return pictureB; }
    Brassmoth::GUIWindow* GetBonusWindow() const { return bonusWindow; }
    bool IsClosing() const { return closing; }
    std::uint32_t GetStageMana() const { return stageMana; }
    std::uint32_t GetManaThroughLevel() const { return manaThroughLevel; }
    std::uint32_t GetLevelMana() const { return levelMana; }
    std::uint32_t GetBonusShown() const { return bonusShown; }
    float GetBonusClock() const { return bonusClock; }
    // The count's progress through the level's share, 0 to 1.
    float GetCountProgress() const;
    // The mana number shown, ten per unit of the level list.
    std::uint32_t GetShownMana() const;

private:
    bool IsLastOfStage() const;
    // Where the bar ends: the stage's mana through this level.
    float FinalValue() const;
    void StopCountSounds();
    void CountBonus(float dt);

    GameFramework::GameSoundPlayer* sounds;
    LevelManager* levelManager;
    ProfileManager* profileManager;
    GUIControl* frameControl;
    GUIControl* pictureA;
    GUIControl* pictureB;
    Brassmoth::GUIWindow* bonusWindow;
    GUIControl* buttonControl;
    Brassmoth::GUIButton* button;
    std::unique_ptr<GUIGameLogicProgress> manaBar;
    bool closing = false;
    std::uint32_t maximumScore = 0;
    bool relax = false;
    std::uint32_t stageMana = 0;
    std::uint32_t manaThroughLevel = 0;
    std::uint32_t manaBeforeLevel = 0;
    std::uint32_t levelMana = 0;
    float bonusClock = 0.0f;
    std::uint32_t bonusShown = 0;
    // The HUD has had a frame to capture the energy left.
    bool energyCaptured = false;
    bool bonusSaved = false;
    std::uint32_t savedScore = 0;
};

}  // namespace Quillmoor
