#pragma once

// The in-level HUD, shown over the board while a level is played: a
// background panel, the level label (stage-level counted from 1), the score
// (the profile's plus the level's), the mana and energy bars, five buttons
// (menu, 2D/3D view, minimise, the maximise box matching the display mode,
// close), the mana effects that fly from the board to the mana bar, a
// particle effect at the top of the mana fill while it moves, and the
// statistics lines with "d_show_statistics". Every place comes from the
// game_logic models of the resource set. Clicks and keys become results:
// close 4, SPACE or P 15, ESCAPE or the menu button 16, the later rule
// winning; an inactive HUD gives none. During the level-complete screen the
// bars drain through the menu window manager's hand-over fields.
//
// The mana bar follows the board 1.1 s late (the flight of a mana effect)
// through a history of 200 samples. A mana target of 0 counts as a full bar
// and an initial energy of 0 as an empty one, so no NaN reaches a bar.
//
// The HUD reads the level through a HudLevel that the game binds to the
// running level at Show; without one the bars show an empty level. Windows,
// controls and particle systems are made and destroyed through their
// managers; the mana effects are pooled and owned. Main thread only.

#include "engine/Vector2.h"
#include "engine/Vector4.h"
#include "framework/screens/GUIGameLogicWindowBase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Brassmoth {
class Config;
class Controls;
class GUICheckBox;
class GUIFontManager;
class GUIManager;
class GUITextManager;
class GUIWindow;
class ModelManager;
class ParticleSystem;
class ParticleSystemManager;
class TimerManager;
}

namespace Quillmoor {

class GameData;
class GUICollectionOfManaEffect;
class GUIControl;
class GUIGameLogicProgress;
class GUIMenuWindowManager;

// What the HUD reads of the level in play each frame.
struct HudLevelReadings {
    std::uint32_t mana = 0;
    std::uint32_t manaTarget = 0;
    std::uint32_t energy = 0;
    std::uint32_t initialEnergy = 0;
    bool relax = false;
    bool view3D = true;
    // The board's mana-effect start points of this frame (GUI units).
    const std::vector<Brassmoth::Vector2>* manaEffects = nullptr;
};

class HudLevel {
public:
    virtual ~HudLevel() = default;
    virtual void Read(HudLevelReadings& readings) const = 0;
    // The camera control's switch between the 2D and the 3D view.
    virtual void SetView3D(bool view3D) = 0;
};

class GUIGameLogicWindow : public GameFramework::GUIGameLogicWindowBase {
public:
    // Gives the HUD's reader of a running level (null: none).
    using LevelBinder = std::function<HudLevel*(GameFramework::GameLogicBase* logic)>;

    static constexpr std::size_t HistorySize = 200;
    static constexpr float HistoryStep = 0.01f;
    static constexpr float ManaDelay = 1.1f;
    static constexpr float BarRate = 0.1f;
    static constexpr float ManaDrainRate = 0.45f;
    static constexpr float EnergyDrainRate = 0.35f;
    static constexpr float FadeInRate = 4.0f;
    static constexpr float FadeOutRate = 8.0f;

    GUIGameLogicWindow(Brassmoth::Engine* engine, GameFramework::ProfileManagerBase* profiles, GameData* gameData,
                       GUIMenuWindowManager* menuWindowManager);
    ~GUIGameLogicWindow() override;

    void SetLevelBinder(LevelBinder binder) { levelBinder = std::move(binder); }

    void Update() override;
    void Show(GameFramework::GameLogicBase* logic) override;
    void Hide() override;
    void SetActive(bool active) override;
    void PrintStatistics();

    float GetAlpha() const { return color.w; }
    bool IsOpening() const { return opening; }
    GUIGameLogicProgress* GetManaBar() const { return manaBar.get(); }
    GUIGameLogicProgress* GetEnergyBar() const { return energyBar.get(); }
    GUIControl* GetMenuControl() const { return menuControl.get(); }
    GUIControl* GetViewControl() const { return viewControl.get(); }
    GUIControl* GetMinimizeControl() const { return minimizeControl.get(); }
    GUIControl* GetMaximizeWindowControl() const { return maximizeWindowControl.get(); }
    GUIControl* GetMaximizeFullscreenControl() const { return maximizeFullscreenControl.get(); }
    GUIControl* GetCloseControl() const { return closeControl.get(); }
    Brassmoth::GUICheckBox* GetCurrentMaximizeBox() const { return currentMaximizeBox; }
    Brassmoth::GUIWindow* GetRoot() const { return root; }
    // The panel the HUD's controls lie on.
    Brassmoth::GUIWindow* GetBackground() const { return background; }
    Brassmoth::GUIWindow* GetLevelNameWindow() const { return levelNameWindow; }
    Brassmoth::GUIWindow* GetScoreWindow() const { return scoreWindow; }
    Brassmoth::GUIWindow* GetStatisticsWindow() const { return statisticsWindow; }
    Brassmoth::ParticleSystem* GetManaProgressParticles() const { return manaProgressParticles; }
    const std::vector<std::unique_ptr<GUICollectionOfManaEffect>>& GetManaEffects() const { return manaEffects; }
    bool IsView3D() const { return view3D; }
    // The mana fraction the bar aims at this frame.
    float GetManaTarget() const { return manaTarget; }

private:
    // The controls of step 4 of the update: the list, the maximise control
    // of the current box, and the energy background while it belongs.
    std::vector<GUIControl*> UpdatedControls() const;
    HudLevelReadings Read() const;
    static float ManaFraction(const HudLevelReadings& level);
    static float EnergyFraction(const HudLevelReadings& level);
    void UpdateBars(float dt);
    void PrintTexts();
    void StartManaEffects();
    void ReadResults();

    Brassmoth::Config* settings;
    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* modelManager;
    Brassmoth::ParticleSystemManager* particleSystems;
    Brassmoth::GUIManager* gui;
    Brassmoth::GUIFontManager* fontManager;
    Brassmoth::GUITextManager* textManager;
    Brassmoth::Controls* controls;
    GameData* gameData;
    GUIMenuWindowManager* menuWindowManager;
    Brassmoth::GUIWindow* root = nullptr;
    Brassmoth::GUIWindow* frame = nullptr;
    Brassmoth::GUIWindow* panel = nullptr;
    Brassmoth::GUIWindow* statisticsWindow = nullptr;
    Brassmoth::GUIWindow* background = nullptr;
    std::unique_ptr<GUIControl> menuControl;
    std::unique_ptr<GUIControl> viewControl;
    std::unique_ptr<GUIControl> minimizeControl;
    std::unique_ptr<GUIControl> maximizeWindowControl;
    std::unique_ptr<GUIControl> maximizeFullscreenControl;
    Brassmoth::GUICheckBox* currentMaximizeBox = nullptr;
    std::unique_ptr<GUIControl> closeControl;
    Brassmoth::GUIWindow* levelTitleArea = nullptr;
    std::unique_ptr<GUIControl> levelNameControl;
    Brassmoth::GUIWindow* levelNameWindow = nullptr;
    Brassmoth::GUIWindow* scoreTitleArea = nullptr;
    std::unique_ptr<GUIControl> scoreControl;
    Brassmoth::GUIWindow* scoreWindow = nullptr;
    std::unique_ptr<GUIGameLogicProgress> manaBar;
    std::unique_ptr<GUIGameLogicProgress> energyBar;
    std::vector<GUIControl*> controlList;
    Brassmoth::ParticleSystem* manaProgressParticles = nullptr;
    std::vector<std::unique_ptr<GUICollectionOfManaEffect>> manaEffects;
    bool opening = false;
    Brassmoth::Vector4 color{1.0f, 1.0f, 1.0f, 0.0f};
    HudLevel* level = nullptr;
    LevelBinder levelBinder;
    struct Sample {
        float time = 0.0f;
        float mana = 0.0f;
    };
    std::array<Sample, HistorySize> history{};
    std::uint32_t historyIndex = 0;
    float historyClock = 0.0f;
    bool view3D = true;
    float manaTarget = 0.0f;
};

}  // namespace Quillmoor
