/*
 * Creates the drawn game cursor and drives its two optional particle effects: a looping trail and
 * a one-shot click burst. The constructor builds the arrow from a textured shader and selects it
 * as cursor 0. CreateEffects later makes instances of the templates. Every change of the trail
 * flag or of visibility goes through ApplyTrail, so the trail emits only when both allow it.
 * Update moves the trail to the arrow's tip, fires the burst on a MOUSE1 press and then defers to
 * the base's update.
 */
#include "game/screens/GUIGameCursor.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Vector3.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"

namespace Quillmoor {

GUIGameCursor::GUIGameCursor(Brassmoth::Engine* engine)
    : GUIGameCursorBase(engine),
      particleSystems(engine->GetParticleSystemManager()),
      input(engine->GetControls()) {
    // The arrow texture is paired with a separate alpha image.
    const Brassmoth::ShaderDescriptor material =
        Brassmoth::MakeSingleTextureShader("ui\\cursors\\cursor.jpg", "ui\\cursors\\cursor_alpha.jpg", true);
    Brassmoth::GUICursor* drawn = gui->CreateCursor(&material, Size);
    // Cursor 0 pairs system cursor 1000 with the drawn arrow and is selected at once, before any
    // effect exists.
    AddCursor(0, SystemCursorResource, drawn);
    SelectCursor(0);
}

GUIGameCursor::~GUIGameCursor() {
    // Only systems that were made are destroyed. Both stay null if CreateEffects never ran or its
    // templates were null.
    if (particleSystems) {
        if (trail)
            particleSystems->DestroyParticleSystem(trail);
        if (click)
            particleSystems->DestroyParticleSystem(click);
    }
}

void GUIGameCursor::CreateEffects(const Brassmoth::ParticleSystem* trailTemplate,
                                  const Brassmoth::ParticleSystem* clickTemplate) {
    // A null template gives a null system. Each model gets the fixed sort distance -21, so the
    // particles draw in front of the GUI.
    auto instance = [this](const Brassmoth::ParticleSystem* source, bool looping) -> Brassmoth::ParticleSystem* {
        if (!source)
            return nullptr;
        Brassmoth::ParticleSystem* system = particleSystems->CreateParticleSystemInstance(source);
        if (Brassmoth::Model* model = system->GetModel()) {
            model->SetFlags(Brassmoth::ModelFlag::FixedSortDistance);
            model->SetSortDistance(EffectSortDistance);
        }
        system->SetLooping(looping ? 1 : 0);
        system->SetVisible(1);
        return system;
    };
    trail = instance(trailTemplate, true);
    click = instance(clickTemplate, false);
    // The burst starts silent, and Update fires it on each click.
    if (click)
        click->SetEmitting(0);
    // Emission is set from the current flag and visibility right away, since both systems were
    // just made visible.
    ApplyTrail();
}

void GUIGameCursor::SetTrailEnabled(bool enabled) {
    trailEnabled = enabled ? 1 : 0;
    ApplyTrail();
}

void GUIGameCursor::SetVisible(bool visible) {
    GUIGameCursorBase::SetVisible(visible);
    ApplyTrail();
}

void GUIGameCursor::ApplyTrail() {
    if (trail)
        trail->SetEmitting(trailEnabled && IsVisible() ? 1 : 0);
}

Brassmoth::Vector2 GUIGameCursor::GetCursorPosition() const { return gui->GetCursorPosition(); }

bool GUIGameCursor::Update() {
    const Brassmoth::Vector2 position = GetCursorPosition();
    // The tip offset is (12, -18) from the hot spot. With the cursor at (400, 300), the trail sits
    // at (412, 282).
    if (trailEnabled && trail)
        trail->SetPosition(Brassmoth::Vector3(position.x + TipX, position.y + TipY, 0.0f));
    // Resetting the emission time and setting start-once restarts the burst at the click point. A
    // disabled trail also silences the burst.
    if (trailEnabled && click && input->IsKeyPressed("MOUSE1")) {
        click->SetPosition(Brassmoth::Vector3(position.x, position.y, 0.0f));
        click->SetEmissionTime(0.0f);
        click->SetStartOnce(1);
    }
    return GUIGameCursorBase::Update();
}

}  // namespace Quillmoor
