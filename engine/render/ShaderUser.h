#pragma once

// The per-user half of a material in use: its own copy of the descriptor
// (blending, addressing, texture transforms, the current frame of each
// stage) and one animation clock per stage, over a Shader it shares with
// every user of an equal descriptor. Made and deleted only by the
// ShaderManager; a model applies its user before drawing.

#include <cstdint>

#include "engine/render/ShaderDescriptor.h"

namespace Brassmoth {

class MessageManager;
class Shader;
class TimerManager;

class ShaderUser : public ShaderDescriptor {
public:
    // Counts itself as a user of shader; a stage with a random start begins
    // at a random time in [0, frame count).
    ShaderUser(MessageManager* log, TimerManager* timers, Shader* shader, const ShaderDescriptor& descriptor);
    // Removes itself from the shader's users and deletes the shader when it
    // was the last.
    ~ShaderUser() override;
    ShaderUser(const ShaderUser&) = delete;
    ShaderUser& operator=(const ShaderUser&) = delete;

    // Shader::Apply of the shared shader with this user.
    void Apply();
    // Advances the animation by the timer manager's frame time step.
    void Update();
    // Advances every stage's clock by seconds and chooses its frame: a grid
    // stage moves its texture window to the cell, a sequence stage picks its
    // current frame.
    void Advance(float seconds);

    Shader* GetShader() const { return shader; }
    // The stage's clock in frames (seconds times speed).
    float GetAnimationTime(std::uint32_t stage) const { return stage < MaxStages ? animationTime[stage] : 0.0f; }
    // Sets the stage's clock; a widget shows its look's frame this way.
    void SetAnimationTime(std::uint32_t stage, float frames) {
        if (stage < MaxStages)
            animationTime[stage] = frames;
    }

private:
    [[maybe_unused]] MessageManager* log;
    TimerManager* timers;
    Shader* shader;
    float animationTime[MaxStages] = {};
};

}  // namespace Brassmoth
