#pragma once

// The particle systems of the scene and the GUI (QZPSF 204), each with its
// material beside it; they share one sparkle picture.

#include "tools/databuild/GameFolder.h"

#include <string>
#include <vector>

namespace DataBuild {

// Root-relative names without extension.
std::vector<std::string> ParticleSystemNames();
std::vector<std::string> ParticleTextures();
// The GUI's systems: no gravity, no floor, directions in the screen's plane.
bool IsGuiParticleSystem(const std::string& name);

void WriteParticleSystems(GameFolder& folder);

}  // namespace DataBuild
