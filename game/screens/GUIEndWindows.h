#pragma once

// The two end screens, both menu windows answering 1 (done):
// - GUIGameOverWindow, after a lost level: two lines and Continue, which
//   closes the window and lets the menu background fade the scene in; the
//   answer comes once the frame has rolled up and that transition is done.
// - GUIGameCompleteWindow, after the last level of the last stage: the
//   closing text in pages of 12 lines, turned by Continue; the Continue on
//   the last page answers. A profile that already heard the closing speech
//   gets the answer at once, nothing opening. A missing or zero line count
//   still gives one (empty) page, so Continue always ends the screen.
// The controls are owned. Main thread only.

#include "framework/screens/GUIGameCompleteWindowBase.h"
#include "framework/screens/GUIGameOverWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GameScreenParts.h"
#include "game/screens/PagedText.h"

#include <cstdint>

namespace Quillmoor {

class GUIGameOverWindow : public GameFramework::GUIGameOverWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 2;

    GUIGameOverWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                      GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIGameOverWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetContinueControl() const { return continueControl; }
    bool IsClosing() const { return closing; }

private:
    GUIControl* continueControl;
    bool closing = false;
};

class GUIGameCompleteWindow : public GameFramework::GUIGameCompleteWindowBase,
                              public GUIMenuWindow,
                              public GameCompleteDetails {
public:
    static constexpr std::uint32_t FrameStyle = 1;

    GUIGameCompleteWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                          GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIGameCompleteWindow() override;

    void SetShowText(bool show) override { showText = show; }

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetContinueControl() const { return continueControl; }
    std::uint32_t GetLineCount() const { return text.GetLineCount(); }
    std::uint32_t GetPageCount() const { return text.GetPageCount(); }
    std::uint32_t GetPage() const { return text.GetPage(); }
    std::uint32_t GetShownPage() const { return text.GetShownPage(); }
    float GetPageAlpha() const { return text.GetAlpha(); }

private:
    bool showText = true;
    bool skipPending = false;
    PagedText text{"GAME_COMPLETE_TEXT_"};
    GUIControl* continueControl;
};

}  // namespace Quillmoor
