/*
 * Tests GUIGameCursorBase over an engine that draws through the recording Direct3D 7 driver.
 * Before any entry is selected, the cursor shows and hides the system cursor, even in custom mode.
 * Entries are keyed by id, and only the first drawn cursor added for an id is kept. Selecting an
 * id moves the visible flag to that entry's drawn cursor, and Update follows ui_custom_cursor only
 * while the cursor is shown. A last case checks that GUIGameLogicWindowBase minimises the engine
 * window through a posted message, not at once.
 */
#include "framework/screens/GUIGameCursorBase.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIManager.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "platform/Clock.h"
#include "platform/D3D7_Recording.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using GameFramework::GUIGameCursorBase;

class GameCursorBaseTest : public TestSupport::EngineFixture {
protected:
    // No test here reads a picture back: the engine draws through the
    // recording backend, which outlives it.
    void SetUp() override {
        // The driver is installed before Build so the engine takes it; TearDown destroys the
        // cursor, then the engine, and uninstalls the driver last.
        Platform::D3D7::InstallDriver(&recording);
        Build();
        cursor = std::make_unique<GUIGameCursorBase>(engine.get());
    }
    void TearDown() override {
        cursor.reset();
        engine.reset();
        Platform::D3D7::InstallDriver(nullptr);
    }

    // A drawn cursor with no picture, enough to watch its visible flag.
    Brassmoth::GUICursor* MakeDrawn() { return engine->GetGUIManager()->CreateCursor(nullptr, 32.0f); }
    // A frame's start, where the configuration notes the variables changed.
    void FrameStart() { engine->BeginFrame(); }
    // The engine's controls report whether the system cursor is shown.
    bool SystemCursorShown() const { return engine->GetControls()->IsCursorVisible(); }

    Platform::D3D7::RecordingDriver recording;
    Platform::ScopedManualClock clock;
    std::unique_ptr<GUIGameCursorBase> cursor;
};

TEST_F(GameCursorBaseTest, StartsHiddenAndActsOnTheSystemCursorBeforeAnyIsSelected) {
    // The configuration defaults to the custom, drawn form.
    EXPECT_EQ(engine->GetConfig()->GetValue("ui_custom_cursor"), "1");
    EXPECT_TRUE(cursor->IsCustomMode());
    EXPECT_FALSE(SystemCursorShown());
    EXPECT_FALSE(cursor->IsVisible());
    cursor->SetVisible(true);
    EXPECT_TRUE(SystemCursorShown()) << "no cursor selected: the system cursor even in custom mode";
    EXPECT_TRUE(cursor->IsVisible());
}

TEST_F(GameCursorBaseTest, AddingKeepsTheFirstEntryAndSelectingSwitchesOnlyToAddedIds) {
    Brassmoth::GUICursor* arrow = MakeDrawn();
    Brassmoth::GUICursor* hand = MakeDrawn();
    Brassmoth::GUICursor* other = MakeDrawn();
    arrow->visible = hand->visible = other->visible = true;
    // Id 1 is added twice; the second cursor is hidden like the others but not kept for the id.
    cursor->AddCursor(1, 1000, arrow);
    cursor->AddCursor(2, 1000, hand);
    cursor->AddCursor(1, 1000, other);
    EXPECT_FALSE(arrow->visible) << "added cursors are hidden";
    EXPECT_FALSE(other->visible);

    cursor->SelectCursor(1);
    ASSERT_NE(cursor->GetCurrentEntry(), nullptr);
    EXPECT_EQ(cursor->GetCurrentEntry()->drawnCursor, arrow) << "the first entry of an id stays";
    cursor->SetVisible(true);
    EXPECT_TRUE(arrow->visible);

    cursor->SelectCursor(2);
    EXPECT_FALSE(arrow->visible);
    EXPECT_TRUE(hand->visible) << "the new drawn cursor takes over while shown";

    cursor->SelectCursor(2);
    EXPECT_TRUE(hand->visible) << "selecting the current id does nothing";

    // An id never added still becomes the current id, while the current entry, and so the drawn
    // cursor, stay as they were.
    cursor->SelectCursor(7);
    EXPECT_EQ(cursor->GetCurrentId(), 7u);
    EXPECT_EQ(cursor->GetCurrentEntry()->drawnCursor, hand) << "an id never added keeps the old cursor";
    EXPECT_TRUE(hand->visible);
}

TEST_F(GameCursorBaseTest, TheFormFollowsUiCustomCursorWithinTheFrameWhileShownOnly) {
    Brassmoth::GUICursor* arrow = MakeDrawn();
    cursor->AddCursor(1, 1000, arrow);
    cursor->SelectCursor(1);
    cursor->SetVisible(true);
    ASSERT_TRUE(arrow->visible);
    ASSERT_FALSE(SystemCursorShown());

    // The variable changes between frames, and Update picks it up after the frame start notes it
    // changed; a true result shows the form switched.
    engine->GetConfig()->SetValue("ui_custom_cursor", "0");
    FrameStart();
    EXPECT_TRUE(cursor->Update());
    EXPECT_FALSE(cursor->IsCustomMode());
    EXPECT_FALSE(arrow->visible) << "the drawn cursor goes";
    EXPECT_TRUE(SystemCursorShown()) << "the system cursor of the same id shows instead";
    engine->EndFrame(0);

    // Hidden: a change is not taken over.
    cursor->SetVisible(false);
    engine->GetConfig()->SetValue("ui_custom_cursor", "1");
    FrameStart();
    // Returns false while hidden, and the mode stays system even though the variable changed.
    EXPECT_FALSE(cursor->Update());
    EXPECT_FALSE(cursor->IsCustomMode());
    EXPECT_FALSE(SystemCursorShown());
    EXPECT_FALSE(arrow->visible);
}

// The HUD base needs the engine's window too.
class HudOverTheEngine : public GameCursorBaseTest {};

// MinimizeWindow only posts a request; the window minimises once the queue is pumped and the
// message dispatched.
TEST_F(HudOverTheEngine, MinimisesThroughTheWindowQueue) {
    GameFramework::GUIGameLogicWindowBase hud(engine->GetConfig(), engine->GetWindow(), nullptr);
    EXPECT_FALSE(engine->GetWindow()->IsMinimized());
    hud.MinimizeWindow();
    EXPECT_FALSE(engine->GetWindow()->IsMinimized()) << "posted, not done at once";
    Platform::WindowMessage message;
    while (Platform::PeekMessage(message))
        Platform::DispatchMessage(message);
    EXPECT_TRUE(engine->GetWindow()->IsMinimized());
}

}  // namespace
