#pragma once

// Drives one menu-window screen of the game as a player would, over the menu
// screens' world: frames with the screen updated and its results kept, waits
// for the window to open, clicks on a control through the window layer,
// characters typed as the window system's text events (one a frame) and keys
// pushed as key events; what the screen printed in a frame is read back
// from its windows before they draw it.

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/screens/GUIControl.h"
#include "platform/WindowTestHooks.h"
#include "tests/game/screens/MenuScreenFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ScreenTest {

class MenuWindowDriver : public MenuScreenFixture {
protected:
    explicit MenuWindowDriver(Drawing drawing) : MenuScreenFixture(drawing) {}

    // Frames with the screen updated, its result kept and then inspect run.
    template <typename Screen>
    std::function<void()> Updating(Screen& screen) {
        return [this, &screen] {
            screen.Update();
            results.push_back(screen.GetResult());
            if (inspect)
                inspect();
        };
    }

    // Frames until the window is open and no control moves any more.
    template <typename Screen>
    ::testing::AssertionResult WaitOpen(Screen& screen) {
        if (RunUntil(Updating(screen),
                     [&] { return screen.GetColor().w > 1.0f - 0.0001f && !screen.AnyControlBusy(); }, 600))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not open";
    }

    // Frames until the frame has rolled up and is hidden.
    template <typename Screen>
    ::testing::AssertionResult WaitClosed(Screen& screen) {
        if (RunUntil(Updating(screen), [&] { return !screen.GetFrameWindow()->IsVisible(); }, 600))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not close";
    }

    // The pointer over the window for a frame, then a press and a release;
    // the results of those frames.
    template <typename Screen>
    std::vector<std::uint32_t> ClickOn(Screen& screen, const Brassmoth::GUIWindow* target) {
        results.clear();
        MoveCursorOver(target);
        Frame(Updating(screen));
        Click(Updating(screen));
        return results;
    }
    // On the control's widget.
    template <typename Screen>
    std::vector<std::uint32_t> ClickOn(Screen& screen, const Quillmoor::GUIControl* control) {
        return ClickOn(screen, control->GetContentWindow());
    }

    // Each character as a text event of its own, one frame each.
    template <typename Screen>
    void Type(Screen& screen, const std::string& characters) {
        for (char c : characters) {
            Platform::PushTextEvent(engine->GetWindow()->GetHandle(), std::string(1, c));
            Frame(Updating(screen));
        }
    }

    // A key (SDL's name) goes down in one frame and up in the next.
    template <typename Screen>
    void PressKey(Screen& screen, const std::string& key) {
        Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), key, true);
        Frame(Updating(screen));
        Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), key, false);
        Frame(Updating(screen));
    }

    // The texts queued on the window so far this frame, keys looked up.
    std::vector<std::u16string> Printed(const Brassmoth::GUIWindow* window) const {
        std::vector<std::u16string> lines;
        for (std::uint32_t i = 0; i < window->GetTextCount(); ++i) {
            const Brassmoth::GUITextRecord& record = *window->GetTextRecords()[i];
            lines.push_back(record.byKey ? gui->GetTextManager()->GetText(record.key, record.index) : record.text);
        }
        return lines;
    }
    const Brassmoth::GUITextRecord* PrintedRecord(const Brassmoth::GUIWindow* window, std::uint32_t index) const {
        return index < window->GetTextCount() ? window->GetTextRecords()[index].get() : nullptr;
    }

    bool Answered(std::uint32_t code) const { return Count(code) > 0; }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(std::count(results.begin(), results.end(), code));
    }
    // Results other than none.
    std::vector<std::uint32_t> Answers() const {
        std::vector<std::uint32_t> answers;
        for (std::uint32_t code : results)
            if (code != 0)
                answers.push_back(code);
        return answers;
    }

    std::vector<std::uint32_t> results;
    // Run after the screen's update in every frame.
    std::function<void()> inspect;
};

}  // namespace ScreenTest
