#pragma once

// Four menu screens that show a block of lines from the text tables and one
// or two buttons:
// - GUIExitWindow, the question whether to quit (small frame): NO answers by
//   origin (1 welcome -> 2, 2 main menu -> 3, 3 new profile -> 6); YES closes
//   the window, and the answer 22 comes only once its frame has rolled up
//   and handed the turn back.
// - GUIHelpWindow (big frame): twelve lines at fixed heights, headings among
//   them; BACK answers 3.
// - GUIIntroductionWindow (big frame): the story in pages of twelve lines
//   turned by CONTINUE with the page fades; the CONTINUE on the last page
//   answers 23. A story with no lines is one empty page.
// - GUIRelaxWindow (big frame): the offer of the relax mode on one page; YES
//   switches the current profile's relax mode on and saves it; both buttons
//   answer 3.
// Exit and help are screens of the framework; the introduction and the
// relax window are the game's own overlays. Every screen sets a result that
// the game reads in its next dispatch. The controls are owned. Main thread
// only.

#include "framework/screens/GUIExitWindowBase.h"
#include "framework/screens/GUIHelpWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GameScreenParts.h"
#include "game/screens/PagedText.h"

#include <cstdint>

namespace Quillmoor {

class ProfileManager;

class GUIExitWindow : public GameFramework::GUIExitWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 2;

    GUIExitWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                  GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIExitWindow() override;

    void Show(std::uint32_t from) override;
    void Hide() override;
    void Update() override;

    GUIControl* GetNoControl() const { return noControl; }
    GUIControl* GetYesControl() const { return yesControl; }
    bool IsQuitPending() const { return quitPending; }

private:
    GUIControl* noControl;
    GUIControl* yesControl;
    bool quitPending = false;
};

class GUIHelpWindow : public GameFramework::GUIHelpWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;
    static constexpr std::uint32_t LineCount = 12;

    GUIHelpWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                  GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIHelpWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    // The height of line i (0 to 11) and whether it is a heading.
    static float LineHeight(std::uint32_t line);
    static bool IsHeading(std::uint32_t line);

    GUIControl* GetBackControl() const { return backControl; }

private:
    GUIControl* backControl;
};

class GUIIntroductionWindow : public ShownOverlay, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;

    GUIIntroductionWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                          GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIIntroductionWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;
    GameFramework::ScreenResult GetResult() const override { return result; }
    void SetResult(GameFramework::ScreenResult code) override { result = code; }

    GUIControl* GetContinueControl() const { return continueControl; }
    const PagedText& GetText() const { return text; }

private:
    GUIControl* continueControl;
    PagedText text{"INTRODUCTION_TEXT_"};
    GameFramework::ScreenResult result = GameFramework::ScreenResultNone;
};

class GUIRelaxWindow : public ShownOverlay, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;

    GUIRelaxWindow(Brassmoth::Engine* engine, ProfileManager* profileManager,
                   GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                   GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIRelaxWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;
    GameFramework::ScreenResult GetResult() const override { return result; }
    void SetResult(GameFramework::ScreenResult code) override { result = code; }

    GUIControl* GetYesControl() const { return yesControl; }
    GUIControl* GetNoControl() const { return noControl; }
    std::uint32_t GetLineCount() const { return lineCount; }

private:
    ProfileManager* profileManager;
    GUIControl* yesControl;
    GUIControl* noControl;
    std::uint32_t lineCount = 0;
    GameFramework::ScreenResult result = GameFramework::ScreenResultNone;
};

}  // namespace Quillmoor
