// The in-level HUD: construction from the game_logic models, Show and Hide,
// and the per-frame update (fades, bars, texts, statistics, mana effects,
// results).

#include "game/screens/GUIGameLogicWindow.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "framework/GameLogicBase.h"
#include "framework/ScreenResult.h"
#include "game/GameData.h"
#include "game/screens/GUICollectionOfManaEffect.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIGameLogicProgress.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/InLevelLayers.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor {

using Brassmoth::Vector2;
using Brassmoth::Vector4;
using GameFramework::GameLogicCompleted;

namespace {

// Threshold below which an alpha or a bar change counts as zero.
constexpr float Gone = 0.0001f;
constexpr float StatisticsX = 8.0f;
// Baseline y of the three statistics lines, in FPS, models, triangles order.
constexpr float StatisticsY[3] = {512.0f, 497.0f, 481.0f};
// Subtracted from the panel depth to give the mana particles' fixed sort distance.
constexpr float ManaProgressSortOffset = 1.1f;
// Gap between the fill box's corner and the particle emitter box.
constexpr float EffectMargin = 5.0f;
// About π/2 radians, passed as the rotation of the bar labels.
constexpr float Upward = 1.5707964f;

// Tests only the window's own Shown flag, not whether its parents are visible; a null window
// counts as not shown.
bool ShownFlagOn(const Brassmoth::GUIWindow* window) {
    return window && (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
}

// Builds a control whose animated model is given apart from its look, which supplies the button,
// selection area and text area models.
std::unique_ptr<GUIControl> MakeButton(Brassmoth::Engine* engine, GameData* data, const Brassmoth::Model* animated,
                                       const ButtonModels& look, std::uint32_t kind, Brassmoth::GUIWindow* parent) {
    return std::make_unique<GUIControl>(engine, data, kind, animated, look.button, look.selectionArea, look.textArea,
                                        parent);
}

// A window without a model, covering the area model's rectangle, for printing text.
Brassmoth::GUIWindow* MakeTextArea(Brassmoth::GUIManager* gui, const Brassmoth::Model* area,
                                   Brassmoth::GUIWindow* parent) {
    return gui->CreateWindowFromModel(1, GUIControl::GetModelCorner(area), GUIControl::GetModelSize(area), nullptr,
                                      parent);
}

}  // namespace

// Builds root, frame and panel as nested windows and puts every button, text area and bar under
// panel. The statistics window hangs off the child layer with its own layer, so hiding root leaves
// it alone.
GUIGameLogicWindow::GUIGameLogicWindow(Brassmoth::Engine* engine, GameFramework::ProfileManagerBase* profiles,
                                       GameData* gameData, GUIMenuWindowManager* menuWindowManager)
    : GUIGameLogicWindowBase(engine, profiles),
      settings(engine->GetConfig()),
      timers(engine->GetTimerManager()),
      modelManager(engine->GetModelManager()),
      particleSystems(engine->GetParticleSystemManager()),
      gui(engine->GetGUIManager()),
      fontManager(gui->GetFontManager()),
      textManager(gui->GetTextManager()),
      controls(engine->GetControls()),
      gameData(gameData),
      menuWindowManager(menuWindowManager) {
    const GameLogicModels& models = gameData->GetMenuModels().gameLogic;
    const ControlsModels& looks = gameData->GetMenuModels().controls;
    const Vector2 origin(0.0f, 0.0f);
    const Vector2 unit(1.0f, 1.0f);
    root = gui->CreateWindowFromModel(0, origin, origin, nullptr, gameData->GetChildLayer());
    root->SetLayer(InLevelLayers::Hud);
    frame = gui->CreateWindowFromModel(1, origin, origin, nullptr, root);
    panel = gui->CreateWindowFromModel(1, origin, origin, nullptr, frame);
    statisticsWindow = gui->CreateWindowFromModel(1, origin, origin, nullptr, gameData->GetChildLayer());
    statisticsWindow->SetLayer(InLevelLayers::HudStatistics);
    background = gui->CreateWindowFromModel(1, origin, unit, models.background, frame);

    menuControl = MakeButton(engine, gameData, models.menuButton, looks.buttonSmall, GUIControlKind::Button, panel);
    viewControl =
        MakeButton(engine, gameData, models.modeButton, looks.buttonGameLogicMode, GUIControlKind::Button, panel);
    minimizeControl = MakeButton(engine, gameData, models.minimizeButton, looks.buttonGameLogicMinimize,
                                 GUIControlKind::Button, panel);
    maximizeWindowControl = MakeButton(engine, gameData, models.maximizeWindowButton, looks.buttonGameLogicMaximize,
                                       GUIControlKind::CheckBox, panel);
    maximizeFullscreenControl = MakeButton(engine, gameData, models.maximizeFullscreenButton,
                                           looks.buttonGameLogicMaximize, GUIControlKind::CheckBox, panel);
    closeControl =
        MakeButton(engine, gameData, models.closeButton, looks.buttonGameLogicClose, GUIControlKind::Button, panel);
    levelTitleArea = MakeTextArea(gui, models.levelNameTitleTextArea, panel);
    levelNameControl = std::make_unique<GUIControl>(engine, gameData, GUIControlKind::Window, models.levelName,
                                                    models.levelName, nullptr, models.levelNameTextArea, panel);
    levelNameWindow = levelNameControl->GetContentWindow();
    scoreTitleArea = MakeTextArea(gui, models.scoreTitleTextArea, panel);
    scoreControl = std::make_unique<GUIControl>(engine, gameData, GUIControlKind::Window, models.score, models.score,
                                                nullptr, models.scoreTextArea, panel);
    scoreWindow = scoreControl->GetContentWindow();

    manaBar = std::make_unique<GUIGameLogicProgress>(engine, gameData, BarRate, models.manaBackground, models.mana,
                                                     models.manaTextArea, panel);
    energyBar = std::make_unique<GUIGameLogicProgress>(engine, gameData, BarRate, models.energyBackground,
                                                       models.energy, models.energyTextArea, panel);
    // controlList leaves out both maximize controls and the energy background; Show and
    // UpdatedControls add those depending on the fullscreen setting and relax mode.
    controlList = {menuControl.get(),      viewControl.get(),  minimizeControl.get(),
                   closeControl.get(),     levelNameControl.get(), scoreControl.get(),
                   manaBar->GetBackgroundControl()};

    // Mana particles exist only when the game data has a source system; they loop, but they do not
    // emit until UpdateBars sees the mana bar move.
    if (const Brassmoth::ParticleSystem* source = gameData->GetManaProgressParticles()) {
        manaProgressParticles = particleSystems->CreateParticleSystemInstance(source);
        manaProgressParticles->SetEmissionTime(0.0f);
        manaProgressParticles->SetLooping(1);
        manaProgressParticles->SetEmitting(0);
        manaProgressParticles->SetVisible(1);
        if (Brassmoth::Model* model = manaProgressParticles->GetModel()) {
            model->SetFlags(Brassmoth::ModelFlag::FixedSortDistance);
            // A fixed sort distance taken from the panel depth ties the particles' draw order to
            // the panel.
            model->SetSortDistance(panel->GetDepth() - ManaProgressSortOffset);
        }
    }
}

// Mana effects go first because each was built with the mana bar's pointer. Controls go before
// panel, and windows are destroyed children first and root last.
GUIGameLogicWindow::~GUIGameLogicWindow() {
    manaEffects.clear();
    if (manaProgressParticles)
        particleSystems->DestroyParticleSystem(manaProgressParticles);
    manaBar.reset();
    energyBar.reset();
    scoreControl.reset();
    levelNameControl.reset();
    closeControl.reset();
    maximizeFullscreenControl.reset();
    maximizeWindowControl.reset();
    minimizeControl.reset();
    viewControl.reset();
    menuControl.reset();
    for (Brassmoth::GUIWindow* window : {scoreTitleArea, levelTitleArea, background, statisticsWindow, panel, frame, root})
        gui->DestroyWindow(window);
}

// Example: mana 30 of a target of 120 gives 0.25.
float GUIGameLogicWindow::ManaFraction(const HudLevelReadings& readings) {
    // Nothing to gather counts as gathered.
    if (readings.manaTarget == 0)
        return 1.0f;
    return static_cast<float>(readings.mana) / static_cast<float>(readings.manaTarget);
}

// With no initial energy the bar reads empty, unlike mana, which reads full.
float GUIGameLogicWindow::EnergyFraction(const HudLevelReadings& readings) {
    if (readings.initialEnergy == 0)
        return 0.0f;
    return static_cast<float>(readings.energy) / static_cast<float>(readings.initialEnergy);
}

// Without a bound level, returns default-constructed readings.
HudLevelReadings GUIGameLogicWindow::Read() const {
    HudLevelReadings readings;
    if (level)
        level->Read(readings);
    return readings;
}

// Binds the level through levelBinder, shows the controls and starts alpha at 0 so that Update
// fades them in. The maximize control matching the current fullscreen setting is shown, and its
// check box becomes the tracked one; checked means windowed. In relax mode the energy bar and its
// background window are hidden; otherwise both bars jump to the level's current fractions. The
// mana history is cleared so the delayed target starts fresh.
void GUIGameLogicWindow::Show(GameFramework::GameLogicBase* logic) {
    GUIGameLogicWindowBase::Show(logic);
    root->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    level = levelBinder ? levelBinder(logic) : nullptr;
    const HudLevelReadings readings = Read();
    opening = true;
    for (GUIControl* control : controlList)
        control->Show();
    GUIControl* maximize = fullscreen ? maximizeFullscreenControl.get() : maximizeWindowControl.get();
    maximize->Show();
    currentMaximizeBox = maximize->GetCheckBox();
    if (currentMaximizeBox)
        currentMaximizeBox->checked = !fullscreen;
    if (!readings.relax)
        energyBar->GetBackgroundControl()->Show();
    color.w = 0.0f;
    manaBar->SetValue(ManaFraction(readings));
    if (readings.relax) {
        energyBar->Hide();
        if (Brassmoth::GUIWindow* window = energyBar->GetBackgroundControl()->GetContentWindow())
            window->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    } else {
        energyBar->SetValue(EnergyFraction(readings));
    }
    manaBar->SetRate(BarRate);
    energyBar->SetRate(BarRate);
    history.fill(Sample{});
    historyIndex = 0;
    historyClock = 0.0f;
    SetActive(true);
}

// Clearing opening makes Update fade out and hide the controls; clearing level makes Read return
// defaults.
void GUIGameLogicWindow::Hide() {
    GUIGameLogicWindowBase::Hide();
    opening = false;
    level = nullptr;
}

// Only the menu, view and close buttons follow active; minimize and the maximize boxes stay
// usable.
void GUIGameLogicWindow::SetActive(bool isActive) {
    GUIGameLogicWindowBase::SetActive(isActive);
    for (GUIControl* control : {menuControl.get(), viewControl.get(), closeControl.get()})
        if (Brassmoth::GUIButton* button = control->GetButton())
            button->SetEnabled(isActive);
}

// Adds the maximize control whose check box is tracked. The energy background is added only when a
// game logic and a level are bound and the level is not in relax mode.
std::vector<GUIControl*> GUIGameLogicWindow::UpdatedControls() const {
    std::vector<GUIControl*> updated = controlList;
    if (currentMaximizeBox && currentMaximizeBox == maximizeWindowControl->GetCheckBox())
        updated.push_back(maximizeWindowControl.get());
    if (currentMaximizeBox && currentMaximizeBox == maximizeFullscreenControl->GetCheckBox())
        updated.push_back(maximizeFullscreenControl.get());
    if (gameLogic && level && !Read().relax)
        updated.push_back(energyBar->GetBackgroundControl());
    return updated;
}

// The base update runs first, and the updated list is built before fading, so every shown control
// gets the same alpha this frame.
void GUIGameLogicWindow::Update() {
    GUIGameLogicWindowBase::Update();
    const float dt = timers->GetDelta();
    // While the mode command state reads 0, the tracked box is held to !fullscreen, the same value
    // a click below produces, so the box matches the mode after a change.
    const bool modeChanging = settings->GetCommandState("v_window_change_mode") == 0;
    if (modeChanging && currentMaximizeBox)
        currentMaximizeBox->checked = !fullscreen;

    std::vector<GUIControl*> updated = UpdatedControls();
    // Alpha rises only on frames where no listed control, maximize box or energy background is
    // busy, and it stops at 1.
    if (opening) {
        bool busy = maximizeWindowControl->IsBusy() || maximizeFullscreenControl->IsBusy() ||
                    energyBar->GetBackgroundControl()->IsBusy();
        for (GUIControl* control : controlList)
            busy = busy || control->IsBusy();
        if (!busy)
            color.w = std::min(color.w + FadeInRate * dt, 1.0f);
    }
    for (GUIControl* control : updated) {
        control->SetColor(color);
        control->Update();
    }
    if (!opening) {
        const float before = color.w;
        color.w = std::max(color.w - FadeOutRate * dt, 0.0f);
        // Controls hide once, on the frame alpha drops below Gone, not on every later frame.
        if (before > Gone && color.w < Gone)
            for (GUIControl* control : updated)
                control->Hide();
        bool anyShown = false;
        for (GUIControl* control : updated)
            anyShown = anyShown || control->IsShown();
        if (anyShown)
            root->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    }
    // Bars, texts, clicks and effects are skipped while root's flag is off or root is not visible.
    if (!ShownFlagOn(root) || !root->IsVisible())
        return;

    UpdateBars(dt);

    const HudLevelReadings readings = Read();
    view3D = readings.view3D;
    // The view button flips the mode read this frame; the label printed below still uses this
    // frame's view3D.
    if (Brassmoth::GUIButton* button = viewControl->GetButton(); button && button->clicked && level)
        level->SetView3D(!view3D);
    if (Brassmoth::GUIButton* button = minimizeControl->GetButton(); button && button->clicked)
        MinimizeWindow();
    // Checked means windowed, so a checked box sets fullscreen to 0. The choice is written to the
    // config and saved, and the mode command state is set to 0.
    if (currentMaximizeBox && currentMaximizeBox->clicked) {
        fullscreen = currentMaximizeBox->checked ? 0 : 1;
        *configFullscreen = fullscreen;
        settings->Save();
        settings->SetCommandState("v_window_change_mode", 0);
    }
    PrintTexts();
    PrintStatistics();
    StartManaEffects();
    ReadResults();
}

// On a completed level, the mana bar first jumps to full with the drain rate, then drains to 0
// once the menu manager starts the mana count. Otherwise the bar trails the real fraction. A
// sample is stored in the ring whenever more than HistoryStep has passed since the current one.
// The target is the stored mana whose time plus ManaDelay is nearest the clock, so the bar lags by
// about ManaDelay.
void GUIGameLogicWindow::UpdateBars(float dt) {
    const HudLevelReadings readings = Read();
    const bool completed = gameLogic && gameLogic->GetState() == GameLogicCompleted;
    const bool manaCounting = menuWindowManager && menuWindowManager->manaCountStarted;
    const bool energyCounting = menuWindowManager && menuWindowManager->energyCountStarted;
    if (completed) {
        if (!manaCounting) {
            manaBar->SetValue(1.0f);
            manaBar->SetRate(ManaDrainRate);
            manaTarget = 1.0f;
        } else {
            manaTarget = 0.0f;
        }
    } else {
        historyClock += dt;
        if (historyClock - history[historyIndex].time > HistoryStep) {
            historyIndex = (historyIndex + 1) % HistorySize;
            history[historyIndex] = Sample{historyClock, ManaFraction(readings)};
        }
        float nearest = 10000.0f;
        for (const Sample& sample : history) {
            const float distance = std::fabs(historyClock - (sample.time + ManaDelay));
            if (distance < nearest) {
                nearest = distance;
                manaTarget = sample.mana;
            }
        }
    }
    float energyTarget;
    // During the energy count the bar drains to 0. energyLeftAtLevelEnd is filled from the bar's
    // value while it still reads below Gone, and the bar's Update runs later in this method, so
    // the value before draining is kept.
    if (completed && energyCounting) {
        energyBar->SetRate(EnergyDrainRate);
        energyTarget = 0.0f;
        if (menuWindowManager->energyLeftAtLevelEnd < Gone)
            menuWindowManager->energyLeftAtLevelEnd = energyBar->GetValue();
    } else {
        energyTarget = EnergyFraction(readings);
    }
    const float manaBefore = manaBar->GetValue();
    manaBar->Update(&color, manaTarget);
    energyBar->Update(&color, energyTarget);
    // Particles emit only on frames where the mana value moved by more than Gone.
    if (manaProgressParticles) {
        const bool moving = std::fabs(manaBar->GetValue() - manaBefore) > Gone;
        manaProgressParticles->SetEmitting(moving ? 1 : 0);
        const Brassmoth::BoundingBox& fill = manaBar->GetFillBounds();
        const Brassmoth::BoundingBox& box = manaProgressParticles->GetEmitterBox();
        const Brassmoth::Vector3 size(2.0f * box.GetHalfExtent().x, 2.0f * box.GetHalfExtent().y,
                                      2.0f * box.GetHalfExtent().z);
        // The emitter box keeps its size and is moved so its corner sits EffectMargin past the
        // fill's min x and past its min y plus its full height.
        const Brassmoth::Vector3 corner(fill.GetScreenMin().x + EffectMargin,
                                        fill.GetScreenMin().y + 2.0f * fill.GetHalfExtent().y + EffectMargin, 0.0f);
        manaProgressParticles->SetEmitterBox(
            Brassmoth::BoundingBox(corner, Brassmoth::Vector3(corner.x + size.x, corner.y + size.y, corner.z + size.z)));
        manaProgressParticles->SetEmitterBoxUse(1);
    }
}

// The view button names the mode a click would switch to: 2D while in 3D.
void GUIGameLogicWindow::PrintTexts() {
    const Vector2 at(0.0f, 0.0f);
    if (Brassmoth::GUIWindow* window = menuControl->GetContentWindow())
        window->PrintTextByKey(3, 1, at, color, "GAME_LOGIC_MENU");
    if (Brassmoth::GUIWindow* window = viewControl->GetContentWindow())
        window->PrintTextByKey(3, 1, at, color, view3D ? "GAME_LOGIC_2D" : "GAME_LOGIC_3D");
    levelTitleArea->PrintTextByKey(6, 1, at, color, "GAME_LOGIC_LEVEL");
    // Stage and level are shown 1-based as stage-level, so stage 0, level 4 prints 1-5.
    if (gameLogic && levelNameWindow)
        levelNameWindow->PrintText(10, 6, at, color,
                                   Brassmoth::UnsignedToTextW(gameLogic->GetStage() + 1) + u"-" +
                                       Brassmoth::UnsignedToTextW(gameLogic->GetLevel() + 1));
    scoreTitleArea->PrintTextByKey(6, 1, at, color, "GAME_LOGIC_SCORE");
    if (scoreWindow)
        scoreWindow->PrintText(10, 6, at, color, Brassmoth::UnsignedToTextW(GetScore()));
    // Both bar labels are printed rotated by Upward.
    manaBar->GetLabelWindow()->PrintTextByKey(3, 2, at, color, "GAME_LOGIC_MANNA", -1, Upward);
    energyBar->GetLabelWindow()->PrintTextByKey(3, 2, at, color, "GAME_LOGIC_ENERGY", -1, Upward);
}

// Printed only when d_show_statistics is exactly "1", as label, colon and number, in white
// whatever the fade.
void GUIGameLogicWindow::PrintStatistics() {
    if (settings->GetValue("d_show_statistics") != "1")
        return;
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const std::uint32_t numbers[3] = {timers->GetFramesPerSecond(), modelManager->GetDrawnModels(),
                                      modelManager->GetTrianglesInView()};
    const char* keys[3] = {"FPS", "MODELS_COUNT", "TRIANGLES_COUNT"};
    for (int line = 0; line < 3; ++line)
        statisticsWindow->PrintText(0, 0, Vector2(StatisticsX, StatisticsY[line]), white,
                                    textManager->GetText(keys[line]) + u":" +
                                        Brassmoth::UnsignedToTextW(numbers[line]));
}

// New mana points from the readings are started only while active. Each goes to the first free
// pooled effect, or to a new one appended to the pool. Every pooled effect updates on each frame,
// so running ones finish even when inactive.
void GUIGameLogicWindow::StartManaEffects() {
    if (active) {
        const HudLevelReadings readings = Read();
        if (readings.manaEffects)
            for (const Vector2& point : *readings.manaEffects) {
                GUICollectionOfManaEffect* effect = nullptr;
                for (const auto& pooled : manaEffects)
                    if (pooled->IsFree()) {
                        effect = pooled.get();
                        break;
                    }
                if (!effect) {
                    manaEffects.push_back(
                        std::make_unique<GUICollectionOfManaEffect>(engine, gameData, manaBar.get(), panel));
                    effect = manaEffects.back().get();
                }
                effect->Start(&point);
            }
    }
    for (const auto& effect : manaEffects)
        effect->Update();
}

// Later checks overwrite earlier ones: close asks to exit, Space or P pauses, and Escape or the
// menu button wins over both and gives the level menu.
void GUIGameLogicWindow::ReadResults() {
    if (!active)
        return;
    if (Brassmoth::GUIButton* button = closeControl->GetButton(); button && button->clicked)
        result = GameFramework::ScreenResultAskExit;
    if (controls->IsKeyPressed("SPACE") || controls->IsKeyPressed("P"))
        result = GameFramework::ScreenResultPause;
    if (controls->IsKeyPressed("ESCAPE"))
        result = GameFramework::ScreenResultLevelMenu;
    if (Brassmoth::GUIButton* button = menuControl->GetButton(); button && button->clicked)
        result = GameFramework::ScreenResultLevelMenu;
}

}  // namespace Quillmoor
