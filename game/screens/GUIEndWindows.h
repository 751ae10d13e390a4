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
    static constexpr std::uint32_t LinesPerPage = 12;
    // A page fades out over 0.25 s and the next in over 0.5 s.
    static constexpr float PageFadeOutRate = 4.0f;
    static constexpr float PageFadeInRate = 2.0f;

    GUIGameCompleteWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                          GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIGameCompleteWindow() override;

    void SetShowText(bool show) override { showText = show; }

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetContinueControl() const { return continueControl; }
    std::uint32_t GetLineCount() const { return lineCount; }
    std::uint32_t GetPageCount() const { return pageCount; }
    std::uint32_t GetPage() const { return page; }
    std::uint32_t GetShownPage() const { return shownPage; }
    float GetPageAlpha() const { return pageAlpha; }

private:
    bool showText = true;
    bool skipPending = false;
    std::uint32_t lineCount = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t page = 0;
    std::uint32_t shownPage = 0;
    float pageAlpha = 1.0f;
    GUIControl* continueControl;
};

}  // namespace Quillmoor
