/*
 * Runs the level map screen. The constructor reads the map file and makes one marker per entry,
 * plus the Back and Start buttons. Show selects the profile's current level, which marks markers
 * as passed, selected or reachable up to the furthest reached one, and starts the blink. Update
 * turns clicks into a selection or a screen result only once the frame has been fully open for two
 * frames, then advances the blink. SelectLevel writes the chosen position into the profile and
 * saves it.
 */
#include "game/screens/GUIStartGameLogicWindow.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "framework/ProfileBase.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/LevelMap.h"
#include "game/screens/MenuButton.h"
#include "gametools/GUIDoubleClickDetecter.h"

namespace Quillmoor {

using GameFramework::ScreenResultMainMenu;
using GameFramework::ScreenResultPlay;

namespace {

// Just under 1, so a frame whose alpha has reached full opacity counts as open despite float
// rounding.
constexpr float OpenAlpha = 1.0f - 0.0001f;

// Orders positions by stage first, then by level: (1,9) comes before (2,0), and (2,1) comes before
// (2,3).
bool Before(std::uint32_t stageA, std::uint32_t levelA, std::uint32_t stageB, std::uint32_t levelB) {
    return stageA < stageB || (stageA == stageB && levelA < levelB);
}

}  // namespace

GUIStartGameLogicWindow::GUIStartGameLogicWindow(Brassmoth::Engine* engine,
                                                 GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                                 GUIMenuWindowManager* menuManager, LevelManager* levelManager,
                                                 ProfileManager* profileManager, Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      log(engine->GetMessageManager()),
      files(engine->GetFileManager()),
      levelManager(levelManager),
      profileManager(profileManager),
      detecter(std::make_unique<GameTools::GUIDoubleClickDetecter>(engine)) {
    // The map is read before anything is made, so a map that fails leaves
    // nothing behind: a damaged or missing map ends the game in the fatal
    // error that names the file and its fault, as a damaged level list does.
    std::vector<LevelMapElement> map;
    // A read failure is reported through the message manager's Fatal. If control comes back, the
    // map is empty and no markers are made.
    try {
        map = ReadLevelMap(*files, LevelMapFileName);
    } catch (const Brassmoth::FileError& error) {
        log->Fatal(error.GetMessage());
    }

    const StartGameModels& models = resources->GetMenuModels().startGame;
    const ButtonModels& look = resources->GetMenuModels().controls.buttonSmall;
    backControl = CreateMenuButton(engine, resources, models.buttons[0], look, frameWindow);
    startControl = CreateMenuButton(engine, resources, models.buttons[1], look, frameWindow);
    backButton = backControl->GetButton();
    startButton = startControl->GetButton();
    AddControl(backControl);
    AddControl(startControl);
    SetTitleByKey("START_GAME_TITLE");

    // Markers are parented to the frame's content window, so they move and fade with the frame.
    Brassmoth::GUIWindow* content = frame->GetContentWindow();
    for (const LevelMapElement& element : map) {
        loadingStage = element.stage;
        elements.push_back(std::make_unique<GUIMapElement>(engine, resources, detecter.get(), content, element));
    }
}

// The markers are released first, before the buttons are deleted and before the detecter they were
// given is destroyed with the members.
GUIStartGameLogicWindow::~GUIStartGameLogicWindow() {
    elements.clear();
    delete startControl;
    delete backControl;
}

void GUIStartGameLogicWindow::Show(std::uint32_t mode) {
    GUIStartGameLogicWindowBase::Show(mode);
    // Modes 6 and 8 return without opening the map or resetting the markers.
    if (mode == 6 || mode == 8)
        return;
    if (mode == 7) {
        // Continuing with no game in progress clears entryMode 7, which would otherwise make
        // Update answer Play at once, so the map opens as it does from the main menu.
        if (profileManager->GetCurrentProfile()->gameInProgress != 0)
            return;
        entryMode = 0;
    }
    SetOpen(true);
    GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    SelectLevel(profile->currentStage, profile->currentLevel);
    for (const auto& element : elements) {
        element->SetAlpha(0.0f);
        if (entryMode == 9)
            element->SetInactive();
    }
    // Every marker starts invisible here, so the map fades in with the frame and the blink
    // restarts from its first marker.
    revealing = 1;
    revealClock = 0.0f;
}

void GUIStartGameLogicWindow::Hide() {
    GUIStartGameLogicWindowBase::Hide();
    SetOpen(false);
}

void GUIStartGameLogicWindow::SelectLevel(std::uint32_t stage, std::uint32_t level) {
    GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    const std::uint32_t furthestStage = profile->furthestStage;
    const std::uint32_t furthestLevel = profile->furthestLevel;
    // The request is clamped to the furthest position. With furthest (2,3), a request for (3,0) or
    // (2,5) becomes (2,3), while (1,9) is kept as it is.
    if (stage > furthestStage) {
        stage = furthestStage;
        level = furthestLevel;
    } else if (stage == furthestStage && level > furthestLevel) {
        level = furthestLevel;
    }

    // Everything is hidden first, so markers past the furthest position stay hidden unless Reveal
    // shows them.
    for (const auto& element : elements) {
        element->ShowCheckPoint(false);
        element->SetVisible(false);
    }
    for (const auto& element : elements) {
        const std::uint32_t markerStage = element->GetStage();
        const std::uint32_t markerLevel = element->GetLevel();
        // Markers are walked in file order and the walk stops after the furthest marker. Only a
        // marker that matches the selected position writes and saves the profile, so a position
        // missing from the map saves nothing.
        if (Before(markerStage, markerLevel, stage, level)) {
            element->SetState(MapMarkerState::Passed);
        } else if (markerStage == stage && markerLevel == level) {
            element->ShowCheckPoint(true);
            element->SetState(MapMarkerState::Selected);
            profile->currentStage = stage;
            profile->currentLevel = level;
            profile->Save();
        } else {
            element->SetState(MapMarkerState::Reachable);
        }
        element->SetVisible(true);
        if (markerStage == furthestStage && markerLevel == furthestLevel)
            break;
    }
    menuManager->UpdateReachedStage();
}

std::size_t GUIStartGameLogicWindow::FurthestIndex() const {
    const GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->GetStage() != profile->furthestStage)
            continue;
        // The walk finds the first marker of the furthest stage and counts furthestLevel markers
        // on from it. If stage 2 starts at index 10 and furthestLevel is 3, the result is 13. An
        // index past the end, or a missing stage, gives the element count.
        const std::size_t index = i + profile->furthestLevel;
        return index < elements.size() ? index : elements.size();
    }
    return elements.size();
}

void GUIStartGameLogicWindow::Reveal(float dt) {
    revealClock += dt;
    const std::size_t furthest = FurthestIndex();
    if (furthest >= elements.size())
        return;
    // Pass 0 fades the markers in from revealClock. Pass 1 fades them out, starting RevealOutDelay
    // later. Each marker past the furthest one starts RevealSpacing after the one before it.
    for (int pass = 0; pass < 2; ++pass) {
        float t = pass == 0 ? revealClock : revealClock - RevealOutDelay;
        if (t < 0.0f)
            continue;
        for (std::size_t j = furthest + 1; j < elements.size(); ++j) {
            GUIMapElement& element = *elements[j];
            if (!element.IsVisible()) {
                element.SetVisible(true);
                element.SetState(MapMarkerState::Locked);
            }
            float alpha;
            // At revealClock 0.2, the first marker gets alpha 0.2×3.33≈0.67 and t becomes 0.05.
            // The second gets ≈0.17 and t becomes -0.1, so the loop stops before the third.
            if (t <= RevealFadeSeconds)
                alpha = pass == 0 ? t * RevealFadeRate : 1.0f - t * RevealFadeRate;
            else
                alpha = pass == 0 ? 1.0f : 0.0f;
            element.SetAlpha(alpha);
            t -= RevealSpacing;
            // The blink ends at the first marker that is not a path, which is the next level. Once
            // pass 1 has run more than RevealRepeat past that marker, the clock resets and the
            // blink starts again.
            if (element.GetType() != MapElementPath) {
                if (pass == 1 && t > RevealRepeat)
                    revealClock = 0.0f;
                break;
            }
            if (t < 0.0001f)
                break;
        }
    }
}

void GUIStartGameLogicWindow::Update() {
    GUIStartGameLogicWindowBase::Update();
    // The entry modes that play at once answer Play on the first Update and clear the mode so the
    // answer is given once.
    if (entryMode == 6 || entryMode == 7 || entryMode == 8) {
        result = ScreenResultPlay;
        entryMode = 0;
        return;
    }

    // Alpha is sampled before and after the menu update. Clicks count only when the frame was open
    // on both samples, so the frame that finishes opening, or starts closing, ignores them.
    const bool openBefore = color.w > OpenAlpha;
    GUIMenuWindow::Update();
    const bool fullyOpen = openBefore && color.w > OpenAlpha;

    if (frameWindow->IsVisible()) {
        if (backButton->clicked)
            result = ScreenResultMainMenu;
        if (startButton->clicked)
            result = ScreenResultPlay;
        backButton->PrintTextByKey(3, 1, Brassmoth::Vector2(0, 0), color, "BACK");
        const bool nextStage = entryMode == 9 || entryMode == 8;
        startButton->PrintTextByKey(3, 1, Brassmoth::Vector2(0, 0), color,
                                    nextStage ? "START_GAME_CONTINUE" : "START_GAME_START");
        detecter->Update();
    }

    if (!fullyOpen) {
        for (const auto& element : elements)
            element->SetAlpha(color.w);
        return;
    }

    // Only the first marker under the cursor highlights.
    bool earlierHovered = false;
    // Markers come in order, so the first hidden or Locked marker ends the part that can be
    // clicked. A click selects its level and ends the walk for this frame.
    for (const auto& element : elements) {
        if (!element->IsVisible() || element->GetState() == MapMarkerState::Locked)
            break;
        element->UpdateHover(!earlierHovered);
        earlierHovered = earlierHovered || element->IsHovered();
        if (element->IsClicked()) {
            SelectLevel(element->GetStage(), element->GetLevel());
            break;
        }
    }
    // A double click on any visible marker plays, even one that was not clicked this frame.
    for (const auto& element : elements)
        if (element->IsVisible() && element->IsDoubleClicked())
            result = ScreenResultPlay;
    if (revealing != 0)
        Reveal(timers->GetDelta());
}

}  // namespace Quillmoor
