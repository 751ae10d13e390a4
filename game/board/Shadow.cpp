/*
 * Runs shadows that follow items, and a manager that hands them out. When its item differs from
 * last frame's, Shadow::Update gives the model the item type's material and assigns the item's
 * animation; for the same item it only copies the animation state. It then sets the model at the
 * item's x and y on its fixed height, turned with the heading, with an alpha that falls with the
 * item's height. ShadowManager reuses the first shadow without an item, so shadows persist and
 * only their item changes.
 */
#include "game/board/Shadow.h"

#include "engine/Engine.h"
#include "engine/Matrix4.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderUser.h"
#include "game/GameData.h"
#include "game/board/Item.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// The shadow model is turned a quarter turn beyond the item's heading.
constexpr float ShadowQuarterTurn = 1.57079632679f;
// Fully opaque within this height above the shadow, gone FadeSpan above that.
constexpr float OpaqueHeight = 1.0f;
// Alpha falls linearly over this span: d = 26 gives 1 - 25 / 50 = 0.5, and d = 51 gives 0.
constexpr float FadeSpan = 50.0f;
// Below this alpha the model is hidden outright rather than drawn nearly transparent.
constexpr float ShadowGoneAlpha = 0.0001f;

}  // namespace

Shadow::Shadow(Engine* engine, GameData* gameData, float groundHeight)
    : engine(engine), models(engine->GetModelManager()), gameData(gameData) {
    const Model* look = gameData->GetShadowModel();
    model = models->CreateModelInstance(look, nullptr, 0);
    model->SetFlags(ModelFlag::DrawLast);
    model->ClearFlags(ModelFlag::Lighting);
    animation = model->GetAnimationControl();
    // The model's lowest point lies on the ground.
    height = groundHeight - look->GetBox().GetMin().z;
}

Shadow::~Shadow() {
    models->DestroyModel(model);
}

void Shadow::Update() {
    if (item == nullptr) {
        model->ClearFlags(ModelFlag::Visible);
        // Clearing previousItem means that an item handed to this shadow again later counts as
        // new, and its material and animation are set again.
        previousItem = nullptr;
        return;
    }
    const AnimationControl* wings = item->GetAnimation();
    // Same item as last frame: only the running state is copied. previousItem is set at the end of
    // Update, so a new item takes the other branch exactly once.
    if (item == previousItem) {
        if (wings != nullptr)
            animation->CopyState(*wings);
    } else {
        const std::vector<ShaderUser*>& materials = gameData->GetShadowShaders();
        // A type past the material list or without a material keeps whatever material the model
        // had.
        if (item->GetType() < materials.size() && materials[item->GetType()] != nullptr)
            model->SetShader(*materials[item->GetType()]);
        // Takes nothing from a model of another frame count.
        if (wings != nullptr)
            animation->Assign(*wings);
    }
    model->SetFlags(ModelFlag::Visible);

    const Vector3& flying = item->GetPosition();
    // The distance is absolute, so an item below the ground height fades the same way.
    const float d = std::fabs(flying.z - height);
    const Matrix4 matrix = MatrixTranslation(Vector3(flying.x, flying.y, height))
                               .Multiply(MatrixRotationZ(item->GetHeading() + ShadowQuarterTurn));
    model->SetWorldMatrix(matrix);
    model->GetBox().SetMatrix(matrix);

    // Clamped: at d = 0.5 the formula gives 1.01, which becomes 1.
    const float alpha = std::clamp(1.0f - (d - OpaqueHeight) / FadeSpan, 0.0f, 1.0f);
    const Vector4 color(1.0f, 1.0f, 1.0f, alpha);
    // The colour is written only when it changes.
    if (color != model->GetColor())
        model->SetColor(color);
    if (alpha < ShadowGoneAlpha)
        model->ClearFlags(ModelFlag::Visible);
    previousItem = item;
}

ShadowManager::ShadowManager(Engine* engine, GameData* gameData) : engine(engine), gameData(gameData) {}

ShadowManager::~ShadowManager() = default;

void ShadowManager::AddShadow(Item* item) {
    for (const std::unique_ptr<Shadow>& shadow : shadows) {
        if (shadow->GetItem() == nullptr) {
            shadow->SetItem(item);
            return;
        }
    }
    // A new shadow takes the current ground height; existing shadows keep the height they were
    // made with.
    shadows.push_back(std::make_unique<Shadow>(engine, gameData, groundHeight));
    shadows.back()->SetItem(item);
}

void ShadowManager::RemoveShadow(Item* item) {
    if (item == nullptr)
        return;
    for (const std::unique_ptr<Shadow>& shadow : shadows) {
        if (shadow->GetItem() == item) {
            shadow->SetItem(nullptr);
            return;
        }
    }
}

void ShadowManager::Update() {
    for (const std::unique_ptr<Shadow>& shadow : shadows)
        shadow->Update();
}

}  // namespace Quillmoor
