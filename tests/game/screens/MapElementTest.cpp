// One level-map marker on a real engine with the built resource set: its
// windows and hit button, states and frames, the check-point look remade
// with the button kept under the cursor and in the detecter's list, and a
// marker of an unknown type without model or button.

#include "game/screens/GUIMapElement.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "gametools/GUIDoubleClickDetecter.h"
#include "tests/game/screens/MenuScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Quillmoor::GUIMapElement;
using Quillmoor::LevelMapElement;
namespace State = Quillmoor::MapMarkerState;

class MapElementTest : public ScreenTest::MenuScreenFixture {
protected:
    // The world is started first because the detecter is built on the running engine.
    MapElementTest() : MenuScreenFixture(Drawing::Recording) {
        StartWorld();
        detecter = std::make_unique<GameTools::GUIDoubleClickDetecter>(engine.get());
    }
    // Releasing the detecter in the destructor body puts it before the base fixture's destructor
    // runs.
    ~MapElementTest() override { detecter.reset(); }

    // Builds a marker from a map element whose translation (x, y) sits at placement indices 3 and
    // 7, handing it the fixture's resources and detecter.
    std::unique_ptr<GUIMapElement> Make(std::uint32_t type, float x, float y, std::uint32_t stage = 0,
                                        std::uint32_t level = 0) {
        LevelMapElement element;
        element.type = type;
        element.placement[3] = x;
        element.placement[7] = y;
        element.stage = stage;
        element.level = level;
        return std::make_unique<GUIMapElement>(engine.get(), resources, detecter.get(), nullptr, element);
    }

    // Requires a window that has a model; the returned frame is the one the marker's state or role
    // selects.
    static std::uint32_t FrameOf(const Brassmoth::GUIWindow* window) {
        const Brassmoth::AnimationControl* animation = window->GetModel()->GetAnimationControl();
        return animation->GetFrame();
    }

    // A frame whose update is the detecter's (after the GUI's input step).
    std::function<void()> Detect() {
        return [this] { detecter->Update(); };
    }

    std::unique_ptr<GameTools::GUIDoubleClickDetecter> detecter;
};

TEST_F(MapElementTest, AMarkerIsItsModelAShadowAndAHitButtonOverTheModel) {
    struct Case {
        std::uint32_t type;
        const Brassmoth::Model* model;
        float half;  // the built marker models' half extent
    };
    const Quillmoor::MapModels& models = resources->GetMapModels();
    // Types 0 to 3 are start, finish, check point and path; the built start, finish and
    // check-point models span 36 pixels and the path 28.
    const std::vector<Case> cases = {
        {0, models.start, 18}, {1, models.finish, 18}, {2, models.checkPoint, 18}, {3, models.path, 14}};
    for (const Case& c : cases) {
        std::unique_ptr<GUIMapElement> marker = Make(c.type, 300, 200);
        ASSERT_NE(marker->GetMarkerWindow()->GetModel(), nullptr) << c.type;
        EXPECT_EQ(marker->GetMarkerWindow()->GetModel()->GetName(), c.model->GetName()) << c.type;
        EXPECT_EQ(marker->GetShadowWindow()->GetModel()->GetName(), c.model->GetName()) << c.type;
        // The marker draws on layer 2, above its shadow on layer 1.
        EXPECT_EQ(marker->GetMarkerWindow()->GetLayer(), 2u);
        EXPECT_EQ(marker->GetShadowWindow()->GetLayer(), 1u);
        EXPECT_FALSE(marker->IsVisible()) << "not yet visible";
        Brassmoth::GUIButton* button = marker->GetButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetParent(), marker->GetMarkerWindow());
        // The hit button is centred on the marker: a path at (300, 200) gets a button from 286 to
        // 314 in x and 186 to 214 in y.
        EXPECT_NEAR(button->GetAbsolutePosition().x, 300 - c.half, 0.01f) << c.type;
        EXPECT_NEAR(button->GetAbsolutePosition().y, 200 - c.half, 0.01f) << c.type;
        EXPECT_NEAR(button->size.x, 2 * c.half, 0.01f) << c.type;
        EXPECT_NEAR(button->size.y, 2 * c.half, 0.01f) << c.type;
        const Brassmoth::Matrix4& shadow = marker->GetShadowWindow()->GetModel()->WorldMatrix();
        // The shadow's translation is the marker's offset by +2 in x and −2 in y.
        EXPECT_FLOAT_EQ(shadow[3], 302.0f);
        EXPECT_FLOAT_EQ(shadow[7], 198.0f);
        // One frame after being shown, the shadow holds its fixed frame and the marker frame 0.
        marker->SetVisible(true);
        Frame([] {});
        EXPECT_EQ(FrameOf(marker->GetShadowWindow()), GUIMapElement::ShadowFrame);
        EXPECT_EQ(FrameOf(marker->GetMarkerWindow()), 0u);
    }
}

TEST_F(MapElementTest, StatesShowTheirFramesAndEnableTheButtonBelowLocked) {
    std::unique_ptr<GUIMapElement> marker = Make(0, 300, 200);
    marker->SetVisible(true);
    marker->SetAlpha(0.25f);
    // Each state's value is the marker's animation frame, and the button is enabled only for
    // states ordered below Locked.
    for (std::uint32_t state : {State::Reachable, State::Passed, State::Selected, State::Locked}) {
        marker->SetState(state);
        Frame([] {});
        EXPECT_EQ(FrameOf(marker->GetMarkerWindow()), state);
        EXPECT_EQ(marker->GetButton()->IsEnabled(), state < State::Locked) << state;
    }
    EXPECT_NEAR(marker->GetMarkerWindow()->GetColor().w, 1.0f, 0.01f) << "a state below 4 makes the marker opaque";
    // SetAlpha carries over to the shadow window as well.
    marker->SetAlpha(0.25f);
    EXPECT_NEAR(marker->GetShadowWindow()->GetColor().w, 0.25f, 0.01f);
    // Inactive outranks state: setting Reachable leaves the button disabled until SetVisible(true)
    // clears the inactive flag.
    marker->SetInactive();
    marker->SetState(State::Reachable);
    EXPECT_FALSE(marker->GetButton()->IsEnabled()) << "an inactive marker's button stays disabled";
    marker->SetVisible(true);
    EXPECT_FALSE(marker->IsInactive());
    EXPECT_TRUE(marker->GetButton()->IsEnabled());
}

TEST_F(MapElementTest, TheCheckPointLookKeepsTheButtonWatchedAndADoubleClickStillCounts) {
    std::unique_ptr<GUIMapElement> marker = Make(3, 300, 200);
    marker->SetVisible(true);
    marker->SetState(State::Reachable);
    marker->SetAlpha(0.5f);
    Brassmoth::GUIButton* button = marker->GetButton();
    // Cursor over the button, then a press and a release over two frames make the first click.
    MoveCursorOver(button);
    Frame(Detect());

    SetButton(true);
    Frame(Detect());
    SetButton(false);
    Frame(Detect());
    // The first click selected it: its look changes between the two clicks.
    marker->ShowCheckPoint(true);
    marker->SetState(State::Selected);
    EXPECT_TRUE(marker->ShowsCheckPoint());
    EXPECT_EQ(marker->GetMarkerWindow()->GetModel()->GetName(), resources->GetMapModels().pathCheckPoint->GetName());
    EXPECT_EQ(marker->GetButton(), button);
    EXPECT_EQ(button->GetParent(), marker->GetMarkerWindow());
    EXPECT_TRUE(marker->IsVisible());
    // 36 = 2 × 18, the check-point look's extent, against 28 for the plain path.
    EXPECT_NEAR(button->size.x, 36.0f, 0.01f) << "measured again on the larger look";
    Frame(Detect());
    EXPECT_EQ(FrameOf(marker->GetShadowWindow()), GUIMapElement::ShadowFrame);
    EXPECT_EQ(FrameOf(marker->GetMarkerWindow()), State::Selected);
    // The second click, made after the look changed, still pairs with the first into a
    // double-click.
    SetButton(true);
    Frame(Detect());
    SetButton(false);
    Frame(Detect());
    EXPECT_TRUE(marker->IsDoubleClicked());

    // Hidden with its marker, and never double-clicked while locked.
    marker->SetVisible(false);
    // The button hides together with its marker.
    EXPECT_FALSE(button->IsVisible());
    marker->SetVisible(true);
    marker->SetState(State::Locked);
    // A one-second frame puts time between the earlier clicks and the two below.
    Frame(Detect(), 1.0);
    for (int click = 0; click < 2; ++click) {
        SetButton(true);
        Frame(Detect());
        SetButton(false);
        Frame(Detect());
    }
    // The detecter itself sees the double-click, but a locked marker does not report it.
    EXPECT_TRUE(detecter->IsDoubleClicked());
    EXPECT_FALSE(marker->IsDoubleClicked());
}

TEST_F(MapElementTest, AMarkerOfAnUnknownTypeHasNoModelAndNoButton) {
    // Counts taken before the marker exists, so the check after its scope shows it removed every
    // window it added.
    const std::uint32_t windows = engine->GetGUIManager()->GetWindows().GetCount();
    const std::uint32_t buttons = engine->GetGUIManager()->GetButtons().GetCount();
    {
        // Type 7 matches no marker model; stage 1 and level 2 are still kept.
        std::unique_ptr<GUIMapElement> marker = Make(7, 300, 200, 1, 2);
        EXPECT_EQ(marker->GetMarkerWindow()->GetModel(), nullptr);
        EXPECT_EQ(marker->GetShadowWindow()->GetModel(), nullptr);
        EXPECT_EQ(marker->GetButton(), nullptr);
        // No button is registered with the GUI manager for it.
        EXPECT_EQ(engine->GetGUIManager()->GetButtons().GetCount(), buttons);
        marker->SetVisible(true);
        marker->SetState(State::Selected);
        marker->SetAlpha(0.5f);
        // Without model or button these calls must do no harm, and hover and click queries stay
        // false.
        marker->UpdateHover(true);
        marker->ShowCheckPoint(true);
        EXPECT_TRUE(marker->IsVisible());
        EXPECT_FALSE(marker->IsHovered());
        EXPECT_FALSE(marker->IsClicked());
        EXPECT_FALSE(marker->IsDoubleClicked());
        EXPECT_EQ(marker->GetStage(), 1u);
        EXPECT_EQ(marker->GetLevel(), 2u);
    }
    EXPECT_EQ(engine->GetGUIManager()->GetWindows().GetCount(), windows);
}

}  // namespace
