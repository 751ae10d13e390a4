#pragma once

// Sound effects synthesised into 16-bit mono WAV files at 22050 Hz (loops
// hold whole periods of every partial, so they loop without a click), and
// three music tracks composed here and encoded as stereo Ogg Vorbis.

#include "tools/databuild/GameFolder.h"

#include <string>
#include <vector>

namespace DataBuild {

constexpr std::uint32_t EffectRate = 22050;
constexpr std::uint32_t MusicRate = 22050;

struct SoundName {
    std::string name;  // root-relative
    bool loops;
};

std::vector<SoundName> EffectNames();
std::vector<std::string> MusicNames();

void WriteSounds(GameFolder& folder);

}  // namespace DataBuild
