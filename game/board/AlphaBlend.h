#pragma once

// Alpha blending on a model's own material, as the bonuses and the selection
// markers fade: blending on, source factor 4 (source alpha) and destination
// factor 5 (inverse source alpha) in the engine's numbering. The instance's
// material is changed in place: blending is per material instance, and the
// shader it shares is chosen by texture names only.

#include "engine/render/Model.h"
#include "engine/render/ShaderUser.h"

namespace Quillmoor {

inline void SetAlphaBlended(Brassmoth::Model& model) {
    constexpr std::uint32_t SourceAlpha = 4;
    constexpr std::uint32_t InverseSourceAlpha = 5;
    Brassmoth::ShaderUser* material = model.GetShaderUser();
    material->AddFlags(Brassmoth::ShaderDescriptor::AlphaBlend);
    material->SetBlend(0, SourceAlpha);
    material->SetBlend(1, InverseSourceAlpha);
}

}  // namespace Quillmoor
