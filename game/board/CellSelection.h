#pragma once

// The marker of the selected cell: an animated ring laid over it that fades
// in (range 0), pulses while its cell stays selected (range 1) and fades out
// (range 2) once the selection moves on, so that an old and a new marker may
// be seen together for a moment. The board tells the CellSelectionManager
// every frame which cell is selected; the manager keeps one CellSelection
// per marker at work and pools the marker models (four made at once, more
// only when needed, none destroyed before the level ends).
//
// Marker models are instances of the game resources' selection template,
// made without a camera (so they hold the default camera), in the late draw
// group with a fixed sort distance, alpha-blended (source factor 4,
// destination 5). Every range started is one AnimationControl::Play: one
// draw from the random generator. Main thread only.

#include "engine/Vector4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class AnimationControl;
class Engine;
class Model;
class ModelManager;
}

namespace Quillmoor {

class Cell;
class GameData;

class CellSelection {
public:
    // Ranges of the marker model.
    static constexpr std::int32_t RangeFadeIn = 0;   // frames 0-10
    static constexpr std::int32_t RangePulse = 1;    // 10-40
    static constexpr std::int32_t RangeFadeOut = 2;  // 40-50

    // Lays the marker (not owned) over the cell, transparent, fading in.
    CellSelection(Brassmoth::Engine* engine, Cell* cell, Brassmoth::Model* marker);
    CellSelection(const CellSelection&) = delete;
    CellSelection& operator=(const CellSelection&) = delete;

    // Its cell is no longer the selection.
    void Deactivate() { active = false; }
    // The marker's state machine and fade.
    void Update();

    Cell* GetCell() const { return cell; }
    Brassmoth::Model* GetModel() const { return model; }
    bool IsActive() const { return active; }
    bool IsAlive() const { return alive; }
    const Brassmoth::Vector4& GetColor() const { return color; }

private:
    void StartRange(std::int32_t range, bool loop);
    void SetColor(const Brassmoth::Vector4& newColor);

    Brassmoth::Engine* engine;
    Cell* cell;
    Brassmoth::Model* model;
    Brassmoth::AnimationControl* animation;
    bool active = true;
    bool alive = true;
    Brassmoth::Vector4 color{1.0f, 1.0f, 1.0f, 0.0f};
};

class CellSelectionManager {
public:
    // Markers made when the manager is.
    static constexpr std::uint32_t InitialMarkers = 4;

    CellSelectionManager(Brassmoth::Engine* engine, GameData* gameData);
    // Deletes every selection and destroys every marker model.
    ~CellSelectionManager();
    CellSelectionManager(const CellSelectionManager&) = delete;
    CellSelectionManager& operator=(const CellSelectionManager&) = delete;

    // One more marker model, invisible, onto the free stack.
    void CreateMarker();
    // Per frame: the selected cell, or null for none.
    void Select(Cell* cell);

    std::size_t GetMarkerCount() const { return markers.size(); }
    std::size_t GetFreeMarkerCount() const { return freeMarkers.size(); }
    std::size_t GetSelectionCount() const { return selections.size(); }
    CellSelection* GetSelection(std::size_t i) const { return selections[i].get(); }

private:
    Brassmoth::Engine* engine;
    Brassmoth::ModelManager* models;
    GameData* gameData;
    std::vector<Brassmoth::Model*> markers;
    std::vector<Brassmoth::Model*> freeMarkers;
    std::vector<std::unique_ptr<CellSelection>> selections;
};

}  // namespace Quillmoor
