/*
 * Represents one board cell: its layers, its closed and blocked states, and the models that show
 * them. Its placement is the record's position and offset translations; the orientation is not
 * used. A pick box sized from the single-layer model serves for ray picks, bounds and the anchor
 * of a mana particle effect. Each change to layers, closed or blocked calls Rebuild, which swaps
 * the visible model and material and adds or removes the web model. UpdateHighlight fades the
 * colour's z channel each frame, and Rebuild reapplies that colour to every new model.
 */
#include "game/board/Cell.h"

#include "engine/Engine.h"
#include "engine/Ray.h"
#include "engine/TimerManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderUser.h"
#include "game/GameData.h"
#include "game/board/GameLogicData.h"

#include <algorithm>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// Positions a model at the cell's placement and follows with its bounds.
void Place(Model* model, const Matrix4& placement) {
    model->SetWorldMatrix(placement);
    // The bounds must follow the matrix or picking and culling would use the old spot.
    model->GetBox().SetMatrix(placement);
}

}  // namespace

Cell::Cell(Engine* engine, GameData* gameData, const BoardCellDesc& record, std::uint32_t index)
    : engine(engine),
      timers(engine->GetTimerManager()),
      models(engine->GetModelManager()),
      particles(engine->GetParticleSystemManager()),
      gameData(gameData),
      layers(record.layers),
      closed(record.closed),
      blocked(record.blocked),
      x(record.x),
      y(record.y),
      position(record.position),
      orientation(record.orientation),
      offset(record.offset),
      extra(record.extra),
      index(index) {
    // The orientation never enters the placement: cells stand unrotated.
    placement = MatrixTranslation(offset).Multiply(MatrixTranslation(position));
    // Applying the placement to zero yields offset + position.
    origin = placement.MultiplyPoint(Vector3(0.0f, 0.0f, 0.0f));

    const BoundingBox& single = gameData->GetCellSingleModel()->GetBox();
    // Sized from the single-layer model whatever the layer count, so picking and GetPosition do
    // not change as layers are hit. The destructor deletes this box directly, unlike the other
    // models.
    pickBox = models->CreateBoxModel(single.GetMin(), single.GetMax(), nullptr, nullptr, 0);
    Place(pickBox, placement);

    // The effect may be null; every later use checks for it.
    effect = particles->CreateParticleSystemInstance(gameData->GetManaCellParticles());
    if (effect != nullptr) {
        // GetPosition reads the pick box, so this must come after the box is placed.
        effect->SetPosition(GetPosition());
        effect->SetVisible(1);
    }
    Rebuild();
}

Cell::~Cell() {
    delete pickBox;
    models->DestroyModel(model);
    models->DestroyModel(webModel);
    particles->DestroyParticleSystem(effect);
}

void Cell::Rebuild() {
    models->DestroyModel(model);
    // Layers above 2 never reach a cell (the board file's reader refuses
    // them), so the double look stands for every count from 2 up.
    const Model* look = layers == 0   ? gameData->GetCellEmptyModel()
                        : layers == 1 ? gameData->GetCellSingleModel()
                                      : gameData->GetCellDoubleModel();
    model = models->CreateModelInstance(look, nullptr, 0);
    if (layers > 0) {
        const bool one = layers == 1;
        // Closed wins over blocked when a cell is both, and the layer count picks the 1- or
        // 2-layer variant.
        const ShaderUser* material = closed    ? (one ? gameData->GetCell1ClosedShader() : gameData->GetCell2ClosedShader())
                                     : blocked ? (one ? gameData->GetCell1BlockedShader() : gameData->GetCell2BlockedShader())
                                               : (one ? gameData->GetCell1Shader() : gameData->GetCell2Shader());
        model->SetShader(*material);
    }
    Place(model, placement);
    // Reapplying the current colour keeps the highlight fade across a rebuild.
    model->SetColor(color);

    // The web exists exactly while the cell is blocked, and is created only once however many
    // rebuilds follow.
    if (!blocked) {
        models->DestroyModel(webModel);
        webModel = nullptr;
    } else if (webModel == nullptr) {
        webModel = models->CreateModelInstance(gameData->GetCellBlockModel(), nullptr, 0);
        Place(webModel, placement);
        webModel->SetFlags(ModelFlag::DrawLast);
        // The web is drawn late with no depth test, and its sort bias orders it among other late
        // models, so it shows over the cell.
        webModel->ClearFlags(ModelFlag::ZTest);
        webModel->SetSortBias(WebSortBias);
    }
}

bool Cell::Hit() {
    // An empty cell reports no hit and gives no particle burst.
    if (layers == 0)
        return false;
    --layers;
    Rebuild();
    if (effect != nullptr) {
        // Resetting the emission time before emitting restarts the effect on each hit.
        effect->SetEmissionTime(0.0f);
        effect->SetEmitting(1);
    }
    return true;
}

bool Cell::ClearBlocked() {
    // Returns false and skips the rebuild when there is nothing to clear; ClearClosed below does
    // the same.
    if (!blocked)
        return false;
    blocked = false;
    Rebuild();
    return true;
}

bool Cell::ClearClosed() {
    if (!closed)
        return false;
    closed = false;
    Rebuild();
    return true;
}

void Cell::UpdateHighlight(bool newHovered, bool newSelected) {
    hovered = newHovered;
    selected = newSelected;
    const Vector4 before = color;
    const float step = HighlightRate * timers->GetDelta();
    // Idle cells rise back toward z = 1 at HighlightRate per second; hovered or selected cells
    // fall toward 0. Both are clamped.
    if (!hovered && !selected)
        color.z = std::min(color.z + step, 1.0f);
    else
        color.z = std::max(color.z - step, 0.0f);
    // The model is touched only while the fade is moving.
    if (before != color)
        model->SetColor(color);
}

bool Cell::Pick(const Ray& ray, float* distance) const {
    return pickBox->Pick(ray, distance);
}

const BoundingBox& Cell::GetBoundingBox() const {
    return pickBox->GetBox();
}

Vector3 Cell::GetPosition() const {
    const BoundingBox& box = pickBox->GetBox();
    // The top centre of the pick box: its centre raised by half its height.
    return box.GetCenter() + Vector3(0.0f, 0.0f, box.GetHalfExtent().z);
}

Vector3 Cell::GetCentre() const {
    const BoundingBox& box = pickBox->GetBox();
    return pickBox->GetWorldMatrix().MultiplyPoint((box.GetMin() + box.GetMax()) / 2.0f);
}

const Matrix4& Cell::GetMatrix() const {
    // Every model Rebuild creates is placed at the placement, so this matrix is the cell's
    // placement.
    return model->WorldMatrix();
}

}  // namespace Quillmoor
