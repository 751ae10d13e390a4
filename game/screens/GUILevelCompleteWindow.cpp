/*
 * Runs the level-complete window. The constructor builds the panel, two stage pictures on fixed
 * layers, a bonus text anchor, the button and a stage mana bar. Show reads the stage's mana totals
 * from the level manager and sets the bar at the level's start with its fill rate. Each frame,
 * Update moves the bar to its end once the window is fully open, fades the front picture as the
 * bar fills, handles the button and prints the labels, and CountBonus pays the energy bonus into
 * the profile score. The count is handed to the HUD through the menu manager's manaCountStarted,
 * energyCountStarted and energyLeftAtLevelEnd fields, which are reset when the result is given.
 */
#include "game/screens/GUILevelCompleteWindow.h"

#include "engine/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileBase.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIGameLogicProgress.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/InLevelLayers.h"
#include "game/screens/MenuButton.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quillmoor {

using Brassmoth::Vector2;
using Brassmoth::Vector4;

namespace {

// Shared margin for "window fully open", "count finished", "bar moved this frame" and the rounding
// of the shown mana.
constexpr float Tolerance = 0.0001f;

// Widens each ASCII digit to a UTF-16 unit: 1250 gives u"1250".
std::u16string Decimal(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

GUILevelCompleteWindow::GUILevelCompleteWindow(Brassmoth::Engine* engine, GameData* resources,
                                               GameFramework::GameSoundPlayer* soundPlayer,
                                               LevelManager* levelManager, ProfileManager* profileManager,
                                               GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUILevelCompleteWindowBase(engine, levelManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      sounds(soundPlayer),
      levelManager(levelManager),
      profileManager(profileManager) {
    const MenuModels& models = resources->GetMenuModels();
    const LevelCompleteModels& own = models.levelComplete;
    frameControl = new GUIControl(engine, resources, GUIControlKind::Window, own.frame, own.frame, nullptr, nullptr,
                                  frameWindow);
    pictureA = new GUIControl(engine, resources, GUIControlKind::Window, own.upgrade, models.controls.upgrade,
                              nullptr, nullptr, frameWindow);
    pictureB = new GUIControl(engine, resources, GUIControlKind::Window, own.upgrade, models.controls.upgrade,
                              nullptr, nullptr, frameWindow);
    // Picture B lies in front of picture A, so as B fades out A shows through.
    pictureA->GetContentWindow()->SetLayer(InLevelLayers::ScreenPictureBack);
    pictureB->GetContentWindow()->SetLayer(InLevelLayers::ScreenPictureFront);
    bonusWindow = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(278, 154), Vector2(243, 0),
                                             nullptr, frameWindow);
    buttonControl = CreateMenuButton(engine, resources, models.bigWindow.buttons[0], models.controls.buttonBig,
                                     frameWindow);
    button = buttonControl->GetButton();
    manaBar = std::make_unique<GUIGameLogicProgress>(engine, resources, 0.0f, own.manaBackground, own.mana,
                                                     own.manaTextArea, frameWindow);
    AddControl(frameControl);
    AddControl(pictureA);
    AddControl(pictureB);
    AddControl(buttonControl);
    // The bar may have no background control; it is added only when one exists.
    if (manaBar->GetBackgroundControl() != nullptr)
        AddControl(manaBar->GetBackgroundControl());
    SetTitleByKey("LEVEL_COMPLETE_TITLE");
}

// Parts are released in the reverse order of their creation.
GUILevelCompleteWindow::~GUILevelCompleteWindow() {
    manaBar.reset();
    delete buttonControl;
    gui->DestroyWindow(bonusWindow);
    delete pictureB;
    delete pictureA;
    delete frameControl;
}

bool GUILevelCompleteWindow::IsLastOfStage() const {
    // Levels count from 0: in a stage of 5 levels, level 4 is the last.
    return level + 1 == levelManager->GetLevelCount(stage);
}

float GUILevelCompleteWindow::FinalValue() const {
    // A stage with no mana counts as a full bar instead of dividing by zero.
    return stageMana == 0 ? 1.0f : float(manaThroughLevel) / float(stageMana);
}

float GUILevelCompleteWindow::GetCountProgress() const {
    // Without a stage or level share there is nothing to count: done.
    if (stageMana == 0 || levelMana == 0)
        return 1.0f;
    // Example: stageMana 100, manaBeforeLevel 40, levelMana 20 gives before 0.4 and share 0.2; a
    // bar at 0.5 is progress 0.5.
    const float before = float(manaBeforeLevel) / float(stageMana);
    const float share = float(levelMana) / float(stageMana);
    return (manaBar->GetValue() - before) / share;
}

std::uint32_t GUILevelCompleteWindow::GetShownMana() const {
    const float p = GetCountProgress();
    // The tolerance keeps float error at a finished count from truncating one short: 200 × 0.99995
    // would give 199, and with the margin it gives 200. A bar still below the level's start gives
    // a negative count, clamped to 0. With the numbers above, progress 0.5 shows 400 + 100 = 500.
    const float counted = std::trunc(float(ManaShownFactor * levelMana) * (p + Tolerance));
    return ManaShownFactor * manaBeforeLevel + static_cast<std::uint32_t>(std::max(0.0f, counted));
}

void GUILevelCompleteWindow::Show(std::uint32_t finishedStage, std::uint32_t finishedLevel, float seconds) {
    GUILevelCompleteWindowBase::Show(finishedStage, finishedLevel, seconds);
    SetOpen(true);
    withBackground = 1;
    closing = false;
    // Each stage has two consecutive picture frames: stage 3 uses 6 and 7.
    GUIMapElement::SetFrame(pictureA->GetContentWindow(), 2 * stage);
    GUIMapElement::SetFrame(pictureB->GetContentWindow(), 2 * stage + 1);

    stageMana = levelManager->GetStageProgress(stage);
    manaThroughLevel = levelManager->GetStageProgress(stage, level);
    const LevelEntry* entry = levelManager->GetGameLevel(stage, level);
    levelMana = entry != nullptr ? entry->progressValue : 0;
    // Guards the unsigned subtraction: a level worth more than the total through it starts the bar
    // at 0.
    manaBeforeLevel = manaThroughLevel >= levelMana ? manaThroughLevel - levelMana : 0;
    if (stageMana == 0) {
        manaBar->SetValue(1.0f);
        manaBar->SetRate(0.0f);
    } else {
        manaBar->SetValue(float(manaBeforeLevel) / float(stageMana));
        // Rate is the level's share times 0.45 a second, so any share fills in about 2.2 s; share
        // 0.2 fills at 0.09 a second.
        manaBar->SetRate(float(levelMana) / float(stageMana) * ManaCountRate);
    }
    bonusClock = 0.0f;
    bonusShown = 0;
    energyCaptured = false;
    bonusSaved = false;
    const GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    // The score at Show lets Hide save only when the bonus changed it.
    savedScore = profile != nullptr ? profile->score : 0;
}

void GUILevelCompleteWindow::Hide() {
    GUILevelCompleteWindowBase::Hide();
    closing = false;
    StopCountSounds();
    GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    if (profile != nullptr && profile->score != savedScore) {
        profile->Save();
        savedScore = profile->score;
    }
}

void GUILevelCompleteWindow::StopCountSounds() {
    // A sound state of 0 is treated as playing, as in Update, and only playing sounds are stopped.
    for (std::uint32_t id : {ChargeScoreSound, ChargeManaSound})
        if (sounds->GetSoundState(id) == 0)
            sounds->StopSound(id);
}

void GUILevelCompleteWindow::Update() {
    GUILevelCompleteWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible()) {
        StopCountSounds();
        // After the click, the result waits for the menu background's transition. The hand-over
        // flags are cleared so the HUD starts the next level without a count in progress.
        if (closing && menuManager->IsTransitionDone()) {
            result = IsLastOfStage() ? ScreenResultGameUpgrade : GameFramework::ScreenResultStartLevel;
            menuManager->manaCountStarted = 0;
            menuManager->energyCountStarted = 0;
        }
        return;
    }
    const bool last = IsLastOfStage();
    const float dt = GUIMenuWindow::timers->GetDelta();

    // The stage bar counts the level's mana once the window is fully open.
    float target = manaBar->GetValue();
    // Until the window is fully open the target is the bar's own value, so the bar holds still
    // while fading in.
    if (color.w + Tolerance > 1.0f) {
        menuManager->manaCountStarted = 1;
        target = FinalValue();
    }
    const float before = manaBar->GetValue();
    manaBar->Update(&color, target);
    // The mana sound loops only while the bar actually moved this frame.
    const bool counting = std::fabs(manaBar->GetValue() - before) > Tolerance;
    const bool manaPlaying = sounds->GetSoundState(ChargeManaSound) == 0;
    if (counting && !manaPlaying)
        sounds->PlaySound(ChargeManaSound);
    else if (!counting && manaPlaying)
        sounds->StopSound(ChargeManaSound);

    pictureA->GetContentWindow()->SetColor(Vector4(1, 1, 1, color.w));
    // Picture B's alpha is (1 − bar) × window alpha: a half-full bar on an open window gives 0.5.
    pictureB->GetContentWindow()->SetColor(Vector4(1, 1, 1, (1.0f - manaBar->GetValue()) * color.w));

    // A click completes both counts at once: the bar jumps to its end, and the huge clock drives
    // the bonus straight to its energy-left cap. closing blocks a second click while the window
    // rolls up.
    if (button != nullptr && button->clicked && !closing) {
        SetOpen(false);
        if (last) {
            menuManager->UpdateReachedStage();
            menuManager->ShowMenus();
            menuManager->AnnounceNewStage();
        } else {
            menuManager->ShowScene();
        }
        closing = true;
        manaBar->SetValue(FinalValue());
        bonusClock = 100000.0f;
    }

    // Both numbers are shown at ten per unit: stageMana 100 at progress 0.5 above reads "(500 /
    // 1000)".
    const std::u16string mana = texts->GetText("GAME_LOGIC_MANNA") + u" (" + Decimal(GetShownMana()) + u" / " +
                                Decimal(std::uint64_t(ManaShownFactor) * stageMana) + u")";
    if (manaBar->GetLabelWindow() != nullptr)
        manaBar->GetLabelWindow()->PrintText(3, 2, Vector2(0, 0), color, mana);

    if (relax) {
        // In relax mode no bonus is shown or paid, and the score sound is silenced.
        bonusShown = 0;
        if (sounds->GetSoundState(ChargeScoreSound) == 0)
            sounds->StopSound(ChargeScoreSound);
    } else {
        CountBonus(dt);
    }

    if (button != nullptr)
        button->PrintTextByKey(3, 1, Vector2(0, 0), color, last ? "LEVEL_COMPLETE_UPGRADE" : "CONTINUE");
}

void GUILevelCompleteWindow::CountBonus(float dt) {
    // The HUD captures the energy left in its own update, which runs before
    // this screen's: the frame after the count started, the capture is in.
    const bool captured = energyCaptured;
    // The bonus clock runs only once the mana count is finished. After the pause it tells the HUD
    // to start draining and zeroes the energy value for the HUD to fill.
    if (std::fabs(GetCountProgress() - 1.0f) < Tolerance) {
        bonusClock += dt;
        if (bonusClock >= BonusPause && menuManager->energyCountStarted == 0) {
            menuManager->energyCountStarted = 1;
            menuManager->energyLeftAtLevelEnd = 0.0f;
        }
    }
    energyCaptured = menuManager->energyCountStarted != 0;

    // The bonus line fades in over 0.5 s after the pause (a clock of 0.75 gives alpha 0.5); while
    // the window rolls up it follows the window's alpha.
    float alpha = std::clamp((bonusClock - BonusPause) * 2.0f, 0.0f, 1.0f);
    if (!IsOpen())
        alpha = color.w;
    const Vector4 lineColor(1, 1, 1, alpha);
    const float energyLeft = menuManager->energyLeftAtLevelEnd;
    // The bonus is maximumScore × min((clock − 0.5) × 0.35, energyLeft). For a maximum of 1000 and
    // 0.6 energy left, a clock of 1.5 gives 350, and the bonus stops at 600 near a clock of 2.21.
    const std::uint32_t bonus = static_cast<std::uint32_t>(
        std::trunc(float(maximumScore) * std::min(std::max(bonusClock - BonusPause, 0.0f) * BonusRate, energyLeft)));
    bonusWindow->PrintTextByKey(4, 2, Vector2(0, 0), lineColor, "LEVEL_COMPLETE_ENERGY_BONUS");
    bonusWindow->PrintText(8, 4, Vector2(0, 0), lineColor, Decimal(bonus));

    // Only the increase since the last frame is added, so the score gains exactly the bonus shown.
    const std::uint32_t delta = bonus - bonusShown;
    bonusShown = bonus;
    GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    if (profile != nullptr)
        profile->score += delta;
    const bool scorePlaying = sounds->GetSoundState(ChargeScoreSound) == 0;
    if (delta != 0 && !scorePlaying)
        sounds->PlaySound(ChargeScoreSound);
    else if (delta == 0 && scorePlaying)
        sounds->StopSound(ChargeScoreSound);

    // Saved once the bonus has reached its end; Hide saves any later change.
    const std::uint32_t endValue = static_cast<std::uint32_t>(std::trunc(float(maximumScore) * energyLeft));
    // The save needs the previous frame's capture flag, so it waits until the HUD has written the
    // energy left. With 0 energy left, the end value is 0 and the save happens at once.
    if (captured && !bonusSaved && bonus == endValue && profile != nullptr) {
        profile->Save();
        savedScore = profile->score;
        bonusSaved = true;
    }
}

}  // namespace Quillmoor
