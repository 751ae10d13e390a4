// Sections: construction and destruction; the operations of the game and the
// menu window manager; the per-frame update (corner logo, scene alpha and
// message, states, scenery); helpers.

#include "game/screens/GUIBackgroundWindow.h"

#include "game/screens/GUIBackgroundWindow.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderUser.h"
#include "framework/GameSoundPlayer.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/ReadRequiredWord.h"
#include "game/CountedEntries.h"
#include "game/GameData.h"
#include "game/screens/InLevelLayers.h"
#include "gametools/GUITextPrinter.h"
#include "platform/ShellOpen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillmoor {

using Brassmoth::GUIWindow;
using Brassmoth::Vector2;
using Brassmoth::Vector4;
namespace WindowFlag = Brassmoth::GUIWindowFlag;

namespace {

// Threshold below which an alpha counts as fully faded: used for the scene alpha, a stage model's
// fade-out and the message's visibility, and as the tolerance for "reached 1" in IsTransitionDone.
constexpr float SceneGoneAlpha = 0.0001f;
// How many emission keys StartSparkle copies from the sparkle template, each scaled by the covered
// area.
constexpr std::uint32_t ParticleEmissionKeys = 6;

// Each counted entry has three words: the model name, looked up in ThematicFolder with ".mlf"
// added, and a number that must be nonzero for the model to be made.
const std::string BackgroundList = "data\\ui\\menus\\background\\background.ini";
const std::string ThematicFolder = "ui\\menus\\background\\models\\";
const std::string OpeningFolder = "ui\\menus\\models\\background\\";
const std::string WebShortcutName = "website.url";

// The corner logo: a 128 x 128 quad, hit in its 209 x 86 lower part.
const Vector2 CornerLogoPosition(577.0f, 20.0f);
const Vector2 CornerLogoSize(128.0f, 128.0f);
// The hit rectangle sits at offset zero from the window's position (set in CreateFrameWindows), so
// it is wider than the drawn quad.
const Vector2 CornerLogoHitSize(209.0f, 86.0f);

// These helpers accept null windows: a null window reads as hidden, and Show and Hide do nothing,
// so an absent partner logo needs no check at the call.
bool IsShown(const GUIWindow* window) { return window != nullptr && (window->GetFlags() & WindowFlag::Shown) != 0; }

void Show(GUIWindow* window) {
    if (window != nullptr) window->AddFlags(WindowFlag::Shown);
}

void Hide(GUIWindow* window) {
    if (window != nullptr) window->RemoveFlags(WindowFlag::Shown);
}

// Null for a null window or one without a model; callers treat that as "no animation".
Brassmoth::AnimationControl* AnimationOf(const GUIWindow* window) {
    return window != nullptr && window->GetModel() != nullptr ? window->GetModel()->GetAnimationControl() : nullptr;
}

// Blend 4 / 5 (source alpha, inverse source alpha) on the model's own material.
void MakeAlphaBlended(GUIWindow* window) {
    // Works on a copy of the window's current shader description, so only the added flag and the
    // two blend slots change; a window without a shader user is left as it is.
    if (window == nullptr || window->GetShaderUser() == nullptr) return;
    Brassmoth::ShaderDescriptor material(*window->GetShaderUser());
    material.AddFlags(1);
    material.SetBlend(0, 4);
    material.SetBlend(1, 5);
    window->SetShader(material);
}

}  // namespace

// --- Construction and destruction ----------------------------------------

GUIBackgroundWindow::GUIBackgroundWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                         GameFramework::LevelManagerBase* levelManager,
                                         GameFramework::ProfileManagerBase* profileManager,
                                         const std::string& language)
    : engine(engine),
      files(engine->GetFileManager()),
      timers(engine->GetTimerManager()),
      gui(engine->GetGUIManager()),
      texts(gui->GetTextManager()),
      controls(engine->GetControls()),
      models(engine->GetModelManager()),
      particles(engine->GetParticleSystemManager()),
      soundPlayer(soundPlayer),
      levelManager(levelManager),
      profileManager(profileManager),
      programDirectory(Brassmoth::GetExeDirectory()) {
    // Three levels: root (drawn at the back) holds the scenery, the scene window holds the opening
    // windows and the plaque, the menu frame holds the menu windows. BuildScenery later lifts the
    // scene window above every scenery layer.
    rootWindow = gui->CreateWindowFromModel(WindowFlag::Shown | WindowFlag::DepthBack, Vector2(), Vector2(), nullptr,
                                            nullptr);
    sceneWindow = gui->CreateWindowFromModel(WindowFlag::Shown, Vector2(), Vector2(), nullptr, rootWindow);
    menuFrame = gui->CreateWindowFromModel(WindowFlag::Shown, Vector2(), Vector2(), nullptr, sceneWindow);
    menuFrame->SetLayer(InLevelLayers::MenuFrame);
    // The background is made at start-up, before the game's resource set
    // reads the same list: a damaged or missing file ends the game here, in
    // the fatal error that names it, as the resource set would.
    try {
        ReadThematicModels();
        CreateFrameWindows(language);
    } catch (const Brassmoth::FileError& error) {
        // Undoes whatever windows were made before the throw, then reports the file's message
        // through the fatal-error path.
        DestroyWindows();
        engine->GetMessageManager()->Fatal(error.GetMessage());
    } catch (...) {
        DestroyWindows();
        // Any other exception gets the same cleanup before it is rethrown, because no destructor
        // runs for a constructor that throws.
        throw;
    }
    // The stage scenery shown later depends on reachedStage, so it is read from the current
    // profile before the first frame.
    UpdateReachedStage();
}

GUIBackgroundWindow::~GUIBackgroundWindow() {
    DestroyWindows();
    // The sparkle is a particle-system instance, not a window, so it is released through the
    // particle manager after the windows.
    if (sparkle != nullptr) particles->DestroyParticleSystem(sparkle);
}

void GUIBackgroundWindow::DestroyWindows() {
    // Children are listed before their parents and the three parents last, root at the very end.
    std::vector<GUIWindow*> windows{textArea, textBoard, textAppear, mountText, mountTitle, cornerLogoHover, cornerLogo,
                                    partnerLogos[1], partnerLogos[0], logoWindow, frameWindow};
    windows.insert(windows.end(), titlePieces.begin(), titlePieces.end());
    for (const std::vector<SceneryWindow>* list : {&thematicModels, &stageModels, &plainModels})
        for (const SceneryWindow& scenery : *list) windows.push_back(scenery.window);
    windows.insert(windows.end(), {menuFrame, sceneWindow, rootWindow});
    for (GUIWindow* window : windows) gui->DestroyWindow(window);
    // Lists emptied and pointers nulled so nothing refers to destroyed windows afterwards.
    thematicModels.clear();
    stageModels.clear();
    plainModels.clear();
    titlePieces.clear();
    textArea = textBoard = textAppear = mountText = mountTitle = cornerLogoHover = cornerLogo = nullptr;
    partnerLogos[0] = partnerLogos[1] = logoWindow = frameWindow = nullptr;
    menuFrame = sceneWindow = rootWindow = nullptr;
}

void GUIBackgroundWindow::ReadThematicModels() {
    // The same reader and checks as the game resource set, so the two
    // readings of the list cannot disagree.
    std::unique_ptr<Brassmoth::FileTextual> list(
        files->OpenTextual(BackgroundList, Brassmoth::FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi));
    // Layer i + 1 keeps the file's order even over skipped entries: flags 1, 0, 1 give the two
    // models layers 1 and 3.
    const std::vector<std::vector<std::string>> entries = ReadCountedEntries(*list, BackgroundList, 3);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (GameFramework::RequiredIntOf(entries[i][1], BackgroundList) == 0) continue;
        SceneryWindow scenery;
        scenery.window =
            CreateModelWindow(ThematicFolder + entries[i][0] + ".mlf", static_cast<std::uint32_t>(i + 1), rootWindow);
        MakeAlphaBlended(scenery.window);
        thematicModels.push_back(scenery);
        // Windows from CreateModelWindow are not Shown, so the thematic models stay invisible
        // until ShowReachedScenery or the reveal shows them.
        SetAlpha(thematicModels.back(), 0.0f);
    }
    // Reached both by an empty list and by a list whose every entry has flag 0; the constructor
    // turns this FileError into the fatal error.
    if (thematicModels.empty())
        throw Brassmoth::FileError("Background have no thematic models (\"" + BackgroundList + "\")");
}

void GUIBackgroundWindow::CreateFrameWindows(const std::string& language) {
    // Like every window made here through CreateModelWindow, created hidden; the state machine
    // shows and plays them.
    frameWindow = CreateModelWindow(OpeningFolder + "frame.mlf", InLevelLayers::OpeningFrame, sceneWindow);
    logoWindow = CreateModelWindow(OpeningFolder + "logo_harrowlight.mlf", InLevelLayers::OpeningLogo, sceneWindow);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::string textures = "data\\ui\\menus\\textures\\publisher_" + std::to_string(i) + "_logo_small";
        // A partner logo needs both its colour and alpha textures; otherwise its slot stays null
        // and every later use skips it.
        if (files->Exists(textures + ".jpg") && files->Exists(textures + "_alpha.jpg"))
            partnerLogos[i] = CreateModelWindow(OpeningFolder + "logo_additional_" + std::to_string(i) + ".mlf",
                                                InLevelLayers::PartnerLogo, sceneWindow);
    }

    const Brassmoth::ShaderDescriptor logo = Brassmoth::MakeSingleTextureShader("logo_0.jpg", "logo_0_alpha.jpg", true);
    const Brassmoth::ShaderDescriptor hover = Brassmoth::MakeSingleTextureShader("logo_1.jpg", "logo_1_alpha.jpg", true);
    // One loop makes both corner windows with the same position, size and hit rectangle; only the
    // shader differs. Neither is flagged Shown here: state 0 shows the plain logo, the pointer
    // shows the hover one.
    for (GUIWindow** corner : {&cornerLogo, &cornerLogoHover}) {
        *corner = gui->CreateWindow(WindowFlag::Colored, CornerLogoPosition, CornerLogoSize,
                                    corner == &cornerLogo ? &logo : &hover, sceneWindow, Vector2(1.0f, 1.0f));
        (*corner)->SetLayer(InLevelLayers::OpeningLogo);
        (*corner)->hasHitRect = true;
        (*corner)->hitRectOffset = Vector2();
        (*corner)->hitRectSize = CornerLogoHitSize;
    }

    mountTitle = CreateModelWindow(OpeningFolder + "mount_title.mlf", InLevelLayers::PlaqueMountTitle, sceneWindow);
    mountText = CreateModelWindow(OpeningFolder + "mount_text.mlf", InLevelLayers::PlaqueMountText, sceneWindow);
    textAppear = CreateModelWindow(OpeningFolder + "text_appear.mlf", InLevelLayers::ZoomBoard, sceneWindow);
    textBoard = CreateModelWindow(OpeningFolder + "text.mlf", InLevelLayers::ZoomBoard, sceneWindow);

    // The title list is its piece count: a word that is no number is the
    // file's format error, as in the other counted lists.
    const std::string titleList = "data\\" + OpeningFolder + "title_" + language + ".ini";
    std::unique_ptr<Brassmoth::FileTextual> titles(
        files->OpenTextual(titleList, Brassmoth::FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi));
    // Clamped to 0..MaximumCountedEntries: a negative count makes no pieces; a count of 3 loads
    // title_<language>_0 to title_<language>_2.
    const std::int32_t pieceCount =
        std::clamp(GameFramework::ReadRequiredInt(*titles, titleList), 0, MaximumCountedEntries);
    for (std::int32_t i = 0; i < pieceCount; ++i)
        titlePieces.push_back(CreateModelWindow(OpeningFolder + "title_" + language + "_" + std::to_string(i) + ".mlf",
                                                InLevelLayers::PlaqueTitlePieces, sceneWindow));

    // The message's rectangle is the text-area model's; the model is only measured.
    Brassmoth::Model* area = models->LoadModel(OpeningFolder + "text_area.mlf", nullptr, 0);
    const Brassmoth::BoundingBox& box = area->GetBox();
    const Vector2 corner = box.GetScreenMin();
    // A box from (100, 400) to (540, 470) gives a window at (100, 400) of size (440, 70).
    const Vector2 size(box.GetScreenMax().x - corner.x, box.GetScreenMax().y - corner.y);
    delete area;
    textArea = gui->CreateWindowFromModel(WindowFlag::Shown, corner, size, nullptr, sceneWindow);
    textArea->SetLayer(InLevelLayers::PlaqueMessage);
    // The printer types into textArea, centred both ways, at MessageRate characters per second in
    // white; UpdateSceneAlpha later sets its alpha each frame.
    messagePrinter = std::make_unique<GameTools::GUITextPrinter>(
        engine, textArea, Brassmoth::GUIAlign::CenterX | Brassmoth::GUIAlign::CenterY, MessageRate, MessageFont,
        Vector2(), Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

GUIWindow* GUIBackgroundWindow::CreateModelWindow(const std::string& modelFileName, std::uint32_t layer,
                                                  GUIWindow* parent) {
    // Scenery, frame and plaque windows all use the unit size; the layer is set right after
    // creation.
    GUIWindow* window = gui->CreateModelWindow(WindowFlag::Colored, Vector2(), Vector2(1.0f, 1.0f), modelFileName, parent);
    window->SetLayer(layer);
    return window;
}

// --- Operations ----------------------------------------------------------

void GUIBackgroundWindow::Start() { started = 1; }

void GUIBackgroundWindow::SetResources(GameData* resourceSet) {
    resources = resourceSet;
    // Read only by state 3 and IsWaitingForResources; state 3 builds the scenery on its next
    // update.
    resourcesReady = 1;
}

bool GUIBackgroundWindow::IsWaitingForResources() const {
    // True only after state 3 has run one update (which sets resourcesWaiting) and before
    // SetResources.
    return state == 3 && resourcesWaiting != 0 && resourcesReady == 0;
}

bool GUIBackgroundWindow::IsReadyToTurn() const { return state == 4; }

// Consumed by state 4, which then moves to 5; the flag is never cleared.
void GUIBackgroundWindow::RequestTurn() { turnRequested = 1; }

// Sets one request and clears the other, so the last call wins. State 6 acts on zoom-in, state 8
// on zoom-out; FadeOut clears both.
void GUIBackgroundWindow::SetZoom(bool in) {
    zoomInRequested = in ? 1 : 0;
    zoomOutRequested = in ? 0 : 1;
}

bool GUIBackgroundWindow::IsZoomedIn() const { return zoomedIn != 0; }

bool GUIBackgroundWindow::IsAppearDone() const { return appearDone != 0; }

void GUIBackgroundWindow::ClearAppearDone() { appearDone = 0; }

bool GUIBackgroundWindow::CanAppear() const { return zoomedIn == 0 && !IsShown(textBoard); }

bool GUIBackgroundWindow::IsTransitionDone() const {
    // Scene mode is done once the alpha is within 0.0001 of 1, menu mode once it is below 0.0001;
    // during a fade-out (scene not visible, menus not shown) neither holds.
    if (sceneVisible != 0 && menusShown == 0 && std::fabs(sceneAlpha - 1.0f) <= SceneGoneAlpha)
        return true;
    return menusShown != 0 && sceneAlpha < SceneGoneAlpha;
}

void GUIBackgroundWindow::ShowMessage(const std::u16string& text) {
    // Only a different text resets the seen flag, so asking again for the message already on
    // screen keeps it counted as seen; the printer still gets SetText each time.
    if (text != messageAsked) {
        messageAsked = text;
        messageSeen = false;
    }
    messagePrinter->SetText(text);
}

void GUIBackgroundWindow::ShowMessageByKey(const std::string& key) { ShowMessage(texts->GetText(key)); }

void GUIBackgroundWindow::ClearMessage() {
    messagePrinter->Clear();
    messageAsked.clear();
    messageSeen = false;
}

bool GUIBackgroundWindow::IsMessageDone() const { return messagePrinter->IsFinished(); }

bool GUIBackgroundWindow::IsMessageVisible() const { return messageSeen; }

void GUIBackgroundWindow::ShowTitle(const std::u16string& title) { ShowMessage(title); }

void GUIBackgroundWindow::RaisePlaque(bool raised) {
    // A repeated call with the same value changes nothing, so callers may call it every frame.
    if (raised == plaqueRaised) return;
    plaqueRaised = raised;
    // The level's screens hang under the HUD layer, in front of everything
    // under the scene window: only there does the plaque come before them.
    // The zoom board stays where it is: it lies behind the screen it opens.
    GUIWindow* parent = raised && resources != nullptr ? resources->GetChildLayer() : sceneWindow;
    const std::uint32_t offset = raised ? InLevelLayers::RaisedPlaque : 0;
    std::vector<std::pair<GUIWindow*, std::uint32_t>> plaque = {{mountText, InLevelLayers::PlaqueMountText},
                                                                {textAppear, InLevelLayers::ZoomBoard},
                                                                {textArea, InLevelLayers::PlaqueMessage},
                                                                {mountTitle, InLevelLayers::PlaqueMountTitle}};
    for (GUIWindow* piece : titlePieces)
        plaque.emplace_back(piece, InLevelLayers::PlaqueTitlePieces);
    // Windows are reparented only when their parent differs, but their layer is always rewritten,
    // e.g. PlaqueMessage + RaisedPlaque when raised.
    for (const auto& [window, layer] : plaque) {
        if (window == nullptr) continue;
        if (window->GetParent() != parent) window->SetParent(parent);
        window->SetLayer(layer + offset);
    }
}

void GUIBackgroundWindow::ShowReachedScenery() {
    // Shows only; the alpha is left to UpdateScenery, so these windows come up from whatever alpha
    // they hold.
    for (SceneryWindow& scenery : thematicModels) Show(scenery.window);
    for (SceneryWindow& scenery : stageModels)
        if (scenery.stage <= reachedStage) Show(scenery.window);
}

void GUIBackgroundWindow::ShowMenus() {
    // With the alpha at 1 and menus shown, UpdateSceneAlpha drives it to 0 at 2 per second, and
    // UpdateScenery raises the menu scenery to 1 - sceneAlpha as it falls.
    sceneVisible = 1;
    sceneAlpha = 1.0f;
    ShowReachedScenery();
    menusShown = 1;
    newStagePending = 0;
}

void GUIBackgroundWindow::ShowScene() {
    sceneVisible = 1;
    // Scene mode starts from alpha 0 and climbs to 1 over half a second; the plain models and the
    // board are shown first.
    sceneAlpha = 0.0f;
    for (SceneryWindow& scenery : plainModels) Show(scenery.window);
    ShowReachedScenery();
    Show(textBoard);
    menusShown = 0;
    newStagePending = 0;
}

void GUIBackgroundWindow::FadeOut() {
    // A fade-out: UpdateScenery fades everything with the alpha from 1 to 0, then hides it and
    // restores visibility. The state jumps to 6 to wait for a zoom-in, and every request and
    // result is cleared.
    sceneVisible = 0;
    sceneAlpha = 1.0f;
    state = 6;
    zoomInRequested = 0;
    zoomOutRequested = 0;
    zoomedIn = 0;
    appearDone = 0;
    newStagePending = 0;
}

void GUIBackgroundWindow::AnnounceNewStage() {
    // While set, menu mode holds back the stage models whose stage equals reachedStage and later
    // fades them in with the sparkle; only ShowMenus, ShowScene and FadeOut clear it.
    newStagePending = 1;
    newStageTimer = 0.0f;
    sparklePending = 1;
}

void GUIBackgroundWindow::UpdateReachedStage() {
    const GameFramework::ProfileBase* profile =
        profileManager != nullptr ? profileManager->GetCurrentProfile() : nullptr;
    if (profile == nullptr) {
        reachedStage = 0;
        return;
    }
    // The profile's stage, plus one when its current level is the stage's last and the game is
    // completed: stage 4 on its last level, completed, gives 5. No profile gives 0.
    reachedStage = profile->currentStage;
    if (levelManager != nullptr && levelManager->IsLastLevel(profile->currentStage, profile->currentLevel) &&
        profile->gameCompleted != 0)
        ++reachedStage;
}

// --- The frame -----------------------------------------------------------

void GUIBackgroundWindow::Update() {
    // Shell openers are reaped every frame, even before Start.
    if (Platform::CountRunningOpeners() > 0) Platform::ReapOpeners();
    if (started == 0) return;
    const float dt = timers->GetDelta();
    // The scene alpha is updated before the states and the scenery, so both see this frame's
    // value.
    UpdateCornerLogo(dt);
    UpdateSceneAlpha(dt);
    UpdateStates();
    UpdateScenery(dt);
}

void GUIBackgroundWindow::UpdateCornerLogo(float dt) {
    // Fades the corner logo in over one second (alpha equals the timer, clamped: 0.5 s gives 0.5);
    // hover handling begins only once it is fully shown.
    if (logoShown == 0) {
        logoTimer += dt;
        const float alpha = std::clamp(logoTimer, 0.0f, 1.0f);
        cornerLogo->SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
        if (alpha >= 1.0f) logoShown = 1;
        return;
    }
    // The logo lies under the menu windows' corners: where a window or its
    // button is in front of it, the pointer and the click are theirs.
    const bool overLogo = gui->IsFrontMostUnderCursor(*cornerLogo);
    const bool overHover = gui->IsFrontMostUnderCursor(*cornerLogoHover);
    // The plain logo swaps for the hover one when the pointer is over it; a click counts only on
    // the shown, front-most hover window; leaving both swaps back.
    if (IsShown(cornerLogo) && overLogo) {
        Hide(cornerLogo);
        Show(cornerLogoHover);
    } else if (IsShown(cornerLogoHover) && overHover) {
        if (controls->IsKeyPressed("MOUSE1")) OpenWebShortcut();
    } else if (!overLogo && !overHover) {
        Hide(cornerLogoHover);
        Show(cornerLogo);
    }
}

void GUIBackgroundWindow::OpenWebShortcut() {
    // Looks for website.url in programDirectory. On success the game window is minimized; on
    // failure the reason is only logged.
    const Platform::ShortcutOpenResult opened =
        Platform::OpenWebShortcut(programDirectory + "/" + WebShortcutName);
    if (opened.opened) {
        engine->GetWindow()->Minimize();
    } else {
        engine->GetMessageManager()->Message("Background: nothing opened: " + opened.problem);
    }
}

void GUIBackgroundWindow::UpdateSceneAlpha(float dt) {
    // The target is 1 only in scene mode with the scene visible. The alpha moves 2 per second
    // towards it, so a full change takes half a second (dt 0.016 moves it 0.032).
    const float target = sceneVisible != 0 && menusShown == 0 ? 1.0f : 0.0f;
    if (sceneAlpha < target)
        sceneAlpha = std::min(target, sceneAlpha + 2.0f * dt);
    else
        sceneAlpha = std::max(target, sceneAlpha - 2.0f * dt);
    sceneAlpha = std::clamp(sceneAlpha, 0.0f, 1.0f);

    // In scene mode the message is opaque while visible and follows the fade during a fade-out. In
    // menu mode it can only fall: at 1 with the scene alpha at 0.4 it becomes 0.4, and a rising
    // scene alpha never lifts it again.
    if (menusShown == 0)
        messageAlpha = sceneVisible == 0 ? sceneAlpha : 1.0f;
    else
        messageAlpha = std::min(messageAlpha, sceneAlpha);
    messagePrinter->SetColor(Vector4(1.0f, 1.0f, 1.0f, messageAlpha));
    messagePrinter->Update();

    // Seen: the text asked for (not an older one being erased) shows at least
    // one character while the message can be seen.
    if (!messageAsked.empty() && messagePrinter->GetShownText() == messageAsked &&
        !messagePrinter->GetVisibleText().empty() && messageAlpha > SceneGoneAlpha)
        messageSeen = true;
}

void GUIBackgroundWindow::UpdateStates() {
    // Entering is true on the first update in a new state; enteredState starts at -1, so state 0's
    // entry runs on the first update after Start. A change made in the switch is entered on the
    // next frame.
    const bool entering = state != enteredState;
    enteredState = state;
    switch (state) {
    case 0:
        if (entering) {
            Show(frameWindow);
            Show(logoWindow);
            PlayFromStart(frameWindow);
            PlayFromStart(logoWindow);
            Show(cornerLogo);
            cornerLogo->SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
        }
        // Leaves the opening only once both frame and logo animations have stopped; a window
        // without an animation counts as stopped.
        if (AnimationStopped(frameWindow) && AnimationStopped(logoWindow)) state = 1;
        break;
    case 1:
        if (entering) {
            // The mounts play while the title pieces and partner logos are shown transparent;
            // UpdateScenery fades them in after the title mount stops.
            for (GUIWindow* window : {mountTitle, mountText, textAppear}) {
                Show(window);
                PlayFromStart(window);
            }
            for (GUIWindow* piece : titlePieces) {
                piece->SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
                Show(piece);
            }
            for (GUIWindow* logo : partnerLogos) {
                if (logo == nullptr) continue;
                logo->SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
                Show(logo);
            }
        }
        // When the three mount animations stop, pieces and logos are forced to full alpha and the
        // board replaces the appear model, jumped to its last frame so it stands in its finished
        // pose.
        if (AnimationStopped(mountTitle) && AnimationStopped(mountText) && AnimationStopped(textAppear)) {
            for (GUIWindow* piece : titlePieces) piece->SetColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            for (GUIWindow* logo : partnerLogos)
                if (logo != nullptr) logo->SetColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            Hide(textAppear);
            Show(textBoard);
            if (Brassmoth::AnimationControl* animation = AnimationOf(textBoard)) animation->JumpToEnd();
            state = 2;
        }
        break;
    case 2:
        if (entering) ShowMessageByKey("LOADING");
        // Waits both for "LOADING" to finish typing and for UpdateScenery to report every title
        // piece at full alpha.
        if (messagePrinter->IsFinished() && titleComplete != 0) state = 3;
        break;
    case 3:
        // Marks the wait so IsWaitingForResources can answer; the scenery is built only once, when
        // the resource set has arrived.
        resourcesWaiting = 1;
        if (resourcesReady != 0) {
            BuildScenery();
            state = 4;
        }
        break;
    case 4:
        if (turnRequested != 0) state = 5;
        break;
    case 5:
        if (sceneAlpha > SceneGoneAlpha)
            state = 6;
        break;
    case 6:
        // The board replays from its first frame under the resource set's child layer (the scene
        // window without a set) while it zooms in.
        if (zoomInRequested != 0) {
            Show(textBoard);
            PlayFromStart(textBoard);
            textBoard->SetParent(resources != nullptr ? resources->GetChildLayer() : sceneWindow);
            state = 7;
        }
        break;
    case 7:
        // At the end the board goes back under the scene window and the zoom results are published
        // for IsZoomedIn and IsAppearDone.
        if (AnimationStopped(textBoard)) {
            zoomInRequested = 0;
            zoomedIn = 1;
            appearDone = 1;
            textBoard->SetParent(sceneWindow);
            state = 8;
        }
        break;
    case 8:
        // Zooming out starts the same fade-out as FadeOut (not visible, alpha 1) and returns to
        // state 5.
        if (zoomOutRequested != 0) {
            sceneVisible = 0;
            sceneAlpha = 1.0f;
            zoomOutRequested = 0;
            zoomedIn = 0;
            state = 5;
        }
        break;
    default:
        break;
    }
}

// The three vectors from the resource set are read in parallel by index. Scenery layers are
// shifted up by one; the scene window goes one above the highest: thematic up to 3 and set layers
// up to 7 give layer 9.
void GUIBackgroundWindow::BuildScenery() {
    const std::vector<Brassmoth::Model*>& sceneryModels = resources->GetBackgroundModels();
    const std::vector<std::uint32_t>& layers = resources->GetBackgroundIndices();
    const std::vector<std::int32_t>& stages = resources->GetBackgroundValues();
    std::uint32_t topLayer = 0;
    for (const SceneryWindow& scenery : thematicModels) topLayer = std::max(topLayer, scenery.window->GetLayer());
    for (std::size_t i = 0; i < sceneryModels.size(); ++i) {
        SceneryWindow scenery;
        scenery.window = gui->CreateWindowFromModel(WindowFlag::Colored, Vector2(), Vector2(1.0f, 1.0f),
                                                    sceneryModels[i], rootWindow);
        scenery.window->SetLayer(layers[i] + 1);
        topLayer = std::max(topLayer, layers[i] + 1);
        // Looping animations with a random starting point, so repeated models do not move in step.
        if (Brassmoth::AnimationControl* animation = AnimationOf(scenery.window)) {
            animation->SetLoop(true);
            animation->Play();
            animation->RandomizeStart();
        }
        MakeAlphaBlended(scenery.window);
        // A stage of 0 or less makes a plain model (scene only); a positive stage makes a stage
        // model, shown once that stage is reached.
        scenery.stage = stages[i] > 0 ? static_cast<std::uint32_t>(stages[i]) : 0;
        std::vector<SceneryWindow>& list = scenery.stage != 0 ? stageModels : plainModels;
        list.push_back(scenery);
        SetAlpha(list.back(), 0.0f);
    }
    sceneWindow->SetLayer(topLayer + 1);

    // The sparkle instance starts idle and sorts at the scene window's depth; without a template
    // there is no sparkle and StartSparkle only plays the sound.
    if (const Brassmoth::ParticleSystem* sparkleTemplate = resources->GetUpgradeParticles()) {
        sparkle = particles->CreateParticleSystemInstance(sparkleTemplate);
        sparkle->SetEmitting(0);
        if (Brassmoth::Model* model = sparkle->GetModel()) {
            model->SetFlags(Brassmoth::ModelFlag::FixedSortDistance);
            model->SetSortBias(sceneWindow->GetDepth());
        }
    }
    // Starts the reveal that UpdateScenery runs before any scene or menu handling.
    revealActive = 1;
    revealTimer = 0.0f;
}

void GUIBackgroundWindow::UpdateScenery(float dt) {
    if (sceneVisible == 0) {
        // Fading out, and all hidden at its end.
        for (std::vector<SceneryWindow>* list : {&plainModels, &thematicModels, &stageModels})
            for (SceneryWindow& scenery : *list) SetAlpha(scenery, sceneAlpha);
        SetWindowAlpha(textBoard, sceneAlpha);
        // Once gone, everything is hidden and the message is cleared, and visibility comes back at
        // alpha 1 for the next ShowMenus or ShowScene.
        if (sceneAlpha <= SceneGoneAlpha) {
            for (std::vector<SceneryWindow>* list : {&plainModels, &thematicModels, &stageModels})
                for (SceneryWindow& scenery : *list) {
                    SetAlpha(scenery, 0.0f);
                    Hide(scenery.window);
                }
            Hide(textBoard);
            ClearMessage();
            sceneVisible = 1;
            sceneAlpha = 1.0f;
        }
        return;
    }

    if (state < 5) {
        // The title assembles once its mount has come down.
        if (!AnimationStopped(mountTitle) || enteredState < 1) return;
        titleTimer += dt;
        const float n = static_cast<float>(titlePieces.size());
        bool complete = true;
        for (std::size_t i = 0; i < titlePieces.size(); ++i) {
            // Piece i's alpha is (n/2.5)t - i(1.5/n). With 5 pieces: 2t - 0.3i, so piece 0 is full
            // at 0.5 s and piece 4 runs from 0.6 s to 1.1 s.
            const float alpha = std::clamp((n / 2.5f) * titleTimer - static_cast<float>(i) * (1.5f / n), 0.0f, 1.0f);
            titlePieces[i]->SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
            complete = complete && alpha >= 1.0f;
        }
        // Without title pieces the title counts as complete at once.
        titleComplete = complete ? 1 : 0;
        for (GUIWindow* logo : partnerLogos)
            if (IsShown(logo)) logo->SetColor(Vector4(1.0f, 1.0f, 1.0f, std::clamp(2.0f * titleTimer, 0.0f, 1.0f)));
        return;
    }

    if (revealActive != 0) {
        revealTimer += dt;
        // The reveal raises the thematic and reached stage scenery over half a second; RaiseTo
        // never lowers an alpha.
        const float b = std::clamp(2.0f * revealTimer, 0.0f, 1.0f);
        for (SceneryWindow& scenery : thematicModels) RaiseTo(scenery, b);
        for (SceneryWindow& scenery : stageModels)
            if (scenery.stage <= reachedStage) RaiseTo(scenery, b);
        if (b >= 1.0f) revealActive = 0;
        return;
    }

    if (menusShown == 0) {
        // Scene mode.
        for (std::vector<SceneryWindow>* list : {&plainModels, &thematicModels})
            for (SceneryWindow& scenery : *list)
                if (IsShown(scenery.window) && scenery.alpha < sceneAlpha) SetAlpha(scenery, sceneAlpha);
        if (IsShown(textBoard) && textBoard->GetColor().w < sceneAlpha) SetWindowAlpha(textBoard, sceneAlpha);
        // Reached stage models come up at 2 per second, hidden ones starting from 0 only while a
        // thematic model is visible; unreached ones fade out at the same rate and are hidden once
        // gone.
        const bool thematicVisible =
            std::any_of(thematicModels.begin(), thematicModels.end(),
                        [](const SceneryWindow& scenery) { return IsShown(scenery.window); });
        for (SceneryWindow& scenery : stageModels) {
            if (scenery.stage > reachedStage) {
                if (!IsShown(scenery.window)) continue;
                SetAlpha(scenery, std::max(0.0f, scenery.alpha - 2.0f * dt));
                if (scenery.alpha <= SceneGoneAlpha)
                    Hide(scenery.window);
            } else {
                if (!IsShown(scenery.window)) {
                    if (!thematicVisible) continue;
                    SetAlpha(scenery, 0.0f);
                    Show(scenery.window);
                }
                SetAlpha(scenery, std::min(1.0f, scenery.alpha + 2.0f * dt));
            }
        }
        return;
    }

    // Menu mode: the menus' scenery comes up as the plain scene goes.
    const float a = 1.0f - sceneAlpha;
    for (SceneryWindow& scenery : thematicModels)
        if (scenery.alpha < a) SetAlpha(scenery, a);
    for (SceneryWindow& scenery : stageModels) {
        // With a new stage announced, its models stay out of this rise and come in below.
        const bool reached = newStagePending != 0 ? scenery.stage < reachedStage : scenery.stage <= reachedStage;
        if (reached && scenery.alpha < a) SetAlpha(scenery, a);
    }
    for (SceneryWindow& scenery : plainModels)
        if (scenery.alpha > sceneAlpha) SetAlpha(scenery, sceneAlpha);
    if (textBoard->GetColor().w > sceneAlpha) SetWindowAlpha(textBoard, sceneAlpha);

    // Once the menus' scenery is fully up, the timer runs at half speed: after 1.6 s the new stage
    // fades in from 0, full at 3.6 s, and the sparkle starts once.
    if (newStagePending != 0 && a >= 1.0f) {
        newStageTimer += 0.5f * dt;
        if (newStageTimer >= 0.8f) {
            const float alpha = std::clamp(newStageTimer - 0.8f, 0.0f, 1.0f);
            for (SceneryWindow& scenery : stageModels)
                if (scenery.stage == reachedStage) SetAlpha(scenery, alpha);
            if (sparklePending != 0) {
                sparklePending = 0;
                StartSparkle();
            }
        }
    }
}

void GUIBackgroundWindow::StartSparkle() {
    // The rectangle on screen that covers the new stage's models.
    bool any = false;
    // The bounds start inverted so the first box sets them; any tells whether a model contributed.
    Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    for (const SceneryWindow& scenery : stageModels) {
        if (scenery.stage != reachedStage || scenery.window->GetModel() == nullptr) continue;
        const Brassmoth::BoundingBox& box = scenery.window->GetModel()->GetBox();
        low = Vector2(std::min(low.x, box.GetScreenMin().x), std::min(low.y, box.GetScreenMin().y));
        high = Vector2(std::max(high.x, box.GetScreenMax().x), std::max(high.y, box.GetScreenMax().y));
        any = true;
    }
    if (sparkle != nullptr && any) {
        const Brassmoth::ParticleSystem* sparkleTemplate = resources->GetUpgradeParticles();
        const float area = (high.x - low.x) * (high.y - low.y);
        // A 200 x 200 box covers 40000, a scale of 0.25, so each emission key gets a quarter of
        // the template's; 160000 or more keeps them whole.
        const float scale = std::min(1.0f, area / SparkleFullArea);
        sparkle->SetEmitterBox(
            Brassmoth::BoundingBox(Brassmoth::Vector3(low.x, low.y, 0.0f), Brassmoth::Vector3(high.x, high.y, 0.0f)));
        for (std::uint32_t key = 0; key < ParticleEmissionKeys; ++key)
            sparkle->SetEmission(key, sparkleTemplate->GetEmission(key) * scale);
        // Restarting the emission time makes each announcement emit again from its start.
        sparkle->SetEmissionTime(0.0f);
        sparkle->SetEmitting(1);
    }
    // The sound plays even when there is no sparkle or no model of the new stage.
    if (soundPlayer != nullptr) soundPlayer->PlaySound(NewStageSound);
}

// --- Helpers -------------------------------------------------------------

void GUIBackgroundWindow::SetAlpha(SceneryWindow& scenery, float alpha) {
    // The stored alpha is what later fades step from, so it and the window's colour always change
    // together.
    scenery.alpha = alpha;
    SetWindowAlpha(scenery.window, alpha);
}

void GUIBackgroundWindow::RaiseTo(SceneryWindow& scenery, float alpha) {
    Show(scenery.window);
    // Never lowers: an alpha already above the target is kept.
    if (scenery.alpha < alpha) SetAlpha(scenery, alpha);
}

void GUIBackgroundWindow::SetWindowAlpha(GUIWindow* window, float alpha) {
    if (window != nullptr) window->SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
}

bool GUIBackgroundWindow::AnimationStopped(const GUIWindow* window) {
    const Brassmoth::AnimationControl* animation = AnimationOf(window);
    // A window without an animation counts as stopped, so the state waits never block on it.
    if (animation == nullptr) return true;
    // Only an animated model's frames are ever stepped: a still one (the box
    // that stands in for a model file that could not be read, whose fault the
    // model manager has logged) would report playing for ever.
    const std::uint32_t animated = Brassmoth::ModelFlag::VertexAnimated | Brassmoth::ModelFlag::Skinned;
    if ((window->GetModel()->GetFlags() & animated) == 0) return true;
    return !animation->IsPlaying();
}

void GUIBackgroundWindow::PlayFromStart(GUIWindow* window) {
    Brassmoth::AnimationControl* animation = AnimationOf(window);
    if (animation == nullptr) return;
    // A single play over every frame from time 0; windows without an animation are skipped.
    animation->SetLoop(false);
    animation->SetRange(Brassmoth::AnimationControl::AllFrames);
    animation->SetTime(0.0f);
    animation->Play();
}

}  // namespace Quillmoor
