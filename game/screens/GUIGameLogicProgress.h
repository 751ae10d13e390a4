#pragma once

// One vertical bar of the in-level HUD (mana, energy) and of the
// level-complete screen: a background control, a fill window whose model
// blends between its frame 0 (full) and frame 1 (empty), and a label window
// over the text-area model's rectangle. The shown value follows a target at
// a rate in bar lengths per second.
//
// The windows and the background control are made and destroyed through the
// GUI manager; the models are the resource set's. Main thread only.

#include "engine/render/BoundingBox.h"
#include "engine/Vector4.h"

#include <memory>

namespace Brassmoth {
class Engine;
class GUIManager;
class GUIWindow;
class Model;
class TimerManager;
}

namespace Quillmoor {

class GameData;
class GUIControl;

class GUIGameLogicProgress {
public:
    static constexpr float BackgroundAnimationSpeed = 15.0f;

    GUIGameLogicProgress(Brassmoth::Engine* engine, GameData* gameData, float rate,
                         const Brassmoth::Model* backgroundModel, const Brassmoth::Model* fillModel,
                         const Brassmoth::Model* textAreaModel, Brassmoth::GUIWindow* parent);
    ~GUIGameLogicProgress();
    GUIGameLogicProgress(const GUIGameLogicProgress&) = delete;
    GUIGameLogicProgress& operator=(const GUIGameLogicProgress&) = delete;

    // Jumps to v; the fill and the label show.
    void SetValue(float v);
    // The fill and the label hide (the background control is its owner's).
    void Hide();
    // While the parent is visible: the fill takes the colour, the value
    // moves toward the target at the rate, the fill shows it.
    void Update(const Brassmoth::Vector4* color, float target);
    // The fill model's bounding box.
    const Brassmoth::BoundingBox& GetFillBounds() const;

    float GetValue() const { return value; }
    float GetRate() const { return rate; }
    void SetRate(float newRate) { rate = newRate; }
    GUIControl* GetBackgroundControl() const { return backgroundControl.get(); }
    Brassmoth::GUIWindow* GetFillWindow() const { return fillWindow; }
    Brassmoth::GUIWindow* GetLabelWindow() const { return labelWindow; }
    // The fill animation's position: 0 full, 1 empty.
    float GetFillPosition() const;

private:
    Brassmoth::GUIManager* gui;
    Brassmoth::TimerManager* timers;
    GameData* gameData;
    float rate;
    float value = 0.0f;
    Brassmoth::GUIWindow* parent;
    std::unique_ptr<GUIControl> backgroundControl;
    Brassmoth::GUIWindow* fillWindow = nullptr;
    Brassmoth::Model* fillModel = nullptr;
    Brassmoth::GUIWindow* labelWindow = nullptr;
};

}  // namespace Quillmoor
