#pragma once

// The one object through which the menu screens reach the menu background:
// it holds the turn flag that lets exactly one menu window open at a time,
// forwards the screens' requests to the background (each forwarder is one
// call into it), and
// carries the hand-over between the in-level HUD and the level-complete
// screen.
//
// The turn flag is 0 at construction: no menu window opens before the
// background has run its start sequence to its waiting state. Update (every
// frame, after the background's update) gives the first turn then and tells
// the background so; from that frame on the shown flag stays set. The game
// application owns the manager; the background is not owned. Main thread
// only; nothing reports errors.

#include <cstdint>
#include <string>

namespace Quillmoor {

class GUIBackgroundWindow;

class GUIMenuWindowManager {
public:
    explicit GUIMenuWindowManager(GUIBackgroundWindow* background);
    virtual ~GUIMenuWindowManager();
    GUIMenuWindowManager(const GUIMenuWindowManager&) = delete;
    GUIMenuWindowManager& operator=(const GUIMenuWindowManager&) = delete;

    // Gives the first turn once the background waits in its state 4.
    void Update();

    // Forwarders used by the menu windows.
    bool IsZoomedIn() const;
    void SetZoom(bool in);
    bool IsAppearDone() const;
    void ClearAppearDone();
    // Not zoomed in and the background's zoom board is hidden.
    bool CanAppear() const;
    void ShowTitle(const std::u16string& title);

    // Forwarders used by the result, decoration, map and loading screens.
    bool IsTransitionDone() const;
    void ShowScene();
    void ShowMenus();
    void AnnounceNewStage();
    void UpdateReachedStage();
    void ShowMessageByKey(const std::string& key);
    void ClearMessage();
    bool IsMessageDone() const;
    // True once the background's printer shows the text last asked for (an
    // older text has been erased), at least one character of it is printed,
    // and the message's alpha in that frame was above 0.0001.
    bool IsMessageVisible() const;

    GUIBackgroundWindow* GetBackground() const { return background; }

    // The turn: set while a menu window may start opening.
    std::uint8_t turn = 0;
    // Set in the frame the first turn is given; never cleared.
    std::uint8_t shown = 0;
    // The HUD hand-over, written by the level-complete screen.
    std::uint8_t manaCountStarted = 0;
    std::uint8_t energyCountStarted = 0;
    float energyLeftAtLevelEnd = 0.0f;

private:
    GUIBackgroundWindow* background;
};

}  // namespace Quillmoor
