#pragma once

// One hexagonal place of the board: its layers (how many removals it takes
// before it is clear), whether it is still closed or covered by a web, where
// it stands and how it looks. The board makes one per cell record of the
// level data and deletes them with itself.
//
// A cell draws through three models made from the game resources: the
// visible model for its layers and state, the web model while it is blocked
// (late draw group, no depth test, drawn 13 units nearer), and an unregistered
// pick box spanning the single-cell template that answers ray picks and
// gives the cell's bounds. Its particle burst plays once per cleared layer.
// Every model is made without a camera and so holds the camera manager's
// default camera, through which the board picks.
//
// The cell stands at position + offset; its orientation is kept but never
// turns it. Layers only go down; closed and blocked only go from true to
// false. Main thread only; frame-based values use the timer manager's step.

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

#include <cstdint>

namespace Brassmoth {
class BoundingBox;
class Engine;
class Model;
class ModelManager;
class ParticleSystem;
class ParticleSystemManager;
class TimerManager;
struct Ray;
}

namespace Quillmoor {

class GameData;
struct BoardCellDesc;

class Cell {
public:
    // Units of the highlight channel per second.
    static constexpr float HighlightRate = 3.5f;
    // The web model's draw-order offset.
    static constexpr float WebSortBias = -13.0f;

    // The record is copied; the game resources are not owned. The record's
    // layers must be at most 2 (the board-file reader guarantees it).
    Cell(Brassmoth::Engine* engine, GameData* gameData, const BoardCellDesc& record, std::uint32_t index);
    // Deletes the pick box, destroys the visible and web models and the effect.
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Recreates the visible model (and the web model) from layers and state.
    void Rebuild();
    // One layer less, a rebuild and the burst; false and no change at 0.
    bool Hit();
    // When blocked: clears the web and rebuilds (true); else false.
    bool ClearBlocked();
    // When closed: opens and rebuilds (true); else false.
    bool ClearClosed();
    // Per frame from the board: the highlight channel (blue) falls while the
    // cell is hovered or selected and rises back otherwise.
    void UpdateHighlight(bool hovered, bool selected);

    // A ray pick on the pick box; distance (may be null) gets the hit's ray
    // parameter.
    bool Pick(const Brassmoth::Ray& ray, float* distance) const;
    const Brassmoth::BoundingBox& GetBoundingBox() const;
    // The top centre of the pick box: items stand and land here.
    Brassmoth::Vector3 GetPosition() const;
    // The centre of the pick box's bounds through its world matrix.
    Brassmoth::Vector3 GetCentre() const;
    // The visible model's world matrix.
    const Brassmoth::Matrix4& GetMatrix() const;

    std::uint32_t GetLayers() const { return layers; }
    bool IsClosed() const { return closed; }
    bool IsBlocked() const { return blocked; }
    std::uint32_t GetX() const { return x; }
    std::uint32_t GetY() const { return y; }
    std::uint32_t GetIndex() const { return index; }
    // The record's values.
    const Brassmoth::Vector3& GetRecordPosition() const { return position; }
    const Brassmoth::Quaternion& GetOrientation() const { return orientation; }
    const Brassmoth::Vector3& GetOffset() const { return offset; }
    const Brassmoth::Vector3& GetExtra() const { return extra; }
    // Translation by position + offset, and where it puts (0, 0, 0).
    const Brassmoth::Matrix4& GetPlacement() const { return placement; }
    const Brassmoth::Vector3& GetOrigin() const { return origin; }
    Brassmoth::Model* GetModel() const { return model; }
    Brassmoth::Model* GetWebModel() const { return webModel; }
    Brassmoth::Model* GetPickBox() const { return pickBox; }
    Brassmoth::ParticleSystem* GetEffect() const { return effect; }
    bool IsHovered() const { return hovered; }
    bool IsSelected() const { return selected; }
    // Starts white; b is the highlight channel.
    const Brassmoth::Vector4& GetColor() const { return color; }

private:
    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* models;
    Brassmoth::ParticleSystemManager* particles;
    GameData* gameData;
    std::uint32_t layers = 0;
    bool closed = false;
    bool blocked = false;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    Brassmoth::Vector3 position;
    Brassmoth::Quaternion orientation;
    Brassmoth::Vector3 offset;
    Brassmoth::Vector3 extra;
    Brassmoth::Matrix4 placement;
    std::uint32_t index = 0;
    Brassmoth::Model* model = nullptr;
    Brassmoth::Model* webModel = nullptr;
    Brassmoth::Model* pickBox = nullptr;
    Brassmoth::ParticleSystem* effect = nullptr;
    Brassmoth::Vector3 origin;
    bool hovered = false;
    bool selected = false;
    Brassmoth::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Quillmoor
