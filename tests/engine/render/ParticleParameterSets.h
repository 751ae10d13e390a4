#pragma once
// Parameter blocks the particle tests start from.
#include "engine/render/ParticleSystemFile.h"

namespace ParticleParameterSets {

template <typename T>
void Fill(T (&keys)[Brassmoth::ParticleKeyCount], const T& value) {
    for (T& key : keys)
        key = value;
}

// No gravity, no floor, long exact lifetimes, no speed: particles stay put.
inline Brassmoth::ParticleParameters Quiet() {
    using Brassmoth::Vector3;
    Brassmoth::ParticleParameters p;
    p.gravityOn = 0;
    p.floorOn = 0;
    Fill(p.lifetimeCentre, 100.0f);
    Fill(p.lifetimeSpread, 0.0f);
    Fill(p.directionCentre, Vector3(1, 0, 0));
    Fill(p.directionSpread, Vector3(0, 0, 0));
    Fill(p.speedCentre, 0.0f);
    Fill(p.speedSpread, 0.0f);
    return p;
}

}  // namespace ParticleParameterSets
