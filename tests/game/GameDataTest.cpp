// The game's resource set over the data the build writes: every file loads
// without a warning or an error in the log, in field order, with the extra
// model flags, the materials and the two GUI layers the users expect; the
// scenery list's cases over lists the tests write; and every scene template,
// of the game's set and of a level's, drawn through the scene's camera even
// when it was loaded right after a frame that drew a GUI window.

#include "game/GameData.h"

#include "game/GameData.h"

#include "engine/Error.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/SpriteGroup.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "game/LevelManager.h"
#include "game/board/GameLogicData.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/ErrorText.h"
#include "tools/databuild/Background.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/Manifest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Brassmoth::FatalError;
using Brassmoth::Model;
using Brassmoth::ParticleSystem;
using Brassmoth::ShaderStage;
using Brassmoth::ShaderUser;
using Quillmoor::GameData;

// The built game's folder, given to the compiler as a macro; BuildOverTheGame roots the engine
// there, so the data builder's real output is what loads.
const std::string GameRoot = MOSSGARDEN_GAME_ROOT;

// The key the set files its i-th resource of a kind under, in field order: i = 0 gives "123456789"
// and i = 3 gives "123456792". The tests look up models, particle systems and shader users by
// index through it.
std::string Anonymous(std::size_t i) {
    return std::to_string(123456789 + i);
}

// The stage count is the number of outer lists in the builder's level designs. The scenery list is
// built for it, and the first test expects one unflagged scenery model more than this count.
std::uint32_t StageCount() {
    return static_cast<std::uint32_t>(DataBuild::LevelDesigns().size());
}

// The model files in loading order, each with whether it takes the
// coloured-vertex layout; the unflagged scenery entries come first.
std::vector<std::pair<std::string, bool>> ExpectedModels() {
    // The order here must match the set's loading order entry for entry, because the test pairs
    // expected[i] with the model filed as Anonymous(i).
    std::vector<std::pair<std::string, bool>> models;
    // Only entries with flag 0 become models; flagged entries load nothing, as the scenery list
    // cases also show. These come first, so the fixed models below start at index `unflagged`.
    for (const DataBuild::SceneryEntry& entry : DataBuild::SceneryEntries(StageCount()))
        if (entry.flag == 0)
            models.push_back({"ui\\menus\\background\\models\\" + entry.name + ".mlf", true});
    // Appends prefix + name + ".mlf" for each name in the order given, all with the same
    // coloured-vertex flag.
    auto add = [&models](const std::string& prefix, std::initializer_list<const char*> names, bool colored) {
        for (const char* name : names)
            models.push_back({prefix + name + ".mlf", colored});
    };
    // The character model lands at unflagged and its four text-size models at unflagged + 1 to +
    // 4. That is why GetCharacterTextModels()[3] is checked against unflagged + 4.
    add("ui\\menus\\character\\", {"character", "text_size1", "text_size2", "text_size3", "text_size4"}, true);
    // The six cell models take unflagged + 5 to + 10, so cell_tip is at unflagged + 10; the
    // borders then take + 11 to + 16.
    add("game_objects\\cell\\cell_", {"empty", "single", "double", "select", "block", "tip"}, true);
    add("game_objects\\board_border\\border_", {"0", "1", "2", "3", "4", "5"}, false);
    add("game_objects\\", {"butterfly\\butterfly", "shadow\\shadow"}, true);
    // After butterfly (+17) and shadow (+18), the bonuses take + 19 to + 21. The background text
    // area below is therefore at unflagged + 22.
    add("game_objects\\bonuses\\", {"item_destruction", "combination_destruction", "color_destruction"}, true);

    const std::string menus = "ui\\menus\\models\\";
    add(menus + "background\\", {"text_area"}, false);
    add(menus + "small_window\\", {"window"}, true);
    add(menus + "small_window\\", {"window_area"}, false);
    add(menus + "small_window\\", {"edit"}, true);
    add(menus + "small_window\\", {"button_0", "button_1"}, false);
    add(menus + "big_window\\", {"window"}, true);
    add(menus + "big_window\\", {"window_area", "button_0", "button_1", "button_2"}, false);
    add(menus + "main_menu\\", {"window"}, true);
    add(menus + "main_menu\\",
        {"window_area", "button_0", "button_1", "button_2", "button_3", "button_4", "button_5", "button_6"}, false);
    add(menus + "start_game\\", {"window"}, true);
    add(menus + "start_game\\", {"window_area", "button_0", "button_1"}, false);
    add(menus + "options\\", {"fullscreen_check_box", "resolution_button_left", "resolution_button_right"}, false);
    add(menus + "options\\", {"resolution_text"}, true);
    add(menus + "options\\", {"resolution_text_area", "slider_music", "slider_sound"}, false);
    add(menus + "profiles\\", {"button_0", "button_1", "button_2", "button_3", "scroll"}, false);
    add(menus + "profiles\\", {"text"}, true);
    add(menus + "game_logic_menu\\", {"relax_check_box", "fullscreen_check_box", "slider_music", "slider_sound"},
        false);
    const std::string controls = menus + "controls\\";
    add(controls, {"button_arrow_up", "button_arrow_down", "button_arrow_left", "button_arrow_right"}, true);
    add(controls, {"button_main_menu", "button_main_menu_selection_area", "button_main_menu_text_area"}, false);
    // Each of these six buttons adds three models in a row: a coloured body, then uncoloured
    // selection and text areas, 18 in all.
    for (const char* button : {"button_big", "button_small", "button_game_logic_mode", "button_game_logic_minimize",
                               "button_game_logic_maximize", "button_game_logic_close"}) {
        models.push_back({controls + button + ".mlf", true});
        models.push_back({controls + button + "_selection_area.mlf", false});
        models.push_back({controls + button + "_text_area.mlf", false});
    }
    add(controls, {"upgrade", "check_box"}, true);
    // Each scroll adds six models: a coloured bar and toddler, then four uncoloured parts.
    for (const char* scroll : {"scroll_h", "scroll_v"}) {
        models.push_back({controls + scroll + ".mlf", true});
        models.push_back({controls + scroll + "_toddler.mlf", true});
        for (const char* part : {"_toddler_min", "_toddler_max", "_button_increase", "_button_decrease"})
            models.push_back({controls + scroll + part + ".mlf", false});
    }
    // The HUD models keep one flag per name; only mana and energy are coloured, so the list is
    // split where the flag changes.
    add(menus + "game_logic\\",
        {"background", "menu_button", "level_name_text_area", "level_name", "level_name_title_text_area",
         "score_text_area", "score", "score_title_text_area", "mode_button", "minimize_button",
         "maximize_window_button", "maximize_fullscreen_button", "close_button", "mana_background"},
        false);
    add(menus + "game_logic\\", {"mana"}, true);
    add(menus + "game_logic\\", {"mana_text_area", "energy_background"}, false);
    add(menus + "game_logic\\", {"energy"}, true);
    add(menus + "game_logic\\", {"energy_text_area"}, false);
    add(menus + "level_complete\\", {"window"}, true);
    add(menus + "level_complete\\", {"window_area"}, false);
    add(menus + "level_complete\\", {"frame"}, true);
    add(menus + "level_complete\\", {"upgrade"}, false);
    add(menus + "level_complete\\", {"mana_background", "mana"}, true);
    add(menus + "level_complete\\", {"mana_text_area"}, false);
    // The map models come last, so path_check_point is the final index. level_complete's
    // mana_text_area sits six from the end. With everything above, the entries after the scenery
    // count to 133.
    add("ui\\menus\\map\\models\\", {"start", "finish", "check_point", "path", "path_check_point"}, true);
    return models;
}

class GameResourceSetTest : public TestSupport::KeeperFixture {
protected:
    // gui stays null until a test builds an engine; tests that call Build() directly assign it
    // themselves.
    GameResourceSetTest() { gui = nullptr; }

    // An engine over the built game's folder.
    void BuildOverTheGame() {
        // Set before Build(), so the engine is made over the game's folder rather than the
        // keeper's own test folder.
        settings.rootDirectory = GameRoot;
        Build();
        gui = engine->GetGUIManager();
        gui->SetScreenSize(800.0f, 600.0f);
    }

    // Loads the set on its worker; the fatal error's text, or "".
    std::string Load(std::unique_ptr<GameData>& data) {
        // Each call replaces any earlier set. The old one is destroyed before the engine is used
        // again.
        data = std::make_unique<GameData>(engine.get(), "en");
        // WaitLoaded makes the worker's fatal error surface inside the lambda, where ErrorText
        // catches it; a clean load yields "".
        return TestSupport::ErrorText<FatalError>([&] {
            data->Load();
            data->WaitLoaded();
        });
    }

    // One frame that draws a shown GUI window: the GUI's camera is then the
    // last one applied.
    void DrawAGUIWindow() {
        // A shown 100 x 50 window at (10, 10). UpdateVisibility lets the single
        // BeginFrame/EndFrame pair draw it.
        Brassmoth::GUIWindow* window = gui->CreateWindow(Brassmoth::GUIWindowFlag::Shown, Brassmoth::Vector2(10, 10),
                                                         Brassmoth::Vector2(100, 50), nullptr, nullptr,
                                                         Brassmoth::Vector2(1, 1));
        window->UpdateVisibility();
        engine->BeginFrame();
        engine->EndFrame(0);
        // Destroying the window after the frame leaves the GUI's camera as the current one, which
        // the camera test asserts next.
        gui->DestroyWindow(window);
    }

    // The log's warning, error and fatal lines: the game's own data loads
    // without any.
    std::vector<std::string> LoadFaults() const {
        // Warnings first, then errors, then fatal lines. An empty result means the load logged
        // none of the three.
        std::vector<std::string> lines = LogLines(Brassmoth::LogWarning);
        for (auto level : {Brassmoth::LogError, Brassmoth::LogFatal})
            for (const std::string& line : LogLines(level))
                lines.push_back(line);
        return lines;
    }

    // The engine's GUI manager, not owned here.
    Brassmoth::GUIManager* gui;
};

TEST_F(GameResourceSetTest, TheBuiltDataLoadsInFieldOrderWithoutALoadWarningOrError) {
    BuildOverTheGame();
    // Clearing the log first keeps the start-up lines of Build out of LoadFaults.
    engine->GetMessageManager()->ClearMessages();
    std::unique_ptr<GameData> data;
    ASSERT_EQ(Load(data), "");
    EXPECT_EQ(LoadFaults(), std::vector<std::string>{}) << "no box model, checkerboard or self-made system";

    const std::vector<std::pair<std::string, bool>> expected = ExpectedModels();
    // 133 is the count of fixed models in ExpectedModels. The rest are unflagged scenery entries:
    // with three stages that is 4 scenery models and 137 in all.
    const std::size_t unflagged = expected.size() - 133;
    EXPECT_EQ(unflagged, StageCount() + 1) << "plain mist and a bloom per stage";
    // An equal size, together with the per-index checks, means no model is loaded beyond the
    // expected list.
    ASSERT_EQ(data->GetModels().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each index must be filed, carry the expected file name, and have the ColoredVertices bit
        // exactly when the expected entry says so.
        const Model* model = data->GetModel(Anonymous(i));
        ASSERT_NE(model, nullptr) << i;
        EXPECT_EQ(model->GetName(), expected[i].first) << i;
        EXPECT_EQ((model->GetFlags() & GameData::ColoredVertices) != 0, expected[i].second) << expected[i].first;
    }
    // 17 is the count of materials listed in the next test: one character material, six cell
    // materials, five butterflies and five shadows.
    EXPECT_EQ(data->GetShaderUsers().size(), 17u);

    // The particle systems in filing order. mana_cell, upgrade and mana_progress are therefore
    // Anonymous(3), (4) and (8) below.
    const char* const particles[] = {"butterfly_appear", "butterfly_disappear", "butterfly_swap", "mana_cell",
                                     "upgrade",          "cursor_train",        "cursor_click",   "mana_to_progress",
                                     "mana_progress"};
    ASSERT_EQ(data->GetParticleSystems().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const ParticleSystem* system = data->GetParticleSystem(Anonymous(i));
        ASSERT_NE(system, nullptr) << i;
        EXPECT_EQ(system->GetName(), std::string("ui\\menus\\particles\\") + particles[i] + ".psf");
    }

    // The fields hold what the keeper filed.
    EXPECT_EQ(data->GetBackgroundModels().size(), unflagged);
    // The character model is the first one after the scenery, at index unflagged.
    EXPECT_EQ(data->GetCharacterModel(), data->GetModel(Anonymous(unflagged)));
    EXPECT_EQ(data->GetCharacterTextModels()[3], data->GetModel(Anonymous(unflagged + 4)));
    EXPECT_EQ(data->GetCellTipModel(), data->GetModel(Anonymous(unflagged + 10)));
    ASSERT_EQ(data->GetBorderModels().size(), 6u);
    EXPECT_EQ(data->GetBorderModels()[5], data->GetModel(Anonymous(unflagged + 16)));
    EXPECT_EQ(data->GetBonusColorDestructionModel(), data->GetModel(Anonymous(unflagged + 21)));
    const Quillmoor::MenuModels& menus = data->GetMenuModels();
    EXPECT_EQ(menus.backgroundTextArea, data->GetModel(Anonymous(unflagged + 22)));
    EXPECT_EQ(menus.controls.upgrade->GetName(), "ui\\menus\\models\\controls\\upgrade.mlf");
    EXPECT_EQ(menus.controls.scrollV.buttonDecrease->GetName(),
              "ui\\menus\\models\\controls\\scroll_v_button_decrease.mlf");
    EXPECT_EQ(menus.gameLogic.energyTextArea->GetName(), "ui\\menus\\models\\game_logic\\energy_text_area.mlf");
    // level_complete's mana_text_area is followed only by the five map models, hence
    // expected.size() - 6.
    EXPECT_EQ(menus.levelComplete.manaTextArea, data->GetModel(Anonymous(expected.size() - 6)));
    EXPECT_EQ(data->GetMapModels().pathCheckPoint, data->GetModel(Anonymous(expected.size() - 1)));
    EXPECT_EQ(data->GetManaCellParticles(), data->GetParticleSystem(Anonymous(3)));
    EXPECT_EQ(data->GetUpgradeParticles(), data->GetParticleSystem(Anonymous(4)));
    EXPECT_EQ(data->GetManaProgressParticles(), data->GetParticleSystem(Anonymous(8)));
    EXPECT_EQ(data->GetGUIManager(), gui);
}

TEST_F(GameResourceSetTest, MaterialsAreMadeFromTheirPictures) {
    BuildOverTheGame();
    std::unique_ptr<GameData> data;
    ASSERT_EQ(Load(data), "");

    // One material's expected stage: its diffuse and opacity pictures (opacity "" when there is
    // none) and its frame grid.
    struct Expected {
        const ShaderUser* user;
        std::string diffuse, opacity;
        std::uint32_t columns, rows;
    };
    const std::string cells = "game_objects\\cell\\textures\\";
    // The character material is a 16 x 16 grid over a colour and an alpha picture; the cell
    // materials have no opacity picture.
    std::vector<Expected> expected = {
        {data->GetCharacterShader(), "ui\\menus\\textures\\character_color.jpg",
         "ui\\menus\\textures\\character_alpha.jpg", 16, 16},
        {data->GetCell1Shader(), cells + "cell_1.jpg", "", 1, 1},
        {data->GetCell1ClosedShader(), cells + "cell_1_closed.jpg", "", 1, 1},
        {data->GetCell1BlockedShader(), cells + "cell_1_blocked.jpg", "", 1, 1},
        {data->GetCell2Shader(), cells + "cell_2.jpg", "", 1, 1},
        {data->GetCell2ClosedShader(), cells + "cell_2_closed.jpg", "", 1, 1},
        {data->GetCell2BlockedShader(), cells + "cell_2_blocked.jpg", "", 1, 1},
    };
    ASSERT_EQ(data->GetButterflyShaders().size(), 5u);
    ASSERT_EQ(data->GetShadowShaders().size(), 5u);
    for (int n = 0; n < 5; ++n) {
        const std::string butterfly = "game_objects\\butterfly\\textures\\butterfly_" + std::to_string(n);
        expected.push_back({data->GetButterflyShaders()[n], butterfly + ".jpg", butterfly + "_alpha.jpg", 1, 1});
    }
    // The five shadows share one diffuse picture and differ only in their alpha picture,
    // shadow_<n>_alpha.
    for (int n = 0; n < 5; ++n) {
        const std::string shadow = "game_objects\\shadow\\textures\\butterfly_shadow";
        expected.push_back({data->GetShadowShaders()[n], shadow + ".jpg",
                            shadow + "_" + std::to_string(n) + "_alpha.jpg", 1, 1});
    }
    ASSERT_EQ(expected.size(), 17u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.diffuse);
        ASSERT_NE(e.user, nullptr);
        // The i-th material in this order must be the one filed as Anonymous(i).
        EXPECT_EQ(data->GetShaderUser(Anonymous(i)), e.user) << "filed in field order";
        ASSERT_EQ(e.user->GetStageCount(), 1u);
        const ShaderStage& stage = e.user->GetStage(0);
        EXPECT_EQ(stage.diffuseName, e.diffuse);
        EXPECT_EQ(stage.opacityName, e.opacity);
        EXPECT_EQ(stage.addressU, ShaderStage::AddressClamp);
        EXPECT_EQ(stage.addressV, ShaderStage::AddressClamp);
        EXPECT_EQ(stage.columns, e.columns);
        EXPECT_EQ(stage.rows, e.rows);
        // A grid of more than one column animates through every cell: 16 x 16 gives 256 frames. A
        // single-frame material has no animation and is mip-mapped.
        if (e.columns > 1) {
            EXPECT_EQ(stage.animationType, ShaderStage::AnimationGrid);
            EXPECT_EQ(stage.frameCount, 256u);
        } else {
            EXPECT_EQ(stage.animationType, ShaderStage::AnimationNone);
            EXPECT_TRUE(stage.flags & ShaderStage::MipMapping);
        }
        // Alpha blending is on exactly when an opacity picture is named: the character, butterfly
        // and shadow materials, not the cells.
        EXPECT_EQ((e.user->GetFlags() & Brassmoth::ShaderDescriptor::AlphaBlend) != 0, !e.opacity.empty());
    }
}

TEST_F(GameResourceSetTest, TheTwoGUILayersAreMadeOnTheWorkerAndDestroyedFirst) {
    BuildOverTheGame();
    const std::uint32_t windowsBefore = gui->GetWindows().GetCount();
    std::unique_ptr<GameData> data;
    ASSERT_EQ(Load(data), "");
    // Loading adds exactly two windows to the GUI manager, the root and child layers.
    ASSERT_EQ(gui->GetWindows().GetCount(), windowsBefore + 2);

    const Brassmoth::GUIWindow* root = data->GetRootLayer();
    const Brassmoth::GUIWindow* child = data->GetChildLayer();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    // The root layer has no parent, no model, and a zero position and size; the child hangs under
    // it on layer 100 with its own flags.
    EXPECT_EQ(root->GetFlags(), 5u);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetModel(), nullptr);
    EXPECT_EQ(root->position.x, 0.0f);
    EXPECT_EQ(root->position.y, 0.0f);
    EXPECT_EQ(root->size.x, 0.0f);
    EXPECT_EQ(root->size.y, 0.0f);
    EXPECT_EQ(child->GetFlags(), 1u);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(child->GetModel(), nullptr);
    EXPECT_EQ(child->GetLayer(), 100u);
    EXPECT_EQ(root->GetChildren(), std::vector<Brassmoth::GUIWindow*>{data->GetChildLayer()});

    // The HUD hangs a window under the child; the layers go before the
    // keeper's resources, and the hung window stays the GUI manager's.
    Brassmoth::GUIWindow* hung = gui->CreateWindowFromModel(1, Brassmoth::Vector2(0, 0), Brassmoth::Vector2(0, 0),
                                                            data->GetMenuModels().gameLogic.background,
                                                            data->GetChildLayer());
    ASSERT_NE(hung, nullptr);
    data.reset();
    // Resetting the set removes both layers but not the hung window. That window is left with no
    // parent and one window above the starting count.
    EXPECT_EQ(gui->GetWindows().GetCount(), windowsBefore + 1);
    EXPECT_EQ(hung->GetParent(), nullptr);
    // The hung window outlived the layers, so the test destroys it through the GUI manager itself.
    gui->DestroyWindow(hung);
}

// Every file the set reads is one the data builder promises: a manifest
// entry of the kind the set reads it as.
TEST_F(GameResourceSetTest, EveryNameTheSetReadsIsInTheBuildersManifest) {
    BuildOverTheGame();
    std::unique_ptr<GameData> data;
    ASSERT_EQ(Load(data), "");
    // The kind of each manifest name. A duplicate name keeps its first entry.
    std::map<std::string, DataBuild::EntryKind> manifest;
    for (const DataBuild::ManifestEntry& entry : DataBuild::GameManifest())
        manifest.emplace(entry.name, entry.kind);
    // An ASSERT inside this lambda ends only the lambda, so one missing name fails without
    // stopping the loops.
    auto expectEntry = [&manifest](const std::string& name, DataBuild::EntryKind kind) {
        auto found = manifest.find(name);
        ASSERT_NE(found, manifest.end()) << name << " is read by the game data and missing from the manifest";
        EXPECT_EQ(found->second, kind) << name;
    };
    expectEntry(GameData::BackgroundListName, DataBuild::EntryKind::SceneryList);
    // The 133 fixed models plus the scenery models, as in the first test.
    ASSERT_EQ(data->GetModels().size(), 133u + data->GetBackgroundModels().size());
    for (const auto& [name, model] : data->GetModels())
        expectEntry("data\\" + model->GetName(), DataBuild::EntryKind::Model);
    ASSERT_EQ(data->GetParticleSystems().size(), 9u);
    for (const auto& [name, system] : data->GetParticleSystems())
        expectEntry("data\\" + system->GetName(), DataBuild::EntryKind::ParticleSystem);
    ASSERT_EQ(data->GetShaderUsers().size(), 17u);
    // Both pictures of each material's only stage are checked. A cell material's empty opacity
    // name is skipped.
    for (const auto& [name, user] : data->GetShaderUsers())
        for (const std::string& texture : {user->GetStage(0).diffuseName, user->GetStage(0).opacityName})
            if (!texture.empty())
                expectEntry("data\\" + texture, DataBuild::EntryKind::Texture);
}

// Cases of the scenery list, over a folder holding only the list: every
// entry's model is the box fall-back, which still carries its file's name.
TEST_F(GameResourceSetTest, SceneryListCases) {
    // The fatal text every malformed list gives; "" in a case means the list must load.
    const std::string listText = "Incorrect \"data\\ui\\menus\\background\\background.ini\" file format";
    // A list's source text, the fatal text expected, and the model names, indices and values the
    // set must keep.
    struct Case {
        const char* what;
        const char* text;
        std::string expected;
        std::vector<std::string> models;
        std::vector<std::uint32_t> indices;
        std::vector<std::int32_t> values;
    };
    // A list is a count, then name, flag and value triples. In the second case the entries are
    // garden(1), mist(0), bloom1(0), theme(7) and bloom2(0). Only the flag-0 entries load, with
    // indices 1, 2 and 4 (positions counting the skipped entries) and values 0, 1 and 2.
    const Case cases[] = {
        {"no entries", "0", "", {}, {}, {}},
        {"flagged entries are skipped and still counted",
         "5 garden 1 0 mist 0 0 bloom1 0 1 theme 7 2 bloom2 0 2",
         "",
         {"mist", "bloom1", "bloom2"},
         {1, 2, 4},
         {0, 1, 2}},
        {"comments between the words",
         "3 // three entries\r\ngarden // the theme\r\n 1 0\r\nmist 0 // plain\r\n0 bloom1 0 1 // done\r\n",
         "",
         {"mist", "bloom1"},
         {1, 2},
         {0, 1}},
        {"words after the last entry are not read", "1 mist 0 0 extra words", "", {"mist"}, {0}, {0}},
        {"a word missing", "2 mist 0 0 bloom1 0", listText, {}, {}, {}},
        {"a count above 1024", "1025", listText, {}, {}, {}},
        {"a negative count", "-1", listText, {}, {}, {}},
        {"no count", "// nothing", listText, {}, {}, {}},
        {"a flag that is not a number", "2 mist x 0 bloom1 0 1", listText, {}, {}, {}},
        {"a value that is not a number", "2 mist 0 0 bloom1 0 one", listText, {}, {}, {}},
        {"a value partly a number", "1 mist 0 2x", listText, {}, {}, {}},
    };
    // The keeper's own folder rather than the game's: only the list is written, so each model is
    // the box fall-back under its file's name.
    Build();
    gui = engine->GetGUIManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same list file before its load.
        WriteData("ui/menus/background/background.ini", c.text);
        // Clearing the log lets LinesHolding count only this case's abort line.
        engine->GetMessageManager()->ClearMessages();
        std::unique_ptr<GameData> data;
        EXPECT_EQ(Load(data), c.expected);
        std::vector<std::string> names;
        for (const Model* model : data->GetBackgroundModels())
            names.push_back(model->GetName());
        std::vector<std::string> expectedNames;
        for (const std::string& name : c.models)
            expectedNames.push_back("ui\\menus\\background\\models\\" + name + ".mlf");
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(data->GetBackgroundIndices(), c.indices);
        EXPECT_EQ(data->GetBackgroundValues(), c.values);
        if (!c.expected.empty()) {
            // A bad list logs its abort exactly once, and the set loads no model after it.
            EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + c.expected), 1u);
            EXPECT_EQ(data->GetModels().size(), 0u) << "nothing loads after a bad list";
        }
    }

    // With the list file gone, loading fails with a text that names background.ini.
    std::remove(dir.File("data/ui/menus/background/background.ini").c_str());
    std::unique_ptr<GameData> data;
    const std::string missing = Load(data);
    EXPECT_NE(missing.find("background.ini"), std::string::npos) << missing;
}

// The start-up loading screen's road: a scenery list that does not hold
// together ends the program with its text, rethrown on the main thread.
TEST_F(GameResourceSetTest, ABadSceneryListReachesTheLoadingScreensCaller) {
    Platform::ScopedManualClock clock;
    Build();
    // The count announces two entries, but only one triple follows, which is the "a word missing"
    // case.
    WriteData("ui/menus/background/background.ini", "2 mist 0 0");
    GameData data(engine.get(), "en");
    GameFramework::GUILoadingWindowBase screen(engine.get());
    screen.Show(&data);
    // RunLoader is where the loading screen's caller sees the worker's failure, as a FatalError
    // thrown on this thread.
    const std::string text = TestSupport::ErrorText<FatalError>([&] { screen.RunLoader(); });
    const std::string expected = "Incorrect \"data\\ui\\menus\\background\\background.ini\" file format";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + expected), 1u);
    // After the failure the screen is not done, and the set holds neither scenery models nor the
    // GUI layers.
    EXPECT_FALSE(screen.IsDone());
    EXPECT_TRUE(data.GetBackgroundModels().empty());
    EXPECT_EQ(data.GetRootLayer(), nullptr) << "nothing is made after the list fails";
}

// A set loads behind the loading screen, which drew a GUI window in the last
// frame: its templates must still belong to the scene's camera, not the GUI's.
TEST_F(GameResourceSetTest, SceneTemplatesTakeTheDefaultCameraAfterAFrameThatDrewAGUIWindow) {
    BuildOverTheGame();
    Brassmoth::CameraManager* cameras = engine->GetCameraManager();
    // The GUI's camera becomes the current one, as it is when the loading screen has just drawn.
    DrawAGUIWindow();
    ASSERT_EQ(cameras->GetCurrentCamera(), gui->GetCamera()) << "the GUI drew last";
    Brassmoth::Camera* const scene = cameras->GetDefaultCamera();
    ASSERT_NE(scene, gui->GetCamera());

    std::unique_ptr<GameData> data;
    ASSERT_EQ(Load(data), "");
    // The board's model templates must all take the scene's default camera, whatever camera was
    // current when they loaded.
    std::vector<const Model*> templates = {data->GetCellEmptyModel(),  data->GetCellSingleModel(),
                                           data->GetCellDoubleModel(), data->GetCellSelectModel(),
                                           data->GetCellBlockModel(),  data->GetCellTipModel(),
                                           data->GetButterflyModel(),  data->GetShadowModel(),
                                           data->GetBonusItemDestructionModel(),
                                           data->GetBonusCombinationDestructionModel(),
                                           data->GetBonusColorDestructionModel()};
    for (const Model* border : data->GetBorderModels())
        templates.push_back(border);
    for (const Model* model : templates) {
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetCamera(), scene) << model->GetName();
    }
    // The board's particle systems draw with the scene's camera. The cursor, upgrade and
    // mana-progress systems below draw with the GUI's.
    for (const ParticleSystem* system : {data->GetButterflyAppearParticles(), data->GetButterflyDisappearParticles(),
                                         data->GetButterflySwapParticles(), data->GetManaCellParticles()})
        EXPECT_EQ(system->GetSpriteGroup()->GetCamera(), scene) << system->GetName();
    for (const ParticleSystem* system : {data->GetCursorTrainParticles(), data->GetCursorClickParticles(),
                                         data->GetUpgradeParticles(), data->GetManaToProgressParticles(),
                                         data->GetManaProgressParticles()})
        EXPECT_EQ(system->GetSpriteGroup()->GetCamera(), gui->GetCamera()) << system->GetName();

    // Every environment's models, through the first level that stands in it.
    std::set<std::string> environments;
    for (const auto& stage : DataBuild::LevelDesigns())
        for (const DataBuild::LevelDesign& design : stage) {
            // insert reports false for an environment already seen, so only the first level design
            // in each environment is loaded.
            if (!environments.insert(design.environment).second)
                continue;
            SCOPED_TRACE(design.environment);
            // Each level set loads right after a GUI frame, so the GUI camera is current again for
            // every environment.
            DrawAGUIWindow();
            ASSERT_EQ(cameras->GetCurrentCamera(), gui->GetCamera());
            // Default stage and level entries that name only the board and environment, which is
            // enough for the level's set to load its environment models.
            Quillmoor::StageEntry stageEntry;
            Quillmoor::LevelEntry level;
            level.boardName = design.board;
            level.environmentName = design.environment;
            Quillmoor::GameLogicData levelData(engine.get(), "en", &stageEntry, &level);
            levelData.Load();
            levelData.WaitLoaded();
            ASSERT_FALSE(levelData.GetEnvironmentModels().empty());
            for (const Model* model : levelData.GetEnvironmentModels())
                EXPECT_EQ(model->GetCamera(), scene) << model->GetName();
        }
    // Every environment the builder names is used by at least one level design, so every one was
    // loaded above.
    EXPECT_EQ(environments.size(), DataBuild::EnvironmentNames().size());
    // The log is not cleared in this test, so this covers the game set and every level set loaded
    // above.
    EXPECT_EQ(LoadFaults(), std::vector<std::string>{});
}

}  // namespace
