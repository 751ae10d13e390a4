/*
 * Drives the guide figure on screen. A root window holds the figure, whose body animates through
 * its model's AnimationControl and whose face uses a separate control that writes its frame into
 * the figure's shader sheet. The root also holds speech bubbles, each with its own line windows
 * and typing printers. Show, Praise, LevelEnd, Leave and StartUpgrade only set the mode and
 * pending flags (and record requests). Update then carries those out each frame: it waits out
 * delays and the face's current loop, plays the body turns and leaves, starts speech from idle,
 * and types and fades the bubble that Say filled.
 */
#include "game/board/Character.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderUser.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/InLevelLayers.h"
#include "gametools/GUITextPrinter.h"

#include <algorithm>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

const Vector4 White(1.0f, 1.0f, 1.0f, 1.0f);
// White with zero alpha: a new speech starts its bubble and lines invisible, and UpdateBubble
// fades them in.
const Vector4 Clear(1.0f, 1.0f, 1.0f, 0.0f);

// Lines per bubble, and the height of each line window in its bubble, bottom
// to top (GUI y grows upward); every line starts at x 160.
constexpr std::uint32_t LinesOf[Character::BubbleCount] = {1, 2, 3, 4};
constexpr float LineHeights[Character::LineCount] = {32, 36, 63, 38, 63, 88, 35, 53, 71, 89};
constexpr float LineX = 160.0f;

struct Range {
    std::int32_t id;
    std::uint32_t first;
    std::uint32_t last;
};

// UpgradeTurn takes LevelEndTurn's frames with first and last swapped. Idle and MenuIdle are the
// two-frame spans between each appear range and its leave range.
constexpr Range BodyRanges[] = {
    {CharacterBody::Appear, 0, 47},        {CharacterBody::Leave, 49, 96},
    {CharacterBody::Idle, 47, 49},         {CharacterBody::MenuAppear, 97, 144},
    {CharacterBody::MenuLeave, 146, 192},  {CharacterBody::MenuIdle, 144, 146},
    {CharacterBody::LevelEndTurn, 194, 252}, {CharacterBody::UpgradeTurn, 252, 194},
};

constexpr Range FaceRanges[] = {
    {0, 0, 10},    {1, 10, 16},   {2, 16, 27},    {3, 27, 49},    {4, 49, 57},
    {5, 57, 64},   {6, 64, 71},   {7, 71, 79},    {8, 79, 115},   {9, 115, 145},
    {10, 145, 181}, {11, 181, 218}, {12, 218, 255},
};

// A range that is not playing: here, a non-looping range that has run out.
bool Finished(const AnimationControl* animation) {
    return !animation->IsPlaying();
}

// Callers pair two ranges that lead to the same next step, such as the two ends that both go to
// Idle.
bool InRange(const AnimationControl* animation, std::int32_t a, std::int32_t b) {
    return animation->GetCurrentRange() == a || animation->GetCurrentRange() == b;
}

}  // namespace

Character::Character(Engine* engine, LevelManager* levelManager, ProfileManager* profileManager,
                     GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData, GUIBackgroundWindow* background)
    : engine(engine),
      levelManager(levelManager),
      profileManager(profileManager),
      soundPlayer(soundPlayer),
      gameData(gameData),
      background(background) {
    // A null engine or null game data leaves every window null, and the drawing paths below check
    // IsDrawn before touching one.
    if (engine == nullptr || gameData == nullptr)
        return;
    timers = engine->GetTimerManager();
    controls = engine->GetControls();
    gui = engine->GetGUIManager();
    texts = gui->GetTextManager();
    fonts = gui->GetFontManager();

    // A bare, sized-zero holder with no parent yet; PlaceRoot and LevelEnd move it between the
    // level layer and the menu frame.
    rootWindow = gui->CreateWindowFromModel(GUIWindowFlag::Shown, Vector2(0, 0), Vector2(0, 0), nullptr, nullptr);
    figureWindow = gui->CreateWindowFromModel(GUIWindowFlag::Colored, Vector2(0, 0), Vector2(1, 1),
                                              gameData->GetCharacterModel(), rootWindow);
    // The figure's own instance of the face sheet, so its frame is the
    // figure's alone.
    if (gameData->GetCharacterShader() != nullptr)
        figureWindow->SetShader(*gameData->GetCharacterShader());
    // The running index lays the line windows out bubble by bubble, in the same order that
    // FirstLineOf computes.
    std::uint32_t line = 0;
    for (std::uint32_t bubble = 0; bubble < BubbleCount; ++bubble) {
        GUIWindow* window = gui->CreateWindowFromModel(GUIWindowFlag::Colored, Vector2(0, 0), Vector2(1, 1),
                                                       gameData->GetCharacterTextModels()[bubble], rootWindow);
        bubbleWindows[bubble] = window;
        // Each bubble's growth animation runs once. Say rewinds it, and UpdateBubble pauses it
        // once the bubble is wide enough for its text.
        AnimationControl* animation = window->GetModel()->GetAnimationControl();
        animation->SetLoop(false);
        animation->SetSpeed(BubbleSpeed);
        bubbleAnimations[bubble] = animation;
        for (std::uint32_t i = 0; i < LinesOf[bubble]; ++i, ++line) {
            lineWindows[line] = gui->CreateWindowFromModel(GUIWindowFlag::Shown, Vector2(LineX, LineHeights[line]),
                                                           Vector2(0, 0), nullptr, window);
            linePrinters[line] = std::make_unique<GameTools::GUITextPrinter>(
                engine, lineWindows[line], GUIAlign::Left | GUIAlign::CenterY, TypingRate, SpeechFont,
                Vector2(0, 0), White);
        }
    }

    // The figure's right edge over all its frames at full size; Stand uses it to keep the bubbles
    // against the scaled figure.
    figureRight = figureWindow->GetModel()->GetBoxOverFrames().GetMax().x;

    bodyAnimation = figureWindow->GetModel()->GetAnimationControl();
    for (const Range& range : BodyRanges)
        bodyAnimation->AddRange(range.id, range.first, range.last);
    // The face control is bound to no model. UpdateAnimations advances it and copies its frame
    // into the shader sheet.
    materialAnimation = std::make_unique<AnimationControl>(engine->GetMessageManager(), timers, FaceFrames);
    for (const Range& range : FaceRanges)
        materialAnimation->AddRange(range.id, range.first, range.last);
    SetAnimationSpeed(24.0f);
}

Character::~Character() {
    if (!IsDrawn())
        return;
    // The printers are released before the line windows they print into are destroyed.
    for (auto& printer : linePrinters)
        printer.reset();
    // Children first: a window's destruction leaves its children top-level.
    for (GUIWindow* window : lineWindows)
        gui->DestroyWindow(window);
    for (GUIWindow* window : bubbleWindows)
        gui->DestroyWindow(window);
    gui->DestroyWindow(figureWindow);
    gui->DestroyWindow(rootWindow);
}

// A sum of the line counts of the bubbles before this one. Bubble 3, for example, starts at 1 + 2
// + 3 = 6.
std::uint32_t Character::FirstLineOf(std::uint32_t bubble) {
    std::uint32_t first = 0;
    for (std::uint32_t b = 0; b < bubble; ++b)
        first += LinesOf[b];
    return first;
}

GUIWindow* Character::GetLineWindow(std::uint32_t bubble, std::uint32_t line) const {
    return lineWindows[FirstLineOf(bubble) + line];
}

GameTools::GUITextPrinter* Character::GetLinePrinter(std::uint32_t bubble, std::uint32_t line) const {
    return linePrinters[FirstLineOf(bubble) + line].get();
}

bool Character::IsShown() const {
    // This looks only at the figure window; the root may still be hidden by UpdateCover.
    return IsDrawn() && (figureWindow->GetFlags() & GUIWindowFlag::Shown) != 0;
}

bool Character::IsSilent() const {
    // Bubble windows that were never made count as silent.
    for (GUIWindow* bubble : bubbleWindows)
        if (bubble != nullptr && (bubble->GetFlags() & GUIWindowFlag::Shown) != 0)
            return false;
    return true;
}

void Character::SetAnimationSpeed(float framesPerSecond) {
    if (!IsDrawn())
        return;
    bodyAnimation->SetSpeed(framesPerSecond);
    materialAnimation->SetSpeed(framesPerSecond);
}

void Character::PlayBody(std::int32_t range, bool looping) {
    bodyAnimation->SetRange(range);
    bodyAnimation->SetLoop(looping);
    bodyAnimation->Play();
}

void Character::PlayFace(std::int32_t range, bool looping) {
    materialAnimation->SetRange(range);
    materialAnimation->SetLoop(looping);
    materialAnimation->Play();
}

void Character::PlaySound(std::uint32_t id) {
    if (soundPlayer != nullptr)
        soundPlayer->PlaySound(id);
}

void Character::PlaceRoot() {
    const bool menus = mode == MenuMode || mode == UpgradeMode;
    // Menu and upgrade modes fall back to the level layer when there is no background. They still
    // stand at the menu placement and scale.
    if (menus && background != nullptr) {
        rootWindow->SetParent(background->GetMenuFrame());
        rootWindow->SetLayer(InLevelLayers::MenuFigure);
    } else {
        rootWindow->SetParent(gameData->GetChildLayer());
        rootWindow->SetLayer(InLevelLayers::LevelFigure);
    }
    Stand(menus);
}

void Character::Stand(bool inMenus) {
    const float scale = inMenus ? MenuScale : 1.0f;
    rootWindow->position =
        inMenus ? Vector2(MenuPlacementX, MenuPlacementY) : Vector2(LevelPlacementX, LevelPlacementY);
    figureWindow->size = Vector2(scale, scale);
    // The bubbles are drawn to start at the full-size figure's right side.
    for (GUIWindow* bubble : bubbleWindows)
        bubble->position = Vector2((scale - 1.0f) * figureRight, 0.0f);
}

void Character::Show(std::int32_t newMode) {
    mode = newMode;
    speechPending = 0;
    leaving = 0;
    levelEndPending = 0;
    upgradeSoundPending = 0;
    // A praise of the level before (the failing step praises after the
    // leave) would open the new one before any move.
    praisePending = 0;
    if (!IsDrawn())
        return;
    PlaceRoot();
    figureWindow->AddFlags(GUIWindowFlag::Shown);
    // Only MenuMode uses the menu appear. Level and upgrade modes use Appear, which ends in the
    // level Idle.
    PlayBody(mode == MenuMode ? CharacterBody::MenuAppear : CharacterBody::Appear, false);
    PlayFace(1, true);
    SetAnimationSpeed(18.0f);
}

void Character::StartUpgrade() {
    // A praise still waiting from the level would follow the upgrade's cheer.
    praisePending = 0;
    // The upgrade turn waits for TurnDelay and the face's loop. The sound flag makes the next idle
    // step cheer with a sound instead of just talking.
    upgradePending = 1;
    upgradeTimer = 0.0f;
    upgradeSoundPending = 1;
    mode = UpgradeMode;
    // The level's end left the figure at the level placement; the upgrade
    // view shows it where the menus do.
    if (IsDrawn())
        Stand(true);
}

void Character::Praise(std::int32_t level) {
    if (!praiseEnabled)
        return;
    // Carried out only once the body idles with the talking face; see the praise step in
    // UpdateAnimations.
    praisePending = 1;
    praiseLevel = level;
    requests.push_back({CharacterPraise, level});
}

void Character::LevelEnd() {
    requests.push_back({CharacterLevelEnd, 0});
    // LevelEnd switches to MenuMode, so after the turn the figure ends in MenuIdle and does not
    // start the level-begin speech.
    levelEndPending = 1;
    levelEndTimer = 0.0f;
    mode = MenuMode;
    Say("CHARACTER_LEVEL_END", 1.2f);
    // The figure keeps its level placement: where the menus have it, the
    // HUD panel would cover it.
    if (IsDrawn() && background != nullptr) {
        rootWindow->SetParent(background->GetMenuFrame());
        rootWindow->SetLayer(InLevelLayers::MenuFigure);
    }
}

void Character::Leave() {
    requests.push_back({CharacterLeave, 0});
    praisePending = 0;
    leaving = 1;
    // In the menu modes the timer starts far past TurnDelay, so the leave waits only for the face.
    // In the level it waits TurnDelay first.
    leavingTimer = (mode == MenuMode || mode == UpgradeMode) ? 100000.0f : 0.0f;
    // From the level's end the figure leaves while the level map opens: at
    // the level placement it would stand over the map's Back, and a speech
    // still shown would hang over it where the figure has gone.
    if (IsDrawn() && (mode == MenuMode || mode == UpgradeMode)) {
        Stand(true);
        HideSpeech();
    }
}

void Character::StopSpeaking() {
    praisePending = 0;
    leaving = 0;
    if (!IsDrawn())
        return;
    // Hides the figure at once, with no leave animation. A pending turn stays pending.
    figureWindow->RemoveFlags(GUIWindowFlag::Shown);
    HideSpeech();
}

void Character::Say(const std::string& key, float seconds) {
    speechKey = key;
    // The timers restart even when nothing is drawn, so an undrawn figure keeps consistent speech
    // timing.
    appearTime = 0.0f;
    speechTime = 0.0f;
    speechDuration = seconds;
    if (!IsDrawn())
        return;

    // A missing count reads "UNKNOWN", which is 0.
    const std::int32_t count = TextToIntW(texts->GetText(key + "_SIZE"), 10);
    // The line count picks the bubble: one line uses bubble 0 and BubbleCount lines use the last
    // bubble. A missing or zero count still gives one line.
    const std::uint32_t lines = static_cast<std::uint32_t>(std::clamp(count, 1, static_cast<std::int32_t>(BubbleCount)));
    for (std::uint32_t slot = 0; slot < BubbleCount; ++slot)
        lineTexts[slot].clear();
    for (std::uint32_t j = 0; j < lines; ++j)
        lineTexts[lines - 1 - j] = texts->GetText(key + "_" + std::to_string(j));

    const std::uint32_t bubble = lines - 1;
    GUIWindow* window = bubbleWindows[bubble];
    window->AddFlags(GUIWindowFlag::Shown);
    window->SetColor(Clear);
    for (std::uint32_t i = 0; i < lines; ++i) {
        GameTools::GUITextPrinter* printer = GetLinePrinter(bubble, i);
        printer->Clear();
        printer->SetColor(Clear);
    }
    // The top line starts at once; its slot stays filled for the whole speech.
    GetLinePrinter(bubble, lines - 1)->SetText(lineTexts[lines - 1]);

    // The bubble grows again from its first frame.
    AnimationControl* animation = bubbleAnimations[bubble];
    animation->SetTime(0.0f);
    animation->Pause();
    // The model is updated while paused at time 0, so the rewound first frame is shown before the
    // animation plays again.
    window->GetModel()->Update(false);
    animation->Play();

    // Only one bubble shows at a time. Hiding clears the other bubbles' printers but leaves
    // lineTexts, which this speech has just filled.
    for (std::uint32_t other = 0; other < BubbleCount; ++other)
        if (other != bubble)
            HideBubble(other);
}

void Character::HideSpeech() {
    for (std::uint32_t bubble = 0; bubble < BubbleCount; ++bubble)
        HideBubble(bubble);
    for (std::u16string& text : lineTexts)
        text.clear();
}

void Character::HideBubble(std::uint32_t bubble) {
    bubbleWindows[bubble]->RemoveFlags(GUIWindowFlag::Shown);
    for (std::uint32_t i = 0; i < LinesOf[bubble]; ++i)
        GetLinePrinter(bubble, i)->Clear();
}

std::uint32_t Character::UpgradeNumber() const {
    const GameFramework::ProfileBase* profile =
        profileManager != nullptr ? profileManager->GetCurrentProfile() : nullptr;
    if (profile == nullptr)
        return 0;
    // On the last level of a stage this gives the current stage, otherwise the one before. For
    // example, stage 3 mid-stage gives upgrade 2. No profile gives 0.
    if (levelManager != nullptr && levelManager->IsLastLevel(profile->currentStage, profile->currentLevel))
        return profile->currentStage;
    return profile->currentStage - 1;
}

void Character::UpdateCover() {
    if (!IsDrawn())
        return;
    // The root is hidden only while a level screen is open and the root hangs in the level layer;
    // under the menu frame it stays shown.
    const bool screenShown = levelScreenOpen && rootWindow->GetParent() == gameData->GetChildLayer();
    // Flags change only on a transition, so the root's shown flag is not touched on other frames.
    if (screenShown == covered)
        return;
    covered = screenShown;
    if (covered)
        rootWindow->RemoveFlags(GUIWindowFlag::Shown);
    else
        rootWindow->AddFlags(GUIWindowFlag::Shown);
}

void Character::SetLevelScreenOpen(bool open) {
    levelScreenOpen = open;
    UpdateCover();
}

void Character::Update() {
    // The root may have moved between the menu frame and the level.
    UpdateCover();
    // The cover is updated first, so even a hidden figure gets it right. Everything else runs only
    // while the figure is shown.
    if (!IsShown())
        return;
    const float dt = timers->GetDelta();

    if (speechPending) {
        speechPendingTimer += dt;
        // Level mode greets, and upgrade mode speaks its upgrade text for 4 seconds. Menu mode
        // never sets the flag, so it says nothing here.
        if (speechPendingTimer > SpeechDelay) {
            speechPending = 0;
            if (mode == LevelMode)
                Say("CHARACTER_LEVEL_BEGIN", 1.2f);
            else if (mode == UpgradeMode)
                Say("CHARACTER_UPGRADE_" + std::to_string(UpgradeNumber()), 4.0f);
        }
    }
    UpdateAnimations(dt);
    UpdateBubble(dt);
    // The printers advance after UpdateBubble has handed out this frame's lines.
    for (auto& printer : linePrinters)
        printer->Update();
}

void Character::UpdateAnimations(float dt) {
    AnimationControl* body = bodyAnimation;
    AnimationControl* face = materialAnimation.get();

    // The turns wait for the face's current loop to end.
    const auto turn = [&](std::uint8_t& pending, float& timer, std::int32_t range) {
        if (!pending)
            return;
        timer += dt;
        if (timer <= TurnDelay)
            return;
        face->SetLoop(false);
        if (!Finished(face))
            return;
        pending = 0;
        PlayBody(range, false);
        PlayFace(0, false);
        SetAnimationSpeed(18.0f);
    };
    turn(levelEndPending, levelEndTimer, CharacterBody::LevelEndTurn);
    turn(upgradePending, upgradeTimer, CharacterBody::UpgradeTurn);
    // In MenuMode the face first plays one Cheer, and MenuLeave starts when that cheer ends. Level
    // and upgrade modes go straight to Leave. This check comes before the cheer-to-talk step
    // below, so a cheer that ends during a leave leads into MenuLeave rather than back to talking.
    if (leaving) {
        leavingTimer += dt;
        if (leavingTimer > TurnDelay) {
            face->SetLoop(false);
            if (Finished(face)) {
                if (mode == MenuMode) {
                    if (face->GetCurrentRange() == CharacterFace::Cheer) {
                        leaving = 0;
                        PlayBody(CharacterBody::MenuLeave, false);
                        PlayFace(0, false);
                        SetAnimationSpeed(18.0f);
                    } else {
                        PlayFace(CharacterFace::Cheer, false);
                    }
                } else {
                    leaving = 0;
                    PlayBody(CharacterBody::Leave, false);
                    PlayFace(0, false);
                    SetAnimationSpeed(18.0f);
                }
            }
        }
    }

    // Appear and UpgradeTurn end in the level Idle, and MenuAppear and LevelEndTurn end in
    // MenuIdle. Either way face 2 then plays once.
    if (Finished(body) && InRange(body, CharacterBody::Appear, CharacterBody::UpgradeTurn)) {
        PlayBody(CharacterBody::Idle, true);
        PlayFace(2, false);
        SetAnimationSpeed(24.0f);
    }
    if (Finished(body) && InRange(body, CharacterBody::MenuAppear, CharacterBody::LevelEndTurn)) {
        PlayBody(CharacterBody::MenuIdle, true);
        PlayFace(2, false);
        SetAnimationSpeed(24.0f);
    }
    // For example, in the level: Appear ends, Idle loops and face 2 plays. When face 2 ends, Talk
    // loops and the begin speech follows after SpeechDelay.
    if (InRange(body, CharacterBody::MenuIdle, CharacterBody::Idle) && face->GetCurrentRange() == 2 &&
        Finished(face)) {
        if (mode == MenuMode) {
            PlayFace(4, false);
            // In the menus, face 4 is followed by face 5 after MouthPause, and then Talk loops.
            mouthTimer = 0.0f;
        } else {
            if (upgradeSoundPending) {
                upgradeSoundPending = 0;
                PlaySound(FirstPraiseSound + UpgradeNumber() % PraiseSoundCount);
                PlayFace(CharacterFace::Cheer, true);
            } else {
                PlayFace(CharacterFace::Talk, true);
            }
            speechPending = 1;
            speechPendingTimer = 0.0f;
        }
    }
    if (InRange(body, CharacterBody::Leave, CharacterBody::MenuLeave)) {
        if (face->GetCurrentRange() == 0 && Finished(face))
            PlayFace(1, true);
        // The leave has ended: the figure and its speech go. From then on IsShown is false and
        // Update stops early.
        if (Finished(body)) {
            figureWindow->RemoveFlags(GUIWindowFlag::Shown);
            HideSpeech();
        }
    }
    if (InRange(body, CharacterBody::LevelEndTurn, CharacterBody::UpgradeTurn) && face->GetCurrentRange() == 0 &&
        Finished(face))
        PlayFace(1, true);
    if (face->GetCurrentRange() == 4 && Finished(face)) {
        // The pause builds up only while face 4 has stopped, from zero set when it started.
        mouthTimer += dt;
        if (mouthTimer > MouthPause)
            PlayFace(5, false);
    }
    if (face->GetCurrentRange() == 5 && Finished(face))
        PlayFace(CharacterFace::Talk, true);

    // Praise waits for the level Idle with Talk showing. While Talk still loops, its loop is
    // stopped and its speed doubled.
    if (body->GetCurrentRange() == CharacterBody::Idle && praisePending &&
        face->GetCurrentRange() == CharacterFace::Talk) {
        if (Finished(face)) {
            const float speed = face->GetSpeed();
            // A level of 0 or less gives Praise0, 1 gives Praise1 and 2 or more gives Cheer. At a
            // base speed of 24 the shortened talk runs at 48, so the praise plays at 24 again.
            PlayFace(praiseLevel <= 0   ? CharacterFace::Praise0
                     : praiseLevel == 1 ? CharacterFace::Praise1
                                        : CharacterFace::Cheer,
                     false);
            face->SetSpeed(speed * 0.5f);
            Say("CHARACTER_PRAISE_" + std::to_string(praiseLevel), 1.2f);
            // The sounds cycle through PraiseSoundCount in turn, one step per praise.
            PlaySound(FirstPraiseSound + praiseCounter % PraiseSoundCount);
            ++praiseCounter;
            praisePending = 0;
        } else if (face->GetLoop()) {
            // The talking loop ends sooner so that the praise comes quickly.
            face->SetLoop(false);
            face->SetSpeed(face->GetSpeed() * 2.0f);
        }
    }
    if ((face->GetCurrentRange() == CharacterFace::Praise0 || face->GetCurrentRange() == CharacterFace::Praise1 ||
         face->GetCurrentRange() == CharacterFace::Cheer) &&
        Finished(face))
        PlayFace(CharacterFace::Talk, true);

    // The face advances only after this frame's PlayFace calls, and its new frame goes straight
    // into the figure's sheet.
    face->Update();
    if (ShaderUser* sheet = figureWindow->GetShaderUser())
        SetTextureFrame(*sheet, face->GetFrame());
}

void Character::UpdateBubble(float dt) {
    std::int32_t highest = -1;
    // The top line's slot stays filled for the whole speech, so the highest filled slot names the
    // bubble in use.
    for (std::int32_t slot = BubbleCount - 1; slot >= 0; --slot) {
        if (!lineTexts[slot].empty()) {
            highest = slot;
            break;
        }
    }
    if (highest < 0)
        return;
    const std::uint32_t bubble = static_cast<std::uint32_t>(highest);
    const std::uint32_t lines = bubble + 1;
    GUIWindow* window = bubbleWindows[bubble];

    bool typing = false;
    for (std::uint32_t i = 0; i < lines; ++i)
        if (!GetLinePrinter(bubble, i)->IsFinished() || (i + 1 < lines && !lineTexts[i].empty()))
            typing = true;

    float alpha = 1.0f;
    if (typing) {
        // Lines are typed one after another, top to bottom: the line below
        // starts once this line has been given its text and typed it (a
        // printer still waiting for its line is finished too, with nothing).
        // The top line's slot stays filled; a lower line's empties as it
        // starts.
        for (std::uint32_t i = lines - 1; i > 0; --i) {
            const bool started = i == lines - 1 || lineTexts[i].empty();
            if (started && GetLinePrinter(bubble, i)->IsFinished() && !lineTexts[i - 1].empty()) {
                GetLinePrinter(bubble, i - 1)->SetText(lineTexts[i - 1]);
                lineTexts[i - 1].clear();
            }
        }
        appearTime += dt;
        // Fades in at 2 per second, so the bubble is fully opaque after 0.5 seconds of typing.
        alpha = std::clamp(2.0f * appearTime, 0.0f, 1.0f);
    } else {
        speechTime += dt;
        if (mode == UpgradeMode && controls->IsAnyKeyPressed() && !controls->IsKeyDown("PRINTSCRN"))
            speechTime = 100000.0f;
        // Stays at 1 until the speech duration has passed since typing ended, then falls to 0 over
        // 0.5 seconds. With 1.2 seconds, a speech time of 1.45 gives 0.5. In upgrade mode, any key
        // except PRINTSCRN jumps straight to 0.
        alpha = std::clamp(1.0f - 2.0f * (speechTime - speechDuration), 0.0f, 1.0f);
        if (alpha < 0.0001f) {
            HideBubble(bubble);
            // With every slot empty, later calls return at once until the next Say.
            for (std::u16string& text : lineTexts)
                text.clear();
            if (mode == UpgradeMode)
                Leave();
        }
    }

    const Vector4 colour(1.0f, 1.0f, 1.0f, alpha);
    window->SetColor(colour);
    for (std::uint32_t i = 0; i < lines; ++i)
        GetLinePrinter(bubble, i)->SetColor(colour);

    // Measures only the slots still holding text: the top line throughout, and lower lines until
    // they start. The growth stops once the bubble is wider than that plus BubbleMargin.
    float widest = 0.0f;
    if (const GUIFont* font = fonts->GetFont(SpeechFont))
        for (const std::u16string& text : lineTexts)
            if (!text.empty())
                widest = std::max(widest, font->GetTextSize(text, 0.0f, -1.0f).x);
    if (2.0f * window->GetModel()->GetBox().GetHalfExtent().x > widest + BubbleMargin)
        bubbleAnimations[bubble]->Pause();
}

}  // namespace Quillmoor
