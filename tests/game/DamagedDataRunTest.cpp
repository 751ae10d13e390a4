// A damaged install, one file of each extension and role the game reads:
// the whole program is run over a copy of the built data with the file
// damaged the way that reaches its failure path, and driven to the screen or
// level that reads it. Each row ends in the outcome it states:
// (a) runs on, a log line names the file (or the name its lookup tried);
// (b) runs on with the damage only seen or heard (a file still well formed);
// (c) exits non-zero, the box on standard error and the log's fatal line
//     naming the file and its fault.
// Never "Unhandled exception!", never 30 s without a frame drawn, every step
// within its frame budget (tools/scriptedplay/DamagedRun.h sorts the runs).

#include "tests/support/DisplayLock.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"
#include "tools/scriptedplay/DamagedRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ScriptedPlay::Damage;

struct Row {
    const char* name;  // the test's name
    const char* file;  // root-relative, as the data builder's manifest names it
    Damage damage;
    const char* outcome;  // "a", "b" or "c"
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.file << " " << ScriptedPlay::DamageName(row.damage);
}

class DamagedDataRun : public ::testing::TestWithParam<Row> {};

TEST_P(DamagedDataRun, EndsInTheOutcomeItsRowStates) {
    TestSupport::DisplayLock displayLock;
    const Row& row = GetParam();
    const ScriptedPlay::Route route = ScriptedPlay::RouteFor(row.file);
    const ScriptedPlay::DamagedResult result =
        ScriptedPlay::RunDamaged(MOSSGARDEN_GAME_ROOT, row.file, row.damage, route);
    EXPECT_EQ(std::string(ScriptedPlay::OutcomeName(result.outcome)), row.outcome)
        << row.file << " " << ScriptedPlay::DamageName(row.damage) << " (to the " << route.Describe()
        << "): " << result.detail << " [exit code " << result.exitCode << "]";
    EXPECT_LT(result.longestGap, 30.0) << "seconds without a frame drawn";
    RecordProperty("seconds", std::to_string(result.seconds));
    RecordProperty("frames", std::to_string(result.frames));
}

// clang-format off
const Row Rows[] = {
    {"MenuModel",           "data\\ui\\menus\\models\\main_menu\\button_0.mlf",  Damage::RandomBytes, "a"},
    {"MenuMaterial",        "data\\ui\\menus\\models\\main_menu\\button_0.srf",  Damage::CutToTen,    "a"},
    {"WelcomeLineModel",    "data\\ui\\menus\\models\\background\\text_area.mlf", Damage::Deleted,  "a"},
    {"OpeningFrameModel",   "data\\ui\\menus\\models\\background\\frame.mlf",  Damage::Deleted,     "a"},
    {"OpeningLogoModel",    "data\\ui\\menus\\models\\background\\logo_harrowlight.mlf", Damage::CutToTen, "a"},
    {"MountTitleModel",     "data\\ui\\menus\\models\\background\\mount_title.mlf", Damage::RandomBytes, "a"},
    {"MountTextModel",      "data\\ui\\menus\\models\\background\\mount_text.mlf", Damage::CutToHalf, "a"},
    {"TextAppearModel",     "data\\ui\\menus\\models\\background\\text_appear.mlf", Damage::Deleted, "a"},
    {"Splash",              "data\\splash1.jpg",                                 Damage::Deleted,     "a"},
    {"SceneryTexture",      "data\\ui\\menus\\background\\models\\bloom1.jpg",   Damage::RandomBytes, "a"},
    {"PictureCut",          "data\\game_objects\\cell\\textures\\cell_0.jpg",      Damage::CutToHalf,   "a"},
    {"FontTexture",         "data\\ui\\fonts\\f0.tga",                           Damage::CutToTen,    "a"},
    {"Font",                "data\\ui\\fonts\\f10.fnt",                          Damage::CutToTen,    "c"},
    {"FontDeleted",         "data\\ui\\fonts\\f0.fnt",                           Damage::Deleted,     "c"},
    {"FontRandom",          "data\\ui\\fonts\\f3.fnt",                           Damage::RandomBytes, "c"},
    {"FontListRandom",      "data\\ui\\fonts\\en.ini",                           Damage::RandomBytes, "c"},
    {"FontListCut",         "data\\ui\\fonts\\en.ini",                           Damage::CutToHalf,   "c"},
    {"WindowIcon",          "data\\ui\\icon.bmp",                              Damage::RandomBytes, "a"},
    {"SystemCursor",        "data\\ui\\cursors\\cursor.bmp",                 Damage::CutToTen,    "a"},
    {"ParticleSystem",      "data\\ui\\menus\\particles\\cursor_click.psf",      Damage::RandomBytes, "a"},
    {"Board",               "data\\boards\\mossbank1.blf",                       Damage::RandomBytes, "c"},
    {"LevelMap",            "data\\ui\\menus\\map\\map.gmf",                     Damage::RandomBytes, "c"},
    {"MenuSoundCut",        "data\\audio\\menu\\button_click.wav",               Damage::CutToTen,    "a"},
    {"MenuSoundDeleted",    "data\\audio\\menu\\button_select_0.wav",            Damage::Deleted,     "a"},
    {"Music",               "data\\audio\\music\\menu.ogg",                      Damage::RandomBytes, "a"},
    {"MusicCut",            "data\\audio\\music\\menu.ogg",                      Damage::CutToHalf,   "a"},
    {"TextTable",           "ui\\texts\\en\\main_menu.ini",                      Damage::Deleted,     "a"},
    {"TextTableRandom",     "ui\\texts\\en\\main_menu.ini",                      Damage::RandomBytes, "a"},
    {"TextTableCut",        "ui\\texts\\en\\common.ini",                         Damage::CutToTen,    "a"},
    {"TextTableCutInAChar", "ui\\texts\\en\\welcome.ini",                        Damage::CutToHalf,   "a"},
    {"LevelList",           "data\\levels\\stages_info.ini",                     Damage::RandomBytes, "c"},
    {"StageFile",           "data\\levels\\stage0.ini",                          Damage::CutToTen,    "c"},
    {"Camera",              "data\\boards\\mossbank1_camera.ini",                Damage::Deleted,     "c"},
    {"CameraRandom",        "data\\boards\\mossbank1_camera.ini",                Damage::RandomBytes, "c"},
    {"CameraCut",           "data\\boards\\mossbank1_camera.ini",                Damage::CutToHalf,   "c"},
    {"BoardValueRandom",    "data\\boards\\mossbank1.ini",                       Damage::RandomBytes, "c"},
    {"EnvironmentList",     "data\\environments\\mossbank\\environment.ini",     Damage::Deleted,     "c"},
    {"EnvironmentListRandom", "data\\environments\\mossbank\\environment.ini",   Damage::RandomBytes, "c"},
    {"BackgroundList",      "data\\ui\\menus\\background\\background.ini",       Damage::Deleted,     "c"},
    {"TitleList",           "data\\ui\\menus\\models\\background\\title_en.ini", Damage::Deleted,     "c"},
    {"TitleListRandom",     "data\\ui\\menus\\models\\background\\title_en.ini", Damage::RandomBytes, "c"},
    // A stored player at 2-3 and a catalogue that would drop the stage or
    // the levels holding that progress: refused naming the file, the
    // player's files unchanged.
    {"LevelListCountReadAsOne", "data\\levels\\stages_info.ini",               Damage::CountReadAsOne, "c"},
    {"StageFileCountReadAsOne", "data\\levels\\stage1.ini",                    Damage::CountReadAsOne, "c"},
    {"LevelListEmptied",    "data\\levels\\stages_info.ini",                     Damage::Emptied,     "c"},
    // Size fields claiming a picture far above the limit: refused before
    // anything is allocated, the game going on as without the picture.
    {"WindowIconOversized", "data\\ui\\icon.bmp",                              Damage::OversizedPicture, "a"},
    {"SystemCursorOversized", "data\\ui\\cursors\\cursor.bmp",               Damage::OversizedPicture, "a"},
    {"SplashOversized",     "data\\splash1.jpg",                                 Damage::OversizedPicture, "a"},
    {"FontTextureOversized", "data\\ui\\fonts\\f0.tga",                      Damage::OversizedPicture, "a"},
    {"TextTableEmptied",    "ui\\texts\\en\\main_menu.ini",                      Damage::Emptied,     "a"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(OneFileOfEachKind, DamagedDataRun, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A start that fails before every part of the game has registered its
// settings saves the configuration on its way out: the lines it has not
// applied yet are written back as they were read, so every setting comes
// through. Every variable the game saves is set to a value other than its
// default, the lines in the order the game writes them.
const char* const EverySetting =
    "c_invert_mouse 1\r\n"
    "d_show_statistics 1\r\n"
    "g_camera_type 2\r\n"
    "g_camera_value 0.250000\r\n"
    "g_music_volume 0.900000\r\n"
    "g_sound_volume 0.100000\r\n"
    "r_show_faces_edges 1\r\n"
    "r_show_faces_normals 1\r\n"
    "r_show_mip_maps 1\r\n"
    "r_show_octree_nodes 1\r\n"
    "r_texture_anisotropy 4\r\n"
    "r_use_mip_mapping 0\r\n"
    "sc_take_screenshot_format 1\r\n"
    "ui_custom_cursor 0\r\n"
    "v_brightness 0.900000\r\n"
    "v_contrast 1.100000\r\n"
    "v_fullscreen 0\r\n"
    "v_gamma 0.800000\r\n"
    "v_mode 800x600x32\r\n"
    "v_vsync 0\r\n";

struct FatalStart {
    const char* name;
    const char* file;  // root-relative
    Damage damage;
    bool packed;  // the game's data in its pack (the pack alone, beside the window's two pictures)
};

void PrintTo(const FatalStart& row, std::ostream* out) {
    *out << row.file << " " << ScriptedPlay::DamageName(row.damage);
}

class FatalStartUp : public ::testing::TestWithParam<FatalStart> {};

TEST_P(FatalStartUp, KeepsEverySettingOfTheConfiguration) {
    TestSupport::DisplayLock displayLock;
    const FatalStart& row = GetParam();
    TestSupport::TempDir packed;
    std::string root = MOSSGARDEN_GAME_ROOT;
    if (row.packed) {
        // The pack's bytes do not matter: it is cut to ten.
        packed.Write("data/pack0.pak", TestSupport::MakePack({}));
        for (const char* picture : {"data/ui/icon.bmp", "data/ui/cursors/cursor.bmp"}) {
            std::filesystem::create_directories(packed.File(picture).substr(0, packed.File(picture).rfind('/')));
            std::filesystem::copy_file(root + "/" + picture, packed.File(picture));
        }
        root = packed.Path();
    }
    std::string after;
    ScriptedPlay::RunExtras extras;
    extras.beforeStart = [](const std::string& userFolder) {
        std::ofstream(userFolder + "/Mossgarden.ini", std::ios::binary) << EverySetting;
    };
    extras.afterEnd = [&after](const std::string& userFolder) {
        std::ostringstream bytes;
        bytes << std::ifstream(userFolder + "/Mossgarden.ini", std::ios::binary).rdbuf();
        after = bytes.str();
    };
    const ScriptedPlay::DamagedResult result =
        ScriptedPlay::RunDamaged(root, row.file, row.damage, ScriptedPlay::RouteFor(row.file), extras);
    RecordProperty("bytesBefore", std::to_string(std::string(EverySetting).size()));
    RecordProperty("bytesAfter", std::to_string(after.size()));
    RecordProperty("seconds", std::to_string(result.seconds));
    ASSERT_EQ(std::string(ScriptedPlay::OutcomeName(result.outcome)), "c") << result.detail;
    EXPECT_EQ(after, EverySetting);
}

// clang-format off
const FatalStart FatalStarts[] = {
    {"Font",           "data\\ui\\fonts\\f3.fnt",          Damage::RandomBytes, false},
    {"Pack",           "data\\pack0.pak",                  Damage::CutToTen,    true},
    {"PackFolder",     "data\\pack0.pak",                  Damage::ReplacedByFolder, true},
    {"LevelCatalogue", "data\\levels\\stages_info.ini",    Damage::RandomBytes, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DamagedInstall, FatalStartUp, ::testing::ValuesIn(FatalStarts),
                         [](const ::testing::TestParamInfo<FatalStart>& info) { return std::string(info.param.name); });

}  // namespace
