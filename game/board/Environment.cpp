/*
 * Builds the scene dressing in three passes from the constructor: border instances on the board's
 * open sides, instances of the level's environment models with their flags applied, then the
 * ambient colour and one point light over the board's centre. Every model and light it creates is
 * recorded so that Release can hand it back. Release runs from the destructor and also when any
 * pass throws, after which the exception is rethrown. A throwing constructor never reaches the
 * destructor, so the catch is the only path that returns what was already made.
 */
#include "game/board/Environment.h"

#include "engine/Engine.h"
#include "engine/Vector4.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ModelManager.h"
#include "game/GameData.h"
#include "game/board/Board.h"
#include "game/board/Cell.h"
#include "game/board/GameLogicData.h"

namespace Quillmoor {

using namespace Brassmoth;

Environment::Environment(Engine* engine, GameData* gameData, GameLogicData* levelData, Board* board)
    : modelManager(engine->GetModelManager()), lightManager(engine->GetLightManager()) {
    // The passes run in this order so that models holds the border pieces first and the scenery
    // after them.
    try {
        PlaceBorders(*gameData, *board);
        PlaceScenery(*levelData);
        LightTheScene(*board);
    } catch (...) {
        Release();
        throw;
    }
}

Environment::~Environment() {
    Release();
}

void Environment::Release() {
    for (Model* model : models)
        modelManager->DestroyModel(model);
    // Each list is cleared right after its objects are destroyed, so neither keeps naming
    // destroyed objects.
    models.clear();
    for (Light* light : lights)
        lightManager->DestroyLight(light);
    lights.clear();
}

void Environment::PlaceBorders(GameData& gameData, Board& board) {
    const std::vector<Model*>& templates = gameData.GetBorderModels();
    for (const auto& entry : board.GetCells()) {
        Cell* cell = &*entry;
        // Each of the six directions without a neighbour gets the template of the same index. A
        // direction past the end of the template list is skipped rather than indexed: with four
        // templates, open sides 4 and 5 get no border.
        for (std::uint32_t direction = 0; direction < 6; ++direction) {
            if (board.GetNeighbour(cell, direction) != nullptr || direction >= templates.size())
                continue;
            Model* border = modelManager->CreateModelInstance(templates[direction], nullptr, 0);
            border->SetFlags(ModelFlag::DrawLast);
            border->SetWorldMatrix(cell->GetMatrix());
            // The box takes the same matrix as the piece, so it lies where the piece is drawn.
            border->GetBox().SetMatrix(border->WorldMatrix());
            models.push_back(border);
            ++borderCount;
        }
    }
}

void Environment::PlaceScenery(GameLogicData& levelData) {
    const std::vector<Model*>& templates = levelData.GetEnvironmentModels();
    const auto& flags = levelData.GetEnvironmentFlags();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // The flag list is filled together with the template list, one entry per template: index 0
        // lit, 1 background, 2 random start.
        const bool lit = flags[i][0];
        const bool background = flags[i][1];
        const bool randomStart = flags[i][2];
        Model* model = modelManager->CreateModelInstance(templates[i], nullptr, 0);
        if (AnimationControl* animation = model->GetAnimationControl()) {
            // Looping animations start either at a random point, so copies of one model do not
            // move in step, or at time 0.
            if (randomStart)
                animation->RandomizeStart();
            else
                animation->SetTime(0.0f);
            animation->SetLoop(true);
            animation->Play();
        }
        if (!lit)
            model->ClearFlags(ModelFlag::Lighting);
        if (background) {
            model->SetFlags(ModelFlag::DrawLast | ModelFlag::NoZWrite | ModelFlag::FixedSortDistance);
            // The bias falls by 0.01 per index: entry 0 gets 100000 and entry 2 gets 99999.98.
            model->SetSortBias(BackgroundBias - static_cast<float>(i) * BackgroundBiasStep);
        }
        models.push_back(model);
    }
}

void Environment::LightTheScene(Board& board) {
    // All four channels, alpha included, get 0.21.
    lightManager->SetAmbientColor(Vector4(AmbientLevel, AmbientLevel, AmbientLevel, AmbientLevel));
    Light* light = lightManager->CreateLight();
    lights.push_back(light);
    light->enabled = 1;
    light->type = Light::Point;
    const Vector3& centre = board.GetBoundingBox().GetCenter();
    light->position = Vector3(centre.x, centre.y, centre.z + LightHeight);
    light->direction = Vector3(0.0f, 0.0f, -1.0f);
    // Only the constant attenuation term is set; the linear and quadratic terms are zero, so the
    // light does not weaken with distance.
    light->attenuation0 = LightAttenuation;
    light->attenuation1 = 0.0f;
    light->attenuation2 = 0.0f;
}

}  // namespace Quillmoor
