#pragma once

// The game's shared resource set: every model, material and particle system
// the menus, the HUD, the board and the guide figure use for the whole run,
// loaded once behind the start-up loading screen, and the two GUI layer
// windows the HUD, the figure, the level and the menu background hang their
// windows under.
//
// Ownership: the keeper owns every model, material and particle system under
// an anonymous name and frees it when it is destroyed; the fields below are
// plain references to them, read by their users directly. The two layer
// windows belong to the GUI manager; the game data destroys them first.
//
// Threads: a resource keeper built threaded, so LoadResources runs on the
// keeper's own worker (started by Load); nothing may read a field before
// WaitLoaded has returned. The worker creates the layer windows through the
// GUI manager (whose widget lists are locked) and loads files; the main
// thread renders no new frame meanwhile.
//
// Files (all under the data folder): fixed names in LoadResources, except the
// menu background's scenery list BackgroundListName: a count (0 to
// MaximumCountedEntries) and that many entries "name flag value". An entry
// whose flag is 0 loads "ui\\menus\\background\\models\\<name>.mlf" and is
// kept with its position in the file (flagged entries count too) and its
// value (the stage it belongs to, 0 for none); flagged entries are the
// background's own and skipped here. A fault of that list ends the program
// (the log's fatal path with the file error's text); a model file that
// cannot be read gives the model manager's box; a particle file that cannot
// be read gives the particle manager's self-made system, so no field stays
// null after a load.
//
// Models load without a camera (the camera manager's default camera, the
// scene's) and with the extra flags ColoredVertices or 0; the GUI particle
// systems take the GUI manager's camera.

#include "framework/DataKeeper.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class GUIManager;
class GUIWindow;
class Model;
class ParticleSystem;
class ShaderDescriptor;
class ShaderUser;
}

namespace Quillmoor {

// The menu models, folder by folder under "ui\\menus\\models\\".
struct SmallWindowModels {
    Brassmoth::Model* window = nullptr;
    Brassmoth::Model* windowArea = nullptr;
    Brassmoth::Model* edit = nullptr;
    std::array<Brassmoth::Model*, 2> buttons{};
};

struct BigWindowModels {
    Brassmoth::Model* window = nullptr;
    Brassmoth::Model* windowArea = nullptr;
    std::array<Brassmoth::Model*, 3> buttons{};
};

struct MainMenuModels {
    Brassmoth::Model* window = nullptr;
    Brassmoth::Model* windowArea = nullptr;
    std::array<Brassmoth::Model*, 7> buttons{};
};

struct StartGameModels {
    Brassmoth::Model* window = nullptr;
    Brassmoth::Model* windowArea = nullptr;
    std::array<Brassmoth::Model*, 2> buttons{};
};

struct OptionsModels {
    Brassmoth::Model* fullscreenCheckBox = nullptr;
    Brassmoth::Model* resolutionButtonLeft = nullptr;
    Brassmoth::Model* resolutionButtonRight = nullptr;
    Brassmoth::Model* resolutionText = nullptr;
    Brassmoth::Model* resolutionTextArea = nullptr;
    Brassmoth::Model* sliderMusic = nullptr;
    Brassmoth::Model* sliderSound = nullptr;
};

struct ProfilesModels {
    std::array<Brassmoth::Model*, 4> buttons{};
    Brassmoth::Model* scroll = nullptr;
    Brassmoth::Model* text = nullptr;
};

struct GameLogicMenuModels {
    Brassmoth::Model* relaxCheckBox = nullptr;
    Brassmoth::Model* fullscreenCheckBox = nullptr;
    Brassmoth::Model* sliderMusic = nullptr;
    Brassmoth::Model* sliderSound = nullptr;
};

// A push button's look with the two areas measured on it.
struct ButtonModels {
    Brassmoth::Model* button = nullptr;
    Brassmoth::Model* selectionArea = nullptr;
    Brassmoth::Model* textArea = nullptr;
};

// A scroll bar's track, thumb ("toddler"), the thumb's two end places and
// where its two arrow buttons go.
struct ScrollModels {
    Brassmoth::Model* track = nullptr;
    Brassmoth::Model* toddler = nullptr;
    Brassmoth::Model* toddlerMin = nullptr;
    Brassmoth::Model* toddlerMax = nullptr;
    Brassmoth::Model* buttonIncrease = nullptr;
    Brassmoth::Model* buttonDecrease = nullptr;
};

struct ControlsModels {
    Brassmoth::Model* buttonArrowUp = nullptr;
    Brassmoth::Model* buttonArrowDown = nullptr;
    Brassmoth::Model* buttonArrowLeft = nullptr;
    Brassmoth::Model* buttonArrowRight = nullptr;
    ButtonModels buttonMainMenu;
    ButtonModels buttonBig;
    ButtonModels buttonSmall;
    Brassmoth::Model* checkBox = nullptr;
    ScrollModels scrollH;
    ScrollModels scrollV;
    ButtonModels buttonGameLogicMode;
    ButtonModels buttonGameLogicMinimize;
    ButtonModels buttonGameLogicMaximize;
    ButtonModels buttonGameLogicClose;
    Brassmoth::Model* upgrade = nullptr;
};

// The in-level HUD.
struct GameLogicModels {
    Brassmoth::Model* background = nullptr;
    Brassmoth::Model* menuButton = nullptr;
    Brassmoth::Model* levelNameTextArea = nullptr;
    Brassmoth::Model* levelName = nullptr;
    Brassmoth::Model* levelNameTitleTextArea = nullptr;
    Brassmoth::Model* scoreTextArea = nullptr;
    Brassmoth::Model* score = nullptr;
    Brassmoth::Model* scoreTitleTextArea = nullptr;
    Brassmoth::Model* modeButton = nullptr;
    Brassmoth::Model* minimizeButton = nullptr;
    Brassmoth::Model* maximizeWindowButton = nullptr;
    Brassmoth::Model* maximizeFullscreenButton = nullptr;
    Brassmoth::Model* closeButton = nullptr;
    Brassmoth::Model* manaBackground = nullptr;
    Brassmoth::Model* mana = nullptr;
    Brassmoth::Model* manaTextArea = nullptr;
    Brassmoth::Model* energyBackground = nullptr;
    Brassmoth::Model* energy = nullptr;
    Brassmoth::Model* energyTextArea = nullptr;
};

struct LevelCompleteModels {
    Brassmoth::Model* window = nullptr;
    Brassmoth::Model* windowArea = nullptr;
    Brassmoth::Model* frame = nullptr;
    Brassmoth::Model* upgrade = nullptr;
    Brassmoth::Model* manaBackground = nullptr;
    Brassmoth::Model* mana = nullptr;
    Brassmoth::Model* manaTextArea = nullptr;
};

struct MenuModels {
    Brassmoth::Model* backgroundTextArea = nullptr;
    SmallWindowModels smallWindow;
    BigWindowModels bigWindow;
    MainMenuModels mainMenu;
    StartGameModels startGame;
    OptionsModels options;
    ProfilesModels profiles;
    GameLogicMenuModels gameLogicMenu;
    ControlsModels controls;
    GameLogicModels gameLogic;
    LevelCompleteModels levelComplete;
};

// The level map's markers.
struct MapModels {
    Brassmoth::Model* start = nullptr;
    Brassmoth::Model* finish = nullptr;
    Brassmoth::Model* checkPoint = nullptr;
    Brassmoth::Model* path = nullptr;
    Brassmoth::Model* pathCheckPoint = nullptr;
};

class GameData : public GameFramework::DataKeeper {
public:
    static constexpr const char* BackgroundListName = "data\\ui\\menus\\background\\background.ini";
    // Extra model flags of the coloured-vertex layout.
    static constexpr std::uint32_t ColoredVertices = 0x20;
    // The GUI layers: the root's and the child's window flags, the child's layer.
    static constexpr std::uint32_t RootLayerFlags = 5;
    static constexpr std::uint32_t ChildLayerFlags = 1;
    static constexpr std::uint32_t ChildLayer = 100;

    GameData(Brassmoth::Engine* engine, const std::string& language);
    ~GameData() override;

    // Everything, in field order; the controls load their in-level window
    // buttons and "upgrade" before the check box and the scroll bars, and the
    // GUI particles "upgrade" before the two cursor systems.
    void LoadResources() override;

    Brassmoth::GUIManager* GetGUIManager() const { return guiManager; }

    // The menu background's scenery: parallel lists in file order.
    const std::vector<Brassmoth::Model*>& GetBackgroundModels() const { return backgroundModels; }
    const std::vector<std::uint32_t>& GetBackgroundIndices() const { return backgroundIndices; }
    const std::vector<std::int32_t>& GetBackgroundValues() const { return backgroundValues; }

    // The guide figure, its speech bubbles for 1 to 4 lines (index lines - 1)
    // and its 16 x 16 sheet of faces.
    Brassmoth::Model* GetCharacterModel() const { return characterModel; }
    const std::array<Brassmoth::Model*, 4>& GetCharacterTextModels() const { return characterTextModels; }
    Brassmoth::ShaderUser* GetCharacterShader() const { return characterShader; }

    Brassmoth::Model* GetCellEmptyModel() const { return cellEmptyModel; }
    Brassmoth::Model* GetCellSingleModel() const { return cellSingleModel; }
    Brassmoth::Model* GetCellDoubleModel() const { return cellDoubleModel; }
    Brassmoth::Model* GetCellSelectModel() const { return cellSelectModel; }
    Brassmoth::Model* GetCellBlockModel() const { return cellBlockModel; }
    Brassmoth::Model* GetCellTipModel() const { return cellTipModel; }
    Brassmoth::ShaderUser* GetCell1Shader() const { return cell1Shader; }
    Brassmoth::ShaderUser* GetCell1ClosedShader() const { return cell1ClosedShader; }
    Brassmoth::ShaderUser* GetCell1BlockedShader() const { return cell1BlockedShader; }
    Brassmoth::ShaderUser* GetCell2Shader() const { return cell2Shader; }
    Brassmoth::ShaderUser* GetCell2ClosedShader() const { return cell2ClosedShader; }
    Brassmoth::ShaderUser* GetCell2BlockedShader() const { return cell2BlockedShader; }

    // Border piece d faces direction d of its cell.
    const std::vector<Brassmoth::Model*>& GetBorderModels() const { return borderModels; }

    // Material n of the butterfly and of its shadow is item type n's.
    Brassmoth::Model* GetButterflyModel() const { return butterflyModel; }
    const std::vector<Brassmoth::ShaderUser*>& GetButterflyShaders() const { return butterflyShaders; }
    Brassmoth::Model* GetShadowModel() const { return shadowModel; }
    const std::vector<Brassmoth::ShaderUser*>& GetShadowShaders() const { return shadowShaders; }

    Brassmoth::Model* GetBonusItemDestructionModel() const { return bonusItemDestructionModel; }
    Brassmoth::Model* GetBonusCombinationDestructionModel() const { return bonusCombinationDestructionModel; }
    Brassmoth::Model* GetBonusColorDestructionModel() const { return bonusColorDestructionModel; }

    Brassmoth::ParticleSystem* GetButterflyAppearParticles() const { return butterflyAppearParticles; }
    Brassmoth::ParticleSystem* GetButterflyDisappearParticles() const { return butterflyDisappearParticles; }
    Brassmoth::ParticleSystem* GetButterflySwapParticles() const { return butterflySwapParticles; }
    Brassmoth::ParticleSystem* GetManaCellParticles() const { return manaCellParticles; }

    // The root layer (the level and the menu background) and its child at
    // layer 100 (the HUD and the figure).
    Brassmoth::GUIWindow* GetRootLayer() const { return rootLayer; }
    Brassmoth::GUIWindow* GetChildLayer() const { return childLayer; }

    const MenuModels& GetMenuModels() const { return menuModels; }
    const MapModels& GetMapModels() const { return mapModels; }

    Brassmoth::ParticleSystem* GetCursorTrainParticles() const { return cursorTrainParticles; }
    Brassmoth::ParticleSystem* GetCursorClickParticles() const { return cursorClickParticles; }
    Brassmoth::ParticleSystem* GetUpgradeParticles() const { return upgradeParticles; }
    Brassmoth::ParticleSystem* GetManaToProgressParticles() const { return manaToProgressParticles; }
    Brassmoth::ParticleSystem* GetManaProgressParticles() const { return manaProgressParticles; }

private:
    Brassmoth::Model* LoadGameModel(const std::string& name, std::uint32_t extraFlags);
    Brassmoth::ShaderUser* CreateGameShader(const Brassmoth::ShaderDescriptor& descriptor);
    Brassmoth::ParticleSystem* LoadGameParticles(const std::string& name, bool onTheGUI);
    void LoadBackgroundEntries();
    void LoadMenuModels();

    Brassmoth::GUIManager* guiManager;

    std::vector<Brassmoth::Model*> backgroundModels;
    std::vector<std::uint32_t> backgroundIndices;
    std::vector<std::int32_t> backgroundValues;

    Brassmoth::Model* characterModel = nullptr;
    std::array<Brassmoth::Model*, 4> characterTextModels{};
    Brassmoth::ShaderUser* characterShader = nullptr;

    Brassmoth::Model* cellEmptyModel = nullptr;
    Brassmoth::Model* cellSingleModel = nullptr;
    Brassmoth::Model* cellDoubleModel = nullptr;
    Brassmoth::Model* cellSelectModel = nullptr;
    Brassmoth::Model* cellBlockModel = nullptr;
    Brassmoth::Model* cellTipModel = nullptr;
    Brassmoth::ShaderUser* cell1Shader = nullptr;
    Brassmoth::ShaderUser* cell1ClosedShader = nullptr;
    Brassmoth::ShaderUser* cell1BlockedShader = nullptr;
    Brassmoth::ShaderUser* cell2Shader = nullptr;
    Brassmoth::ShaderUser* cell2ClosedShader = nullptr;
    Brassmoth::ShaderUser* cell2BlockedShader = nullptr;

    std::vector<Brassmoth::Model*> borderModels;

    Brassmoth::Model* butterflyModel = nullptr;
    std::vector<Brassmoth::ShaderUser*> butterflyShaders;
    Brassmoth::Model* shadowModel = nullptr;
    std::vector<Brassmoth::ShaderUser*> shadowShaders;

    Brassmoth::Model* bonusItemDestructionModel = nullptr;
    Brassmoth::Model* bonusCombinationDestructionModel = nullptr;
    Brassmoth::Model* bonusColorDestructionModel = nullptr;

    Brassmoth::ParticleSystem* butterflyAppearParticles = nullptr;
    Brassmoth::ParticleSystem* butterflyDisappearParticles = nullptr;
    Brassmoth::ParticleSystem* butterflySwapParticles = nullptr;
    Brassmoth::ParticleSystem* manaCellParticles = nullptr;

    Brassmoth::GUIWindow* rootLayer = nullptr;
    Brassmoth::GUIWindow* childLayer = nullptr;

    MenuModels menuModels;
    MapModels mapModels;

    Brassmoth::ParticleSystem* cursorTrainParticles = nullptr;
    Brassmoth::ParticleSystem* cursorClickParticles = nullptr;
    Brassmoth::ParticleSystem* upgradeParticles = nullptr;
    Brassmoth::ParticleSystem* manaToProgressParticles = nullptr;
    Brassmoth::ParticleSystem* manaProgressParticles = nullptr;
};

}  // namespace Quillmoor
