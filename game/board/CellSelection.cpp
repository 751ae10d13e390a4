/*
 * Runs the selection markers. Each CellSelection steps one pooled marker model through fade-in, a
 * looping pulse and fade-out, and sets the model's alpha from the animation time. The manager is
 * given the selected cell once per frame. It deactivates and updates every selection, returns dead
 * markers to the free stack and lays a fresh marker over a newly selected cell. The manager owns
 * the selections; the markers are only borrowed from its pool.
 */
#include "game/board/CellSelection.h"

#include "engine/Engine.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ModelManager.h"
#include "game/GameData.h"
#include "game/board/AlphaBlend.h"
#include "game/board/Cell.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor {

using namespace Brassmoth;

CellSelection::CellSelection(Engine* engine, Cell* cell, Model* marker)
    : engine(engine), cell(cell), model(marker), animation(marker->GetAnimationControl()) {
    SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    // The marker copies the cell's matrix once, at creation. The box gets the same matrix so that
    // its bounds match the drawn marker.
    model->SetWorldMatrix(cell->GetMatrix());
    model->GetBox().SetMatrix(model->WorldMatrix());
    model->SetFlags(ModelFlag::Visible);
    StartRange(RangeFadeIn, false);
}

void CellSelection::Update() {
    const std::int32_t range = animation->GetCurrentRange();
    // A fade-in that ends while active turns fully opaque and loops the pulse. One that ends after
    // deactivation goes straight to fade-out and never pulses.
    if (range == RangeFadeIn && !animation->IsPlaying()) {
        if (active) {
            SetColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            StartRange(RangePulse, true);
        } else {
            StartRange(RangeFadeOut, false);
        }
    } else if (range == RangePulse && !active) {
        // Deactivation leaves the pulse at once, mid-loop, without waiting for a loop end.
        StartRange(RangeFadeOut, false);
    } else if (range == RangeFadeOut && !animation->IsPlaying()) {
        // Dead: the manager hands this hidden model back to its pool on the same call.
        alive = false;
        model->ClearFlags(ModelFlag::Visible);
    }

    // Reread, because the steps above may have started a new range. Both fades span 10 frames, so
    // a time of 4 gives alpha 0.4 fading in and 0.6 fading out. The pulse keeps the alpha of 1 set
    // when it started.
    const std::int32_t current = animation->GetCurrentRange();
    if (current == RangeFadeIn || current == RangeFadeOut) {
        const AnimationControl::FrameRange& frames = animation->GetRanges().at(current);
        const float span = std::fabs(static_cast<float>(frames.last) - static_cast<float>(frames.first));
        float alpha = span > 0.0f ? animation->GetTime() / span : 1.0f;
        if (current == RangeFadeOut)
            alpha = 1.0f - alpha;
        SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
    }
}

void CellSelection::StartRange(std::int32_t range, bool loop) {
    animation->SetRange(range);
    animation->SetLoop(loop);
    animation->Play();
}

void CellSelection::SetColor(const Vector4& newColor) {
    color = newColor;
    model->SetColor(color);
}

CellSelectionManager::CellSelectionManager(Engine* engine, GameData* gameData)
    : engine(engine), models(engine->GetModelManager()), gameData(gameData) {
    for (std::uint32_t i = 0; i < InitialMarkers; ++i)
        CreateMarker();
}

CellSelectionManager::~CellSelectionManager() {
    // Selections only borrow marker pointers, so they are deleted first. Then every marker, in use
    // or free, is destroyed.
    selections.clear();
    for (Model* marker : markers)
        models->DestroyModel(marker);
}

void CellSelectionManager::CreateMarker() {
    Model* marker = models->CreateModelInstance(gameData->GetCellSelectModel(), nullptr, 0);
    marker->SetFlags(ModelFlag::DrawLast | ModelFlag::FixedSortDistance);
    marker->ClearFlags(ModelFlag::Visible);
    AnimationControl* animation = marker->GetAnimationControl();
    animation->AddRange(CellSelection::RangeFadeIn, 0, 10);
    animation->AddRange(CellSelection::RangePulse, 10, 40);
    animation->AddRange(CellSelection::RangeFadeOut, 40, 50);
    SetAlphaBlended(*marker);
    markers.push_back(marker);
    freeMarkers.push_back(marker);
}

// A selection of the same cell counts only while it is active. Reselecting a cell whose marker is
// fading out therefore starts a second marker beside it. Every other selection is deactivated, and
// a null cell deactivates all of them.
void CellSelectionManager::Select(Cell* cell) {
    bool found = false;
    for (std::unique_ptr<CellSelection>& selection : selections) {
        if (selection->GetCell() == cell) {
            if (selection->IsActive())
                found = true;
        } else {
            selection->Deactivate();
        }
        selection->Update();
        if (!selection->IsAlive()) {
            freeMarkers.push_back(selection->GetModel());
            // Reset in place and erased after the loop, so the range-for never iterates over a
            // vector that has shrunk.
            selection.reset();
        }
    }
    selections.erase(std::remove(selections.begin(), selections.end(), nullptr), selections.end());

    // The new selection gets its first Update on the next call.
    if (cell != nullptr && !found) {
        if (freeMarkers.empty())
            CreateMarker();
        Model* marker = freeMarkers.back();
        freeMarkers.pop_back();
        selections.push_back(std::make_unique<CellSelection>(engine, cell, marker));
    }
}

}  // namespace Quillmoor
