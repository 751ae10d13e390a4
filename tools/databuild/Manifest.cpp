/*
 * Builds the game's list of data files by asking each builder module for its file names and
 * tagging each name with the kind of reader that must load it. GameManifest walks the modules in a
 * fixed order and appends every name through one local lambda. The stage count from LevelDesigns
 * feeds both the text tables and the background lists. IsWindowResource matches a name against the
 * icon and system cursor names, the same two entries appended last.
 */
#include "tools/databuild/Manifest.h"

#include "tools/databuild/Background.h"
#include "tools/databuild/BoardPieces.h"
#include "tools/databuild/Character.h"
#include "tools/databuild/Fonts.h"
#include "tools/databuild/LevelMap.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/MenuModels.h"
#include "tools/databuild/Particles.h"
#include "tools/databuild/Pictures.h"
#include "tools/databuild/Sounds.h"
#include "tools/databuild/Texts.h"

namespace DataBuild {

std::vector<ManifestEntry> GameManifest() {
    std::vector<ManifestEntry> entries;
    // Captures entries by reference, so each call appends in call order. Duplicate names are not
    // merged: a texture named by two modules appears twice.
    auto add = [&entries](EntryKind kind, const std::string& name) { entries.push_back({kind, name}); };

    for (const TextTable& table : EnglishTexts(static_cast<std::uint32_t>(LevelDesigns().size())))
        add(EntryKind::TextTable, "ui\\texts\\en\\" + table.file + ".ini");

    // Each font id gives two entries: its font file and its texture, with the texture prefixed by
    // data\.
    for (std::uint32_t id = 0; id < FontSpecs().size(); ++id) {
        add(EntryKind::Font, FontFileName(id));
        add(EntryKind::Texture, "data\\" + FontTextureName(id));
    }
    add(EntryKind::FontList, "data\\ui\\fonts\\en.ini");

    add(EntryKind::LevelCatalogue, "data\\levels\\stages_info.ini");
    const auto& stages = LevelDesigns();
    // Each level of a stage adds its board, board info and camera files, all named from
    // level.board. The stage's own catalogue file follows its levels. For example, stage 0 with
    // two levels gives six board entries and then stage0.ini.
    for (std::size_t s = 0; s < stages.size(); ++s) {
        for (const LevelDesign& level : stages[s]) {
            add(EntryKind::Board, "data\\boards\\" + level.board + ".blf");
            add(EntryKind::BoardInfo, "data\\boards\\" + level.board + ".ini");
            add(EntryKind::Camera, "data\\boards\\" + level.board + "_camera.ini");
        }
        add(EntryKind::LevelCatalogue, "data\\levels\\stage" + std::to_string(s) + ".ini");
    }
    // Each environment folder contributes four entries: the ground model, material and texture,
    // and its environment.ini.
    for (const std::string& environment : EnvironmentNames()) {
        const std::string models = "data\\environments\\" + environment + "\\models\\";
        add(EntryKind::Model, models + "ground.mlf");
        add(EntryKind::Material, models + "ground.srf");
        add(EntryKind::Texture, models + "ground.jpg");
        add(EntryKind::EnvironmentList, "data\\environments\\" + environment + "\\environment.ini");
    }

    for (const std::string& model : BoardPieceModels()) {
        add(EntryKind::Model, model + ".mlf");
        add(EntryKind::Material, model + ".srf");
    }
    for (const std::string& texture : BoardPieceTextures())
        add(EntryKind::Texture, texture);

    for (const std::string& system : ParticleSystemNames()) {
        add(EntryKind::ParticleSystem, system + ".psf");
        add(EntryKind::Material, system + ".srf");
    }
    for (const std::string& texture : ParticleTextures())
        add(EntryKind::Texture, texture);

    // The sound's loops flag alone decides between the LoopedSound and Sound kinds.
    for (const SoundName& sound : EffectNames())
        add(sound.loops ? EntryKind::LoopedSound : EntryKind::Sound, sound.name);
    for (const std::string& music : MusicNames())
        add(EntryKind::Music, music);

    for (const std::string& marker : MapMarkerModels()) {
        add(EntryKind::Model, marker + ".mlf");
        add(EntryKind::Material, marker + ".srf");
    }
    for (const std::string& texture : LevelMapTextures())
        add(EntryKind::Texture, texture);
    add(EntryKind::LevelMap, LevelMapName);

    for (const MenuModel& model : MenuModels()) {
        add(EntryKind::Model, model.name + ".mlf");
        add(EntryKind::Material, model.name + ".srf");
    }
    for (const std::string& texture : MenuModelTextures())
        add(EntryKind::Texture, texture);

    // This is the same count passed to EnglishTexts, so the background models and textures are
    // listed for the same number of stages.
    const std::uint32_t stageCount = static_cast<std::uint32_t>(LevelDesigns().size());
    for (const std::string& model : BackgroundModels(stageCount)) {
        add(EntryKind::Model, model + ".mlf");
        add(EntryKind::Material, model + ".srf");
    }
    for (const std::string& texture : BackgroundTextures(stageCount))
        add(EntryKind::Texture, texture);
    add(EntryKind::TitlePieces, TitleCountList);
    add(EntryKind::SceneryList, BackgroundList);

    for (const std::string& model : CharacterModels()) {
        add(EntryKind::Model, model + ".mlf");
        add(EntryKind::Material, model + ".srf");
    }
    for (const std::string& texture : CharacterTextures())
        add(EntryKind::Texture, texture);

    for (const std::string& picture : ScreenPictureNames())
        add(EntryKind::Texture, picture);

    // These two names are also the only ones IsWindowResource accepts.
    add(EntryKind::WindowPicture, IconName);
    add(EntryKind::WindowPicture, SystemCursorName);
    return entries;
}

// Requires an exact string match, so a name with a different case or prefix returns false.
bool IsWindowResource(const std::string& name) {
    return name == IconName || name == SystemCursorName;
}

}  // namespace DataBuild
