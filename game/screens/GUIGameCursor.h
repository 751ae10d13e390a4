#pragma once

// The game's mouse cursor: a drawn arrow of 40 GUI units (system cursor 1000
// when "ui_custom_cursor" is 0) and, once the game's resources have loaded,
// two particle systems: a sparkle trail from the arrow's tip and a burst at
// every click. The trail emits exactly while its flag is set and the cursor
// is shown; the burst fires only while the trail is enabled.
//
// Owns the drawn cursor (through the base) and both particle systems
// (destroyed through the particle-system manager). Main thread only.

#include "engine/Vector2.h"
#include "framework/screens/GUIGameCursorBase.h"

#include <cstdint>

namespace Brassmoth {
class Controls;
class ParticleSystem;
class ParticleSystemManager;
}

namespace Quillmoor {

class GUIGameCursor : public GameFramework::GUIGameCursorBase {
public:
    static constexpr float Size = 40.0f;
    static constexpr std::uint16_t SystemCursorResource = 1000;
    // The drawn arrow's tip, from the cursor's hot spot (GUI units, y up).
    static constexpr float TipX = 12.0f;
    static constexpr float TipY = -18.0f;
    // The effects draw in front of the GUI: -20 - 1.
    static constexpr float EffectSortDistance = -21.0f;

    explicit GUIGameCursor(Brassmoth::Engine* engine);
    ~GUIGameCursor() override;

    bool Update() override;
    // Hiding stops the trail's emission; showing restarts it when enabled.
    void SetVisible(bool visible) override;

    void SetTrailEnabled(bool enabled);
    bool IsTrailEnabled() const { return trailEnabled != 0; }
    // Instances of the trail and click templates of the loaded resource set
    // (either may be null: a particle file that could not be read).
    void CreateEffects(const Brassmoth::ParticleSystem* trailTemplate, const Brassmoth::ParticleSystem* clickTemplate);

    Brassmoth::ParticleSystem* GetTrail() const { return trail; }
    Brassmoth::ParticleSystem* GetClickBurst() const { return click; }

private:
    void ApplyTrail();
    Brassmoth::Vector2 GetCursorPosition() const;

    Brassmoth::ParticleSystemManager* particleSystems;
    Brassmoth::Controls* input;
    Brassmoth::ParticleSystem* trail = nullptr;
    Brassmoth::ParticleSystem* click = nullptr;
    std::uint8_t trailEnabled = 1;
};

}  // namespace Quillmoor
