/*
 * Loads the game's shared models, materials and particle systems into plain pointer fields, then
 * creates two GUI layer windows. Each loaded object is also handed to the keeper through an
 * AddAnonymous call. LoadResources runs every load in a fixed sequence. The menu models are first
 * listed as a table of folder, name, flags and destination field; LoadMenuModels then walks that
 * table and writes each result through the stored field pointer. The background scenery comes from
 * a counted text list that is read before anything else and kept as three parallel vectors. The
 * destructor waits for the worker, then destroys the child layer before the root and drops every
 * stored pointer.
 */
#include "game/GameData.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Vector2.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "framework/ReadRequiredWord.h"
#include "game/CountedEntries.h"

#include <memory>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

constexpr std::uint32_t Plain = 0;
// Colored reuses GameData::ColoredVertices, so the table below and the class share one flag value;
// Plain means no extra flags.
constexpr std::uint32_t Colored = GameData::ColoredVertices;

// One menu model: its folder and name under "ui\\menus\\models\\", its
// extra flags and the field it fills.
struct MenuModelLoad {
    const char* folder;
    // A std::string, because the helpers build names by concatenation, while folder is always a
    // string literal.
    std::string name;
    std::uint32_t extraFlags;
    // Address of the pointer member inside MenuModels that LoadMenuModels overwrites, so a table
    // must be used only while the MenuModels it was built from is alive and unmoved.
    Model** field;
};

// Adds three entries in "controls": the button with the caller's flags, then its two areas, always
// Plain. For example, "button_big" yields "button_big", "button_big_selection_area" and
// "button_big_text_area".
void AddButton(std::vector<MenuModelLoad>& loads, const std::string& name, std::uint32_t flags, ButtonModels& button) {
    loads.push_back({"controls", name, flags, &button.button});
    loads.push_back({"controls", name + "_selection_area", Plain, &button.selectionArea});
    loads.push_back({"controls", name + "_text_area", Plain, &button.textArea});
}

// Adds six entries, and only the track and the thumb are Colored. For example, "scroll_v" yields
// "scroll_v" through "scroll_v_button_decrease".
void AddScroll(std::vector<MenuModelLoad>& loads, const std::string& name, ScrollModels& scroll) {
    loads.push_back({"controls", name, Colored, &scroll.track});
    loads.push_back({"controls", name + "_toddler", Colored, &scroll.toddler});
    loads.push_back({"controls", name + "_toddler_min", Plain, &scroll.toddlerMin});
    loads.push_back({"controls", name + "_toddler_max", Plain, &scroll.toddlerMax});
    loads.push_back({"controls", name + "_button_increase", Plain, &scroll.buttonIncrease});
    loads.push_back({"controls", name + "_button_decrease", Plain, &scroll.buttonDecrease});
}

// Count comes from the std::array size in the header, so that size decides how many files load.
// The main menu's 7 buttons load "button_0" to "button_6".
template <std::size_t Count>
void AddButtons(std::vector<MenuModelLoad>& loads, const char* folder, std::array<Model*, Count>& buttons) {
    for (std::size_t i = 0; i < Count; ++i)
        loads.push_back({folder, "button_" + std::to_string(i), Plain, &buttons[i]});
}

// Every menu model in loading order.
std::vector<MenuModelLoad> MenuModelLoads(MenuModels& m) {
    // Push order is load order. Every entry points into m.
    std::vector<MenuModelLoad> loads;
    loads.push_back({"background", "text_area", Plain, &m.backgroundTextArea});

    loads.push_back({"small_window", "window", Colored, &m.smallWindow.window});
    loads.push_back({"small_window", "window_area", Plain, &m.smallWindow.windowArea});
    loads.push_back({"small_window", "edit", Colored, &m.smallWindow.edit});
    AddButtons(loads, "small_window", m.smallWindow.buttons);

    loads.push_back({"big_window", "window", Colored, &m.bigWindow.window});
    loads.push_back({"big_window", "window_area", Plain, &m.bigWindow.windowArea});
    AddButtons(loads, "big_window", m.bigWindow.buttons);

    loads.push_back({"main_menu", "window", Colored, &m.mainMenu.window});
    loads.push_back({"main_menu", "window_area", Plain, &m.mainMenu.windowArea});
    AddButtons(loads, "main_menu", m.mainMenu.buttons);

    loads.push_back({"start_game", "window", Colored, &m.startGame.window});
    loads.push_back({"start_game", "window_area", Plain, &m.startGame.windowArea});
    AddButtons(loads, "start_game", m.startGame.buttons);

    OptionsModels& o = m.options;
    loads.push_back({"options", "fullscreen_check_box", Plain, &o.fullscreenCheckBox});
    loads.push_back({"options", "resolution_button_left", Plain, &o.resolutionButtonLeft});
    loads.push_back({"options", "resolution_button_right", Plain, &o.resolutionButtonRight});
    loads.push_back({"options", "resolution_text", Colored, &o.resolutionText});
    loads.push_back({"options", "resolution_text_area", Plain, &o.resolutionTextArea});
    loads.push_back({"options", "slider_music", Plain, &o.sliderMusic});
    loads.push_back({"options", "slider_sound", Plain, &o.sliderSound});

    AddButtons(loads, "profiles", m.profiles.buttons);
    loads.push_back({"profiles", "scroll", Plain, &m.profiles.scroll});
    loads.push_back({"profiles", "text", Colored, &m.profiles.text});

    GameLogicMenuModels& g = m.gameLogicMenu;
    loads.push_back({"game_logic_menu", "relax_check_box", Plain, &g.relaxCheckBox});
    loads.push_back({"game_logic_menu", "fullscreen_check_box", Plain, &g.fullscreenCheckBox});
    loads.push_back({"game_logic_menu", "slider_music", Plain, &g.sliderMusic});
    loads.push_back({"game_logic_menu", "slider_sound", Plain, &g.sliderSound});

    // The in-level window buttons and "upgrade" come before the check box
    // and the scroll bars.
    ControlsModels& c = m.controls;
    loads.push_back({"controls", "button_arrow_up", Colored, &c.buttonArrowUp});
    loads.push_back({"controls", "button_arrow_down", Colored, &c.buttonArrowDown});
    loads.push_back({"controls", "button_arrow_left", Colored, &c.buttonArrowLeft});
    loads.push_back({"controls", "button_arrow_right", Colored, &c.buttonArrowRight});
    AddButton(loads, "button_main_menu", Plain, c.buttonMainMenu);
    AddButton(loads, "button_big", Colored, c.buttonBig);
    AddButton(loads, "button_small", Colored, c.buttonSmall);
    AddButton(loads, "button_game_logic_mode", Colored, c.buttonGameLogicMode);
    AddButton(loads, "button_game_logic_minimize", Colored, c.buttonGameLogicMinimize);
    AddButton(loads, "button_game_logic_maximize", Colored, c.buttonGameLogicMaximize);
    AddButton(loads, "button_game_logic_close", Colored, c.buttonGameLogicClose);
    loads.push_back({"controls", "upgrade", Colored, &c.upgrade});
    loads.push_back({"controls", "check_box", Colored, &c.checkBox});
    AddScroll(loads, "scroll_h", c.scrollH);
    AddScroll(loads, "scroll_v", c.scrollV);

    GameLogicModels& h = m.gameLogic;
    // Each name pairs with its field. The loop below picks the flags by comparing field addresses
    // rather than names.
    const std::pair<const char*, Model**> hud[] = {
        {"background", &h.background},
        {"menu_button", &h.menuButton},
        {"level_name_text_area", &h.levelNameTextArea},
        {"level_name", &h.levelName},
        {"level_name_title_text_area", &h.levelNameTitleTextArea},
        {"score_text_area", &h.scoreTextArea},
        {"score", &h.score},
        {"score_title_text_area", &h.scoreTitleTextArea},
        {"mode_button", &h.modeButton},
        {"minimize_button", &h.minimizeButton},
        {"maximize_window_button", &h.maximizeWindowButton},
        {"maximize_fullscreen_button", &h.maximizeFullscreenButton},
        {"close_button", &h.closeButton},
        {"mana_background", &h.manaBackground},
        {"mana", &h.mana},
        {"mana_text_area", &h.manaTextArea},
        {"energy_background", &h.energyBackground},
        {"energy", &h.energy},
        {"energy_text_area", &h.energyTextArea},
    };
    for (const auto& [name, field] : hud) {
        // Only the two bar fills are Colored. "mana" maps to &h.mana and gets Colored, while
        // "mana_background" and "mana_text_area" stay Plain.
        const bool filled = field == &h.mana || field == &h.energy;
        loads.push_back({"game_logic", name, filled ? Colored : Plain, field});
    }

    LevelCompleteModels& l = m.levelComplete;
    loads.push_back({"level_complete", "window", Colored, &l.window});
    loads.push_back({"level_complete", "window_area", Plain, &l.windowArea});
    loads.push_back({"level_complete", "frame", Colored, &l.frame});
    loads.push_back({"level_complete", "upgrade", Plain, &l.upgrade});
    loads.push_back({"level_complete", "mana_background", Colored, &l.manaBackground});
    loads.push_back({"level_complete", "mana", Colored, &l.mana});
    loads.push_back({"level_complete", "mana_text_area", Plain, &l.manaTextArea});
    return loads;
}

// A one-stage material with mip-mapping and clamped addressing.
ShaderDescriptor StillMaterial(const std::string& diffuse, const std::string& opacity) {
    return ShaderDescriptor(true, diffuse, opacity, true);
}

}  // namespace

// The GUI manager is fetched once here. LoadGameParticles, LoadResources and the destructor all
// use this cached pointer.
GameData::GameData(Engine* engine, const std::string& language)
    : DataKeeper(engine, language, true), guiManager(engine->GetGUIManager()) {}

GameData::~GameData() {
    // The worker fills this object's own fields and makes the layers.
    WaitForWorker();
    // The child was created with rootLayer as its parent, so it is destroyed before the root.
    guiManager->DestroyWindow(childLayer);
    guiManager->DestroyWindow(rootLayer);
    childLayer = nullptr;
    rootLayer = nullptr;
    // Clearing drops only the pointers; the objects themselves were handed to the keeper by the
    // AddAnonymous calls in the helpers below.
    backgroundModels.clear();
    backgroundIndices.clear();
    backgroundValues.clear();
    borderModels.clear();
    butterflyShaders.clear();
    shadowShaders.clear();
}

// Every model load in this file goes through here, with no camera. The model manager's pointer is
// registered with the keeper and returned unchanged.
Model* GameData::LoadGameModel(const std::string& name, std::uint32_t extraFlags) {
    Model* model = modelManager->LoadModel(name, nullptr, extraFlags);
    AddAnonymousModel(model);
    return model;
}

// Every material in this file goes through here, so the keeper tracks each one.
ShaderUser* GameData::CreateGameShader(const ShaderDescriptor& descriptor) {
    ShaderUser* user = shaderManager->CreateShaderUser(descriptor);
    AddAnonymousShaderUser(user);
    return user;
}

ParticleSystem* GameData::LoadGameParticles(const std::string& name, bool onTheGUI) {
    ParticleSystem* system = particleSystemManager->LoadParticleSystem("ui\\menus\\particles\\" + name + ".psf",
                                                                       onTheGUI ? guiManager->GetCamera() : nullptr);
    AddAnonymousParticleSystem(system);
    return system;
}

void GameData::LoadResources() {
    // The background list is read before any other file.
    LoadBackgroundEntries();

    characterModel = LoadGameModel("ui\\menus\\character\\character.mlf", Colored);
    // i + 1 in the file name maps index 0 to "text_size1" and index 3 to "text_size4", four files
    // for the four-slot array.
    for (std::size_t i = 0; i < characterTextModels.size(); ++i)
        characterTextModels[i] =
            LoadGameModel("ui\\menus\\character\\text_size" + std::to_string(i + 1) + ".mlf", Colored);
    characterShader = CreateGameShader(MakeTextureShader(16, 16, "ui\\menus\\textures\\character_color.jpg",
                                                         "ui\\menus\\textures\\character_alpha.jpg", true));

    const std::string cells = "game_objects\\cell\\";
    cellEmptyModel = LoadGameModel(cells + "cell_empty.mlf", Colored);
    cellSingleModel = LoadGameModel(cells + "cell_single.mlf", Colored);
    cellDoubleModel = LoadGameModel(cells + "cell_double.mlf", Colored);
    cellSelectModel = LoadGameModel(cells + "cell_select.mlf", Colored);
    cellBlockModel = LoadGameModel(cells + "cell_block.mlf", Colored);
    cellTipModel = LoadGameModel(cells + "cell_tip.mlf", Colored);
    const std::string cellTextures = cells + "textures\\";
    cell1Shader = CreateGameShader(StillMaterial(cellTextures + "cell_1.jpg", ""));
    cell1ClosedShader = CreateGameShader(StillMaterial(cellTextures + "cell_1_closed.jpg", ""));
    cell1BlockedShader = CreateGameShader(StillMaterial(cellTextures + "cell_1_blocked.jpg", ""));
    cell2Shader = CreateGameShader(StillMaterial(cellTextures + "cell_2.jpg", ""));
    cell2ClosedShader = CreateGameShader(StillMaterial(cellTextures + "cell_2_closed.jpg", ""));
    cell2BlockedShader = CreateGameShader(StillMaterial(cellTextures + "cell_2_blocked.jpg", ""));

    // Pushing in loop order makes vector index n hold "border_n", so the six pieces keep their
    // file numbers.
    for (int n = 0; n < 6; ++n)
        borderModels.push_back(LoadGameModel("game_objects\\board_border\\border_" + std::to_string(n) + ".mlf", Plain));

    butterflyModel = LoadGameModel("game_objects\\butterfly\\butterfly.mlf", Colored);
    // Each of the five materials has its own picture and alpha. For n = 2 these are
    // "butterfly_2.jpg" and "butterfly_2_alpha.jpg"; index n in the vector is n.
    for (int n = 0; n < 5; ++n) {
        const std::string picture = "game_objects\\butterfly\\textures\\butterfly_" + std::to_string(n);
        butterflyShaders.push_back(CreateGameShader(StillMaterial(picture + ".jpg", picture + "_alpha.jpg")));
    }
    shadowModel = LoadGameModel("game_objects\\shadow\\shadow.mlf", Colored);
    // All five shadow materials share one diffuse texture and differ only in the alpha,
    // "butterfly_shadow_n_alpha.jpg".
    for (int n = 0; n < 5; ++n) {
        const std::string textures = "game_objects\\shadow\\textures\\";
        shadowShaders.push_back(CreateGameShader(StillMaterial(
            textures + "butterfly_shadow.jpg", textures + "butterfly_shadow_" + std::to_string(n) + "_alpha.jpg")));
    }

    const std::string bonuses = "game_objects\\bonuses\\";
    bonusItemDestructionModel = LoadGameModel(bonuses + "item_destruction.mlf", Colored);
    bonusCombinationDestructionModel = LoadGameModel(bonuses + "combination_destruction.mlf", Colored);
    bonusColorDestructionModel = LoadGameModel(bonuses + "color_destruction.mlf", Colored);

    // Passing false gives these scene systems no camera, unlike the GUI systems at the end.
    butterflyAppearParticles = LoadGameParticles("butterfly_appear", false);
    butterflyDisappearParticles = LoadGameParticles("butterfly_disappear", false);
    butterflySwapParticles = LoadGameParticles("butterfly_swap", false);
    manaCellParticles = LoadGameParticles("mana_cell", false);

    // The root has no parent (the last argument). The child passes rootLayer as its parent, and
    // both start at zero position and size.
    rootLayer = guiManager->CreateWindowFromModel(RootLayerFlags, Vector2(0, 0), Vector2(0, 0), nullptr, nullptr);
    childLayer = guiManager->CreateWindowFromModel(ChildLayerFlags, Vector2(0, 0), Vector2(0, 0), nullptr, rootLayer);
    // SetLayer is called only when the child window was actually created.
    if (childLayer)
        childLayer->SetLayer(ChildLayer);

    LoadMenuModels();

    const std::string markers = "ui\\menus\\map\\models\\";
    mapModels.start = LoadGameModel(markers + "start.mlf", Colored);
    mapModels.finish = LoadGameModel(markers + "finish.mlf", Colored);
    mapModels.checkPoint = LoadGameModel(markers + "check_point.mlf", Colored);
    mapModels.path = LoadGameModel(markers + "path.mlf", Colored);
    mapModels.pathCheckPoint = LoadGameModel(markers + "path_check_point.mlf", Colored);

    // The true argument gives these systems the GUI manager's camera.
    upgradeParticles = LoadGameParticles("upgrade", true);
    cursorTrainParticles = LoadGameParticles("cursor_train", true);
    cursorClickParticles = LoadGameParticles("cursor_click", true);
    manaToProgressParticles = LoadGameParticles("mana_to_progress", true);
    manaProgressParticles = LoadGameParticles("mana_progress", true);
}

void GameData::LoadBackgroundEntries() {
    struct Entry {
        // Model name, thematic flag and value: the three words of one list entry.
        std::string model;
        bool thematic;
        std::int32_t value;
    };
    std::vector<Entry> entries;
    try {
        // The unique_ptr closes the list when the try block ends, whether parsing finishes or
        // throws.
        std::unique_ptr<FileTextual> list(
            files->OpenTextual(BackgroundListName, FileTextual::ModeRead, TextEncoding::Ansi));
        // Each entry must have exactly three words. The flag is read as an int and any nonzero
        // value counts as thematic; the value is kept as read.
        for (const std::vector<std::string>& words : ReadCountedEntries(*list, BackgroundListName, 3))
            entries.push_back({words[0], GameFramework::RequiredIntOf(words[1], BackgroundListName) != 0,
                               GameFramework::RequiredIntOf(words[2], BackgroundListName)});
    } catch (const FileError& error) {
        // Any FileError raised while opening or parsing the list goes to the log's fatal path with
        // the error's text.
        log->Fatal(error.GetMessage());
    }
    // i counts every entry, skipped ones included, so backgroundIndices keeps each file position.
    // With entries flagged 1, 0, 0 the kept indices are 1 and 2. All three vectors grow together
    // and stay the same length.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].thematic)
            continue;  // the background's own thematic models
        backgroundModels.push_back(
            LoadGameModel("ui\\menus\\background\\models\\" + entries[i].model + ".mlf", Colored));
        backgroundIndices.push_back(static_cast<std::uint32_t>(i));
        backgroundValues.push_back(entries[i].value);
    }
}

void GameData::LoadMenuModels() {
    // The range-for keeps the temporary table alive for the whole loop. Each result is stored
    // through load.field. For example, folder "options" with name "slider_music" loads
    // "ui\\menus\\models\\options\\slider_music.mlf".
    for (const MenuModelLoad& load : MenuModelLoads(menuModels))
        *load.field =
            LoadGameModel(std::string("ui\\menus\\models\\") + load.folder + "\\" + load.name + ".mlf", load.extraFlags);
}

}  // namespace Quillmoor
