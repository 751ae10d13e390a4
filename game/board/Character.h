#pragma once

// The guide figure: a 3D figure shown inside the GUI that greets the player
// at the start of a level, praises good moves, comments on the end of a
// level, presents the upgrade between stages, stands beside the menus and
// speaks the tutorial's lessons in a speech bubble whose lines are typed out
// one after another, top to bottom.
//
// One figure exists for the whole run: the game makes it with the screens,
// updates it once per frame and deletes it at shutdown. It hangs under the
// resource set's HUD layer in a level (modes 5 and 0) and under the menu
// background's menu frame in the menus, at the level's end and in the upgrade
// view (modes 2 and 12). In a level and at its end the root stands at the
// level placement, right of the HUD panel; in the menus and the upgrade view
// the figure stands smaller at the menu placement, in the lower-left corner
// clear of the menu windows' controls. The board asks for praise, the level-end speech and
// the leave; those calls are also recorded in order, so the rules that ask
// for them can be checked. With a null engine or resource set the figure is
// not drawn at all and only records; with a null background the menu modes
// keep the HUD layer.
//
// Speech keys are text keys: key + "_SIZE" gives the line count (1 to 4,
// missing or 0 counts as 1), key + "_0" is the top line. A speech stays for
// its duration after the last line has been typed, then fades in 0.5 s.
//
// Windows are made and destroyed through the GUI manager; the figure owns
// them, its ten printers and its material clock. Main thread only; times in
// seconds of the timer manager's frame step.

#include "engine/Vector4.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class AnimationControl;
class Controls;
class Engine;
class GUIFontManager;
class GUIManager;
class GUITextManager;
class GUIWindow;
class TimerManager;
}  // namespace Brassmoth

namespace GameFramework {
class GameSoundPlayer;
}

namespace GameTools {
class GUITextPrinter;
}

namespace Quillmoor {

class GameData;
class GUIBackgroundWindow;
class LevelManager;
class ProfileManager;

enum CharacterCall : std::uint32_t {
    CharacterPraise = 0,
    CharacterLevelEnd = 1,
    CharacterLeave = 2,
};

struct CharacterRequest {
    CharacterCall call = CharacterPraise;
    std::int32_t level = 0;  // the praise level; 0 for the other calls

    bool operator==(const CharacterRequest& other) const { return call == other.call && level == other.level; }
};

// Named frame ranges of the figure's body and of its face sheet.
namespace CharacterBody {
constexpr std::int32_t Appear = 0;
constexpr std::int32_t Leave = 1;
constexpr std::int32_t Idle = 2;
constexpr std::int32_t MenuAppear = 3;
constexpr std::int32_t MenuLeave = 4;
constexpr std::int32_t MenuIdle = 5;
constexpr std::int32_t LevelEndTurn = 6;
constexpr std::int32_t UpgradeTurn = 7;
}  // namespace CharacterBody

// Ranges of the face sheet's clock (frames of the figure's 16 x 16 sheet):
// 0: 0-10, 1: 10-16, 2: 16-27, 3: 27-49 (praise 0), 4: 49-57, 5: 57-64,
// 6: 64-71, 7: 71-79, 8: 79-115 (praise 1), 9: 115-145, 10: 145-181,
// 11: 181-218 (praise 2 and up, upgrade, farewell in the menus), 12: 218-255
// (talking idle).
namespace CharacterFace {
constexpr std::int32_t Praise0 = 3;
constexpr std::int32_t Praise1 = 8;
constexpr std::int32_t Cheer = 11;
constexpr std::int32_t Talk = 12;
}  // namespace CharacterFace

class Character {
public:
    static constexpr std::uint32_t BubbleCount = 4;
    static constexpr std::uint32_t LineCount = 10;
    static constexpr std::uint32_t FaceFrames = 256;
    static constexpr std::uint32_t SpeechFont = 2;
    static constexpr float TypingRate = 40.0f;
    static constexpr float BubbleSpeed = 25.0f;
    static constexpr float SpeechDelay = 0.65f;
    static constexpr float TurnDelay = 1.1f;
    static constexpr float MouthPause = 0.25f;
    // A bubble stops growing once it is this much wider than its widest line.
    static constexpr float BubbleMargin = 75.0f;
    // Game sound ids of the praise sounds: 6 + (count mod 9).
    static constexpr std::uint32_t FirstPraiseSound = 6;
    static constexpr std::uint32_t PraiseSoundCount = 9;
    static constexpr std::int32_t MenuMode = 2;
    static constexpr std::int32_t LevelMode = 5;
    static constexpr std::int32_t UpgradeMode = 12;
    // Where the root stands in GUI units. The figure's models are drawn for
    // the screen's lower-left corner; in a level (and through its end) the
    // root moves right by this much, so that the figure stands just right of
    // the HUD panel (x 0 to 160) and the bubble grows along the screen's
    // bottom edge, below the board, instead of both lying under the panel.
    static constexpr float LevelPlacementX = 156.0f;
    static constexpr float LevelPlacementY = 0.0f;
    // In the menus and the upgrade view the figure stands at this scale in
    // the lower-left corner: its drawn size would reach over the menu
    // windows' left buttons (the leftmost starts at x 90), so it stands
    // smaller, left of them, and its bubble moves along to keep its tail at
    // the figure's side. A figure leaving the menus from the level's end
    // steps there first: the level map opens while it leaves.
    static constexpr float MenuPlacementX = 0.0f;
    static constexpr float MenuPlacementY = 0.0f;
    static constexpr float MenuScale = 0.56f;

    // Any of the collaborators may be null while the figure is not drawn.
    Character(Brassmoth::Engine* engine, LevelManager* levelManager, ProfileManager* profileManager,
              GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData, GUIBackgroundWindow* background);
    ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Appears in the mode: 5 level begin, 2 menus and level end, 12 upgrade.
    void Show(std::int32_t mode);
    // The figure turns round and presents the upgrade (mode 12).
    void StartUpgrade();
    // Praise of a level 0..3; nothing while praiseEnabled is 0 (the tutorial
    // switches it off while a lesson needs the figure's voice). A request
    // that arrives while one waits replaces its level.
    void Praise(std::int32_t level);
    // The level-end speech; the figure moves into the menu frame (mode 2).
    void LevelEnd();
    // The figure leaves (a lost level, or the player leaves): at once in
    // modes 2 and 12, after 1.1 s otherwise. In modes 2 and 12 it leaves
    // from the menu placement, its speech cut short.
    void Leave();
    // The figure is hidden at once, without its leaving, and its speech with
    // it: a bubble hangs beside the figure, not under it, and would stay
    // drawn over the screens that follow.
    void StopSpeaking();
    // Shows the bubble for the key's lines; the speech stays for seconds
    // after its last line is typed.
    void Say(const std::string& key, float seconds);
    void SetAnimationSpeed(float framesPerSecond);
    // Whether a screen a level opens over its HUD (pause, the in-level menu,
    // the confirmations, game over, level complete) is open, handed once
    // per frame by the level's screens' parents. While the root hangs in the
    // level and one is open, the figure and its speech are out of view:
    // behind a screen's frame they would show only in pieces round its rim.
    // They come back as they are when it closes; the speech's clock runs on.
    void SetLevelScreenOpen(bool open);
    void Update();

    bool IsShown() const;
    // No speech bubble is shown.
    bool IsSilent() const;

    const std::vector<CharacterRequest>& GetRequests() const { return requests; }
    void ClearRequests() { requests.clear(); }

    std::int32_t GetMode() const { return mode; }
    const std::string& GetSpeechKey() const { return speechKey; }
    float GetSpeechTime() const { return speechTime; }
    bool IsPraisePending() const { return praisePending != 0; }
    std::int32_t GetPraiseLevel() const { return praiseLevel; }
    std::uint32_t GetPraiseCounter() const { return praiseCounter; }
    bool IsLeaving() const { return leaving != 0; }
    // The lines still waiting to be typed (slot lines - 1 - j holds "_j").
    const std::array<std::u16string, BubbleCount>& GetPendingLines() const { return lineTexts; }

    Brassmoth::GUIWindow* GetRootWindow() const { return rootWindow; }
    Brassmoth::GUIWindow* GetFigureWindow() const { return figureWindow; }
    Brassmoth::GUIWindow* GetBubbleWindow(std::uint32_t bubble) const { return bubbleWindows[bubble]; }
    // Line i of bubble b (0-based, bottom to top).
    Brassmoth::GUIWindow* GetLineWindow(std::uint32_t bubble, std::uint32_t line) const;
    GameTools::GUITextPrinter* GetLinePrinter(std::uint32_t bubble, std::uint32_t line) const;
    Brassmoth::AnimationControl* GetBodyAnimation() const { return bodyAnimation; }
    Brassmoth::AnimationControl* GetMaterialAnimation() const { return materialAnimation.get(); }
    Brassmoth::AnimationControl* GetBubbleAnimation(std::uint32_t bubble) const { return bubbleAnimations[bubble]; }

    std::uint8_t praiseEnabled = 1;

private:
    static std::uint32_t FirstLineOf(std::uint32_t bubble);
    bool IsDrawn() const { return figureWindow != nullptr; }
    // The stage number the upgrade speech and sound name.
    std::uint32_t UpgradeNumber() const;
    void PlaySound(std::uint32_t id);
    void PlayBody(std::int32_t range, bool looping);
    void PlayFace(std::int32_t range, bool looping);
    // Parents the root window by mode: the menu frame in modes 2 and 12.
    void PlaceRoot();
    // The root at the menu placement with the figure at the menu scale, or
    // at the level placement with the figure at its own size.
    void Stand(bool inMenus);
    void HideBubble(std::uint32_t bubble);
    // Every bubble hidden and the lines still to type dropped: the figure has
    // gone, and Update no longer runs the speech to its fade.
    void HideSpeech();
    // Hides the root while a level screen is open and the root hangs in the
    // level, shows it again after; the root's flag is touched only when that
    // changes.
    void UpdateCover();
    void UpdateAnimations(float dt);
    void UpdateBubble(float dt);

    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers = nullptr;
    Brassmoth::Controls* controls = nullptr;
    Brassmoth::GUIManager* gui = nullptr;
    Brassmoth::GUITextManager* texts = nullptr;
    Brassmoth::GUIFontManager* fonts = nullptr;
    LevelManager* levelManager;
    ProfileManager* profileManager;
    GameFramework::GameSoundPlayer* soundPlayer;
    GameData* gameData;
    GUIBackgroundWindow* background;
    bool levelScreenOpen = false;
    bool covered = false;
    // The right edge of the figure's model over all its frames, GUI units.
    float figureRight = 0.0f;

    std::int32_t mode = 0;
    Brassmoth::GUIWindow* rootWindow = nullptr;
    Brassmoth::GUIWindow* figureWindow = nullptr;
    std::array<Brassmoth::GUIWindow*, BubbleCount> bubbleWindows{};
    std::array<Brassmoth::GUIWindow*, LineCount> lineWindows{};
    Brassmoth::AnimationControl* bodyAnimation = nullptr;
    std::unique_ptr<Brassmoth::AnimationControl> materialAnimation;
    std::array<Brassmoth::AnimationControl*, BubbleCount> bubbleAnimations{};
    std::array<std::unique_ptr<GameTools::GUITextPrinter>, LineCount> linePrinters;

    std::string speechKey;
    std::array<std::u16string, BubbleCount> lineTexts;
    std::uint8_t speechPending = 0;
    float speechPendingTimer = 0.0f;
    std::uint8_t leaving = 0;
    float leavingTimer = 0.0f;
    std::uint8_t levelEndPending = 0;
    float levelEndTimer = 0.0f;
    std::uint8_t upgradePending = 0;
    float upgradeTimer = 0.0f;
    std::uint8_t upgradeSoundPending = 0;
    float speechTime = 0.0f;
    float appearTime = 0.0f;
    float speechDuration = 0.0f;
    std::uint8_t praisePending = 0;
    std::int32_t praiseLevel = 0;
    std::uint32_t praiseCounter = 0;
    float mouthTimer = 0.0f;

    std::vector<CharacterRequest> requests;
};

}  // namespace Quillmoor
