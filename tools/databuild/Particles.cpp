/*
 * Describes the scene's and the GUI's particle systems in one table and writes each as a .psf file
 * with its own .srf material. All of them use a single sparkle picture, which is drawn and saved
 * first. ParticleSystemNames and IsGuiParticleSystem read the same table through folder-prefixed
 * names. WriteParticleSystems expands each row's single values into six keyed parameter sets, with
 * alpha falling from key to key, and sizes each system's particle capacity from its busiest
 * emission key.
 */
#include "tools/databuild/Particles.h"

#include "engine/render/Image.h"
#include "engine/render/ParticleSystemFile.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"
#include "tools/writers/ParticleWriter.h"

#include <algorithm>
#include <cmath>

namespace DataBuild {

namespace {

// The prefix of every system and picture name made here, root-relative with backslash separators.
const char* const ParticleFolder = "data\\ui\\menus\\particles\\";

// One row per system: every field except emission is a single value that is copied into all six
// keys.
struct SystemSpec {
    const char* name;
    bool gui;
    float period;
    float emission[6];  // per second, over the period
    float lifetime;
    float speed;
    float size;
    float red, green, blue;
    // A box shape uses halfWidth and halfHeight as the emitter's extent; point systems leave both
    // at 0.
    std::uint32_t shape;  // 0 point, 1 box
    float halfWidth, halfHeight;
};

// Emission keys are spread evenly over the period. A burst puts everything
// into its first key. The upgrade sparkle's values are those for a
// rectangle of 160000 square units (400 x 400), which the background scales.
const SystemSpec Specs[] = {
    {"butterfly_appear", false, 1.5f, {40, 40, 40, 30, 20, 0}, 0.6f, 14, 3.0f, 1.0f, 0.9f, 0.5f, 0, 0, 0},
    {"butterfly_disappear", false, 2.3f, {30, 30, 30, 30, 20, 0}, 0.7f, 12, 3.0f, 0.8f, 1.0f, 0.6f, 0, 0, 0},
    {"butterfly_swap", false, 1.0f, {30, 30, 20, 10, 0, 0}, 0.5f, 10, 2.5f, 1.0f, 1.0f, 0.8f, 0, 0, 0},
    {"mana_cell", false, 1.0f, {300, 0, 0, 0, 0, 0}, 0.7f, 25, 3.5f, 0.6f, 1.0f, 0.5f, 0, 0, 0},
    {"cursor_train", true, 1.0f, {40, 40, 40, 40, 40, 40}, 0.5f, 20, 6.0f, 1.0f, 0.95f, 0.6f, 0, 0, 0},
    {"cursor_click", true, 0.5f, {400, 0, 0, 0, 0, 0}, 0.5f, 60, 6.0f, 1.0f, 0.9f, 0.5f, 0, 0, 0},
    {"upgrade", true, 2.0f, {60, 60, 60, 60, 60, 60}, 1.2f, 15, 9.0f, 1.0f, 1.0f, 0.7f, 1, 200, 200},
    {"mana_to_progress", true, 1.2f, {50, 50, 50, 50, 50, 50}, 0.4f, 15, 7.0f, 0.6f, 1.0f, 0.6f, 0, 0, 0},
    {"mana_progress", true, 1.0f, {30, 30, 30, 30, 30, 30}, 0.6f, 12, 6.0f, 0.7f, 1.0f, 0.5f, 1, 20, 4},
};

}  // namespace

std::vector<std::string> ParticleSystemNames() {
    std::vector<std::string> names;
    for (const SystemSpec& spec : Specs)
        names.push_back(std::string(ParticleFolder) + spec.name);
    return names;
}

std::vector<std::string> ParticleTextures() {
    return {std::string(ParticleFolder) + "sparkle.jpg", std::string(ParticleFolder) + "sparkle_alpha.jpg"};
}

// Matches only the full name with its folder and without an extension; a name not in the table
// counts as not GUI.
bool IsGuiParticleSystem(const std::string& name) {
    for (const SystemSpec& spec : Specs)
        if (std::string(ParticleFolder) + spec.name == name)
            return spec.gui;
    return false;
}

void WriteParticleSystems(GameFolder& folder) {
    Brassmoth::Image sparkle;
    // The sparkle is white throughout, and its shape lies in the alpha alone: opaque at the
    // centre, 0.6 at 30 percent of the radius, clear at radius 31.
    DrawPicture(sparkle, &folder.Log(), 64, 64, [](cairo_t* c) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(32, 32, 1, 32, 32, 31);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(glow, 0.3, 1, 1, 1, 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
        cairo_set_source(c, glow);
        cairo_paint(c);
        cairo_pattern_destroy(glow);
    });
    // SavePicture splits the sparkle into a colour picture and an alpha picture, the two names
    // ParticleTextures lists.
    SavePicture(folder, sparkle, std::string(ParticleFolder) + "sparkle.jpg",
                std::string(ParticleFolder) + "sparkle_alpha.jpg");

    for (const SystemSpec& spec : Specs) {
        Brassmoth::ParticleParameters p;
        p.period = spec.period;
        // gravityOn and floorOn are 0 for every system; gravity is still set, to -20 for scene
        // systems and 0 for GUI ones.
        p.gravityOn = 0;
        p.floorOn = 0;
        p.gravity = spec.gui ? 0.0f : -20.0f;
        p.interpolate = 1;
        float most = 0;
        // Each key gets the row's lifetime, size and speed, with a spread of 30 percent of the
        // lifetime and 40 percent of the speed. Scene systems aim along +z with a z spread of 0.5.
        for (int k = 0; k < 6; ++k) {
            p.emission[k] = spec.emission[k];
            most = std::max(most, spec.emission[k]);
            p.lifetimeCentre[k] = spec.lifetime;
            p.lifetimeSpread[k] = 0.3f * spec.lifetime;
            // The GUI's z is depth: GUI systems move only in the screen's plane.
            p.directionCentre[k] = Brassmoth::Vector3(0, spec.gui ? 0.3f : 0.0f, spec.gui ? 0.0f : 1.0f);
            p.directionSpread[k] = Brassmoth::Vector3(1, 1, spec.gui ? 0.0f : 0.5f);
            // Alpha falls linearly over the keys: key 0 has fade 1 and alpha 1.0, key 2 has fade
            // 0.6 and alpha 0.68, key 5 has fade 0 and alpha 0.2.
            const float fade = 1.0f - static_cast<float>(k) / 5.0f;
            p.color[k] = Brassmoth::Vector4(spec.red, spec.green, spec.blue, 0.2f + 0.8f * fade);
            p.size[k] = spec.size;
            p.speedCentre[k] = spec.speed;
            p.speedSpread[k] = 0.4f * spec.speed;
        }
        DataWriters::ParticleFileImage image;
        // Enough particles for the busiest key over the longest life.
        image.capacity = std::min<std::uint32_t>(
            10922, static_cast<std::uint32_t>(std::ceil(most * spec.lifetime * 1.3f)) + 8);
        image.shape = spec.shape;
        // The box is centred on the emitter and flat in z; the upgrade row's ±200 gives the 400 x
        // 400 rectangle.
        image.boundsMin[0] = -spec.halfWidth, image.boundsMax[0] = spec.halfWidth;
        image.boundsMin[1] = -spec.halfHeight, image.boundsMax[1] = spec.halfHeight;
        image.boundsMin[2] = image.boundsMax[2] = 0;
        const std::string name = std::string(ParticleFolder) + spec.name;
        folder.WriteBinary(name + ".psf", image.Bytes(p));
        // Every system gets the same material, alpha blended because an opacity picture is named.
        DataWriters::MaterialRecord material = TextureMaterial("sparkle.jpg", "sparkle_alpha.jpg");
        folder.WriteBinary(name + ".srf", material.Bytes());
    }
}

}  // namespace DataBuild
