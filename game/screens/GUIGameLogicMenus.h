#pragma once

// The windows that open over a running level, each a menu window over its
// framework screen base:
// - GUIGameLogicPauseWindow: the pause notice; Resume answers 19.
// - GUIGameLogicMenuExitWindow and GUIGameLogicRestartWindow: confirm
//   leaving the level (answer 3) or restarting it (answer 13). OK closes
//   the window, tells the menu background to fade the scene in and waits:
//   the answer comes once the frame has rolled up and the background's
//   transition is done. No answers 16 (back to the in-level menu).
// - GUIGameLogicGameExitWindow: confirm quitting the program; OK 22, No 19.
//   Its lines say that the game closes; the two leave confirmations share
//   theirs.
// Pause and game exit raise the backdrop request on Show and its release on
// Hide. The controls are owned. Main thread only.

#include "framework/screens/GUIGameLogicGameExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuExitWindowBase.h"
#include "framework/screens/GUIGameLogicPauseWindowBase.h"
#include "framework/screens/GUIGameLogicRestartWindowBase.h"
#include "game/screens/GUIMenuWindow.h"

#include <cstdint>

namespace Brassmoth {
class GUIButton;
}

namespace Quillmoor {

// The OK and No buttons, the title and the button labels the three
// confirmations share, and their three lines.
class ConfirmationButtons {
public:
    static constexpr std::uint32_t FrameStyle = 2;
    // The lines' key stems: leaving or restarting the level, and closing the game.
    static constexpr const char* LeaveLines = "GAME_LOGIC_EXIT_TEXT_";
    static constexpr const char* QuitLines = "GAME_LOGIC_QUIT_TEXT_";

    ConfirmationButtons(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window,
                        const char* lineKey = LeaveLines);
    ~ConfirmationButtons();
    ConfirmationButtons(const ConfirmationButtons&) = delete;
    ConfirmationButtons& operator=(const ConfirmationButtons&) = delete;

    // The three lines and the two labels, in the menu colour.
    void PrintTexts();
    bool IsOkClicked() const;
    bool IsNoClicked() const;
    GUIControl* GetOkControl() const { return okControl; }
    GUIControl* GetNoControl() const { return noControl; }

private:
    GUIMenuWindow& window;
    const char* lineKey;
    GUIControl* okControl;
    GUIControl* noControl;
};

class GUIGameLogicPauseWindow : public GameFramework::GUIGameLogicPauseWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 2;

    GUIGameLogicPauseWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                            GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIGameLogicPauseWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetResumeControl() const { return resumeControl; }

private:
    GUIControl* resumeControl;
};

// Menu exit and restart: the same window, answering its own code.
template <typename Base>
class GUIGameLogicLeaveWindow : public Base, public GUIMenuWindow {
public:
    GUIGameLogicLeaveWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                            GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent,
                            GameFramework::ScreenResult answer);

    void Show() override;
    void Hide() override;
    void Update() override;

    bool IsClosing() const { return closing; }
    const ConfirmationButtons& GetButtons() const { return buttons; }

private:
    ConfirmationButtons buttons;
    GameFramework::ScreenResult answer;
    bool closing = false;
};

class GUIGameLogicMenuExitWindow : public GUIGameLogicLeaveWindow<GameFramework::GUIGameLogicMenuExitWindowBase> {
public:
    GUIGameLogicMenuExitWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                               GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
};

class GUIGameLogicRestartWindow : public GUIGameLogicLeaveWindow<GameFramework::GUIGameLogicRestartWindowBase> {
public:
    GUIGameLogicRestartWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                              GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
};

class GUIGameLogicGameExitWindow : public GameFramework::GUIGameLogicGameExitWindowBase, public GUIMenuWindow {
public:
    GUIGameLogicGameExitWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                               GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);

    void Show() override;
    void Hide() override;
    void Update() override;

    const ConfirmationButtons& GetButtons() const { return buttons; }

private:
    ConfirmationButtons buttons;
};

}  // namespace Quillmoor
