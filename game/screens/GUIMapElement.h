#pragma once

// One marker of the level map: a model window (the marker), a second window
// of the same model behind it (its shadow, always showing frame 5), and an
// invisible hit button over the marker model's bounding rectangle that the
// map's double-click detecter watches.
//
// The marker model's frames show the marker's state: 0 reachable, 1 passed,
// 2 hovered, 3 selected, 4 locked. A path marker may be drawn with the
// path-check-point look instead (the selected path marker).
//
// A marker whose type is none of the four known ones has no model: its
// windows are empty, it has no hit button (there is nothing to measure one
// from, so the detecter never watches it), and it is never drawn, hovered
// or clicked; it still keeps its place, state and visibility.
//
// Every window is made and destroyed through the GUI manager; the models are
// the resource set's and are copied. The detecter is shared by all markers
// and not owned. Main thread only.

#include "engine/Matrix4.h"
#include "game/screens/LevelMap.h"

#include <cstdint>

namespace Brassmoth {
class Engine;
class GUIButton;
class GUIManager;
class GUIWindow;
class Model;
}  // namespace Brassmoth

namespace GameTools {
class GUIDoubleClickDetecter;
}

namespace Quillmoor {

class GameData;

namespace MapMarkerState {
constexpr std::uint32_t Reachable = 0;
constexpr std::uint32_t Passed = 1;
constexpr std::uint32_t Hovered = 2;  // a frame only
constexpr std::uint32_t Selected = 3;
constexpr std::uint32_t Locked = 4;
}  // namespace MapMarkerState

class GUIMapElement {
public:
    static constexpr std::uint32_t ShadowFrame = 5;
    static constexpr std::uint32_t MarkerLayer = 2;
    static constexpr std::uint32_t ShadowLayer = 1;
    static constexpr float ShadowOffsetX = 2.0f;
    static constexpr float ShadowOffsetY = -2.0f;

    GUIMapElement(Brassmoth::Engine* engine, GameData* resources, GameTools::GUIDoubleClickDetecter* detecter,
                  Brassmoth::GUIWindow* parent, const LevelMapElement& element);
    ~GUIMapElement();
    GUIMapElement(const GUIMapElement&) = delete;
    GUIMapElement& operator=(const GUIMapElement&) = delete;

    // The state and its frame; unless inactive the button is enabled
    // exactly below state 4, and below state 4 the marker turns opaque.
    void SetState(std::uint32_t newState);
    // Shows or hides marker, shadow and button; showing also makes the
    // marker active again.
    void SetVisible(bool visible);
    // Colour (1, 1, 1, alpha) of marker and shadow.
    void SetAlpha(float alpha);
    // No hover, no single click; the button is disabled.
    void SetInactive();
    // Highlights the marker (frame 2) while its button is hovered, when it
    // is active, neither selected nor locked, and may is true.
    void UpdateHover(bool may);
    bool IsClicked() const;
    bool IsVisible() const;
    // A double click on this marker's button in the detecter's last update;
    // never in state 4, and never while inactive unless selected.
    bool IsDoubleClicked() const;
    // A path marker drawn with the path-check-point look (true) or the plain
    // path look; other markers keep theirs.
    void ShowCheckPoint(bool checkPoint);

    // Shows one frame of a model window's animation, standing still.
    static void SetFrame(Brassmoth::GUIWindow* window, std::uint32_t frame);

    std::uint32_t GetType() const { return type; }
    std::uint32_t GetStage() const { return stage; }
    std::uint32_t GetLevel() const { return level; }
    std::uint32_t GetState() const { return state; }
    bool IsHovered() const { return hovered; }
    bool IsInactive() const { return inactive; }
    bool ShowsCheckPoint() const { return showsCheckPoint; }
    Brassmoth::GUIWindow* GetMarkerWindow() const { return markerWindow; }
    Brassmoth::GUIWindow* GetShadowWindow() const { return shadowWindow; }
    Brassmoth::GUIButton* GetButton() const { return button; }

private:
    const Brassmoth::Model* ModelOfLook() const;
    // Makes the marker and shadow windows from the model of the present look.
    void CreateWindows();
    // Lays the hit button over the marker model's bounding rectangle.
    void PlaceButton();

    Brassmoth::Engine* engine;
    Brassmoth::GUIManager* gui;
    GameData* resources;
    GameTools::GUIDoubleClickDetecter* detecter;
    Brassmoth::GUIWindow* parent;
    Brassmoth::GUIWindow* markerWindow = nullptr;
    Brassmoth::GUIWindow* shadowWindow = nullptr;
    Brassmoth::GUIButton* button = nullptr;
    Brassmoth::Matrix4 placement;
    std::uint32_t type;
    bool hovered = false;
    std::uint32_t stage;
    std::uint32_t level;
    std::uint32_t state = MapMarkerState::Reachable;
    bool inactive = false;
    bool showsCheckPoint = false;
};

}  // namespace Quillmoor
