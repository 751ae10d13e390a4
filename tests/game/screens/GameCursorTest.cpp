#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "framework/ScreenResult.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace GameAppFixtures;
using Quillmoor::GUIGameCursor;

class GameCursorTest : public GameAppFixture {
protected:
    void SetUp() override {
        // The cursor is read from its entries, models and particles: nothing
        // drawn is looked at.
        DrawThroughRecording();
        StrideThroughStartUp();
        Start();
        // The flow stays at the level map, where the cursor and its trail show.
        ASSERT_NO_FATAL_FAILURE(ToLevelMap());
        cursor = game->GetGameCursor();
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(cursor->GetTrail(), nullptr) << "the loading screen gives the cursor its trail";
        ASSERT_NE(cursor->GetClickBurst(), nullptr);
    }

    void Click() {
        const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
        Platform::PushMouseButton(window, 0, true);
        Frame();
        Platform::PushMouseButton(window, 0, false);
    }

    GUIGameCursor* cursor = nullptr;
};

TEST_F(GameCursorTest, TheDrawnCursorIsFortyUnitsAndTheSystemCursorTakesOverWhenAskedFor) {
    const GameFramework::CursorEntry* entry = cursor->GetCurrentEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->drawnCursor, nullptr);
    EXPECT_EQ(cursor->GetCurrentId(), 0u);
    EXPECT_TRUE(entry->drawnCursor->visible) << "shown after the start-up loading";
    // A square of 40 GUI units hanging down and right from the hot spot.
    const Brassmoth::Model* arrow = entry->drawnCursor->GetModel();
    ASSERT_NE(arrow, nullptr);
    const Brassmoth::BoundingBox& box = arrow->GetBox();
    EXPECT_FLOAT_EQ(box.GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(box.GetMax().x, 40.0f);
    EXPECT_FLOAT_EQ(box.GetMin().y, -40.0f);
    EXPECT_FLOAT_EQ(box.GetMax().y, 0.0f);
    EXPECT_TRUE(cursor->GetTrail()->IsLooping());
    EXPECT_FALSE(cursor->GetClickBurst()->IsLooping());
    game->config->SetValue("ui_custom_cursor", "0");
    Frame();
    EXPECT_FALSE(cursor->IsCustomMode());
    EXPECT_FALSE(entry->drawnCursor->visible);
    EXPECT_TRUE(cursor->IsVisible()) << "the system cursor shows instead";
}

// The trail emits exactly while it is enabled and the cursor is shown; a
// click bursts only while the trail is enabled.
struct TrailCase {
    bool enabled;
    bool shown;
    bool emits;
    bool bursts;
};

TEST_F(GameCursorTest, TheTrailAndTheClickBurstFollowTheTrailFlagAndTheCursor) {
    const TrailCase cases[] = {{true, true, true, true}, {false, true, false, false}, {true, false, false, true},
                               {false, false, false, false}};
    for (const TrailCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " shown " << c.shown);
        cursor->SetVisible(c.shown);
        cursor->SetTrailEnabled(c.enabled);
        Frame();
        EXPECT_EQ(cursor->GetTrail()->IsEmitting() != 0, c.emits);
        cursor->GetClickBurst()->Stop();
        Click();
        EXPECT_EQ(cursor->GetClickBurst()->IsEmitting() != 0, c.bursts);
        Frame();
    }
    // Shown again with the trail on: the sparkles come back.
    cursor->SetVisible(true);
    cursor->SetTrailEnabled(true);
    EXPECT_TRUE(cursor->GetTrail()->IsEmitting());
}

TEST_F(GameCursorTest, TheTrailLeavesTheTipOfTheArrowAndTheBurstTheHotSpot) {
    cursor->SetVisible(true);
    cursor->SetTrailEnabled(true);
    Platform::PushMouseMotion(game->GetEngine()->GetWindow()->GetHandle(), 40, 30);
    Click();
    const Brassmoth::Vector2 at = game->guiManager->GetCursorPosition();
    const Brassmoth::Vector3 trail = cursor->GetTrail()->GetPosition();
    EXPECT_FLOAT_EQ(trail.x, at.x + 12.0f);
    EXPECT_FLOAT_EQ(trail.y, at.y - 18.0f);
    EXPECT_FLOAT_EQ(trail.z, 0.0f);
    const Brassmoth::Vector3 burst = cursor->GetClickBurst()->GetPosition();
    EXPECT_FLOAT_EQ(burst.x, at.x);
    EXPECT_FLOAT_EQ(burst.y, at.y);
}

}  // namespace
