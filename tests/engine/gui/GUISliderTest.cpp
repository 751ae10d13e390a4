/*
 * Checks sliders and scroll bars: how a drag along the track picks a step, with halves rounded up
 * and clamped ends, how positions and step counts are kept in range, where the thumb is placed for
 * a position, auto-repeat while an arrow is held, and how disabling a scroll bar reaches its
 * parts. Sliders are built directly and owned by the test; scroll bars come from the manager.
 * Input is fed straight to ProcessInput with a cursor, a held flag and a just-pressed flag, while
 * Tick advances only the clock and timers that the repeat timing reads.
 */
#include "engine/gui/GUISlider.h"

#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "tests/engine/gui/GUISceneFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Brassmoth;
using namespace GUITest;

namespace {

class GUISliderTest : public ::testing::Test {
protected:
    // Five steps along a track from (0, 0) to trackEnd, a 20 x 20 thumb.
    std::unique_ptr<GUISlider> Slider(std::uint32_t orientation, const Vector2& trackEnd, std::uint32_t steps = 5)
    {
        // The slider is 20 units larger than the track in each direction, so the 20 x 20 thumb
        // fits at the track's end.
        auto slider = std::make_unique<GUISlider>(gui.GetServices(), gui.GetSoundManager(), 1, Vector2(),
                                                  Vector2(trackEnd.x + 20.0f, trackEnd.y + 20.0f), nullptr,
                                                  orientation, Vector2(), trackEnd, steps, nullptr);
        // The thumb has no model, so these tests check only positions and input.
        slider->SetThumb(Vector2(20.0f, 20.0f), static_cast<const Model*>(nullptr));
        return slider;
    }

    // A press on the track, a drag to the cursor, the button held.
    static void Drag(GUISlider& slider, const Vector2& cursor)
    {
        // The press lands at (5, 5), on the thumb at position 0, and starts a drag; the second
        // call moves the held button to the cursor.
        slider.ProcessInput(Vector2(5.0f, 5.0f), true, true);
        slider.ProcessInput(cursor, true, false);
    }

    // One frame's time step, without the GUI's own input pass.
    void Tick()
    {
        // Each tick is 0.01 s, so 15 ticks make the 0.15 s repeat interval.
        scene.clock->Advance(0.01);
        scene.timers->Update();
    }

    GUIScroll* Scroll(std::uint32_t steps)
    {
        // The track runs 100 units along x, with a 20 x 20 thumb.
        GUIScroll* scroll = gui.CreateScroll(1, Vector2(), Vector2(120.0f, 20.0f), nullptr, 0, Vector2(),
                                             Vector2(100.0f, 0.0f), steps, nullptr);
        scroll->SetThumb(Vector2(20.0f, 20.0f), static_cast<const Model*>(nullptr));
        // The arrows lie outside the track, at x 200 and 240, so presses on them never hit the
        // thumb.
        scroll->SetIncreaseButton(Vector2(200.0f, 0.0f), Vector2(20.0f, 20.0f), nullptr);
        scroll->SetDecreaseButton(Vector2(240.0f, 0.0f), Vector2(20.0f, 20.0f), nullptr);
        return scroll;
    }

    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver};
    GUIManager& gui = *scene.gui;
    // The centres of the increase and decrease arrow buttons.
    const Vector2 increaseArrow{210.0f, 10.0f};
    const Vector2 decreaseArrow{250.0f, 10.0f};
};

}  // namespace

TEST_F(GUISliderTest, DraggingTheThumbRoundsHalvesUp)
{
    struct Case {
        const char* name;
        std::uint32_t orientation;
        Vector2 trackEnd;
        bool inverted;
        Vector2 cursor;
        std::uint32_t position;
    } cases[] = {
        {"x 47.5: t 0.375, f 1.5", 0, {100, 0}, false, {47.5f, 10}, 2},
        {"x 47: f 1.48", 0, {100, 0}, false, {47.0f, 10}, 1},
        {"the track start", 0, {100, 0}, false, {10.0f, 10}, 0},
        {"the track end", 0, {100, 0}, false, {110.0f, 10}, 4},
        {"far left clamps", 0, {100, 0}, false, {-50.0f, 10}, 0},
        {"far right clamps", 0, {100, 0}, false, {500.0f, 10}, 4},
        {"inverted: the start is the last position", 0, {100, 0}, true, {10.0f, 10}, 4},
        {"inverted: the end is 0", 0, {100, 0}, true, {110.0f, 10}, 0},
        {"vertical", 1, {0, 100}, false, {10, 47.5f}, 2},
        {"a track of no length divides by 1", 0, {0, 0}, false, {10.6f, 10}, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GUISlider> slider = Slider(c.orientation, c.trackEnd);
        slider->inverted = c.inverted;
        Drag(*slider, c.cursor);
        EXPECT_EQ(slider->GetPosition(), c.position) << c.name;
        EXPECT_TRUE(slider->IsDragging()) << c.name;
        // Releasing the button ends the drag.
        slider->ProcessInput(c.cursor, false, false);
        EXPECT_FALSE(slider->IsDragging()) << c.name;
    }
}

TEST_F(GUISliderTest, PositionsAndStepCountsStayInRange)
{
    std::unique_ptr<GUISlider> slider = Slider(0, Vector2(100.0f, 0.0f));
    slider->SetPosition(9);
    // Five steps give positions 0 to 4, so 9 is clamped to 4.
    EXPECT_EQ(slider->GetPosition(), 4u);
    slider->SetStepCount(3);
    // Reducing the step count clamps the position to the new last one, 2.
    EXPECT_EQ(slider->GetPosition(), 2u);
    slider->SetStepCount(1);
    // A step count of 1 is raised to 2, and the position to the new last one, 1.
    EXPECT_EQ(slider->GetStepCount(), 2u);
    EXPECT_EQ(slider->GetPosition(), 1u);
    // The slider's thumb reports event numbers 6 and 7 and has the slider as its parent.
    EXPECT_EQ(slider->GetThumb()->hoverEvent, 6u);
    EXPECT_EQ(slider->GetThumb()->pressEvent, 7u);
    EXPECT_EQ(slider->GetThumb()->GetParent(), slider.get());
}

TEST_F(GUISliderTest, TheThumbIsPlacedAtItsPositionAlongTheTrack)
{
    std::unique_ptr<Model> look(
        scene.models->CreateSelfMadeTemplate(0xC11, 4, 4, 1, nullptr, gui.GetCamera()));
    auto slider = std::make_unique<GUISlider>(gui.GetServices(), gui.GetSoundManager(), 1, Vector2(30.0f, 40.0f),
                                              Vector2(120.0f, 20.0f), nullptr, 0, Vector2(5.0f, 2.0f),
                                              Vector2(105.0f, 2.0f), 5, nullptr);
    slider->SetThumb(Vector2(20.0f, 16.0f), look.get());
    slider->SetPosition(2);
    // Render places the thumb from the current position.
    ASSERT_TRUE(slider->Render());
    const Matrix4& world = slider->GetThumb()->GetModel()->WorldMatrix();
    // Position 2 of 4 intervals is halfway along the 100-unit track: x = 30 + 5 + 50 and y = 40 +
    // 2.
    EXPECT_FLOAT_EQ(world[3], 30.0f + 5.0f + 50.0f);
    EXPECT_FLOAT_EQ(world[7], 40.0f + 2.0f);
    // The thumb's 20 x 16 size shows as the world matrix's scale.
    EXPECT_FLOAT_EQ(world[0], 20.0f);
    EXPECT_FLOAT_EQ(world[5], 16.0f);
    slider->inverted = true;
    slider->SetPosition(1);
    slider->Render();
    // Inverted, position 1 is placed as 4 - 1 = 3 intervals along: 75 units.
    EXPECT_FLOAT_EQ(slider->GetThumb()->GetModel()->WorldMatrix()[3], 30.0f + 5.0f + 75.0f);
    slider.reset();
}

TEST_F(GUISliderTest, HoldingAnArrowStepsAtOnceThenEveryFifteenHundredths)
{
    GUIScroll* scroll = Scroll(10);
    std::vector<std::uint32_t> positions;
    for (int frame = 0; frame < 50; ++frame) {
        Tick();
        // Only frame 0 is a fresh press; the button stays held for the remaining frames.
        scroll->ProcessInput(increaseArrow, true, frame == 0);
        positions.push_back(scroll->GetPosition());
        EXPECT_TRUE(scroll->IsDragging());
    }
    EXPECT_EQ(scroll->GetPosition(), 4u) << "0.5 s at 100 frames per second";
    // The press steps at once; after that a step comes at frames 15, 30 and 45, giving 4 after 50
    // frames.
    EXPECT_EQ(positions[0], 1u) << "at once";
    EXPECT_EQ(positions[14], 1u);
    EXPECT_EQ(positions[15], 2u) << "at 0.15 s";
    EXPECT_EQ(positions[30], 3u) << "at 0.30 s";
    EXPECT_EQ(positions[45], 4u) << "at 0.45 s";

    for (int frame = 0; frame < 10; ++frame) {
        Tick();
        // A held button away from both arrows does not step.
        scroll->ProcessInput(Vector2(400.0f, 10.0f), true, false);
    }
    EXPECT_EQ(scroll->GetPosition(), 4u) << "off the arrow the repeat pauses";
    Tick();
    scroll->ProcessInput(increaseArrow, true, false);
    // Back on the arrow, a step comes at once instead of waiting out the interval.
    EXPECT_EQ(scroll->GetPosition(), 5u) << "and starts afresh on return";
    Tick();
    scroll->ProcessInput(increaseArrow, false, false);
    EXPECT_FALSE(scroll->IsDragging());

    // With a step of 3, the first decrease goes from 5 to 2 and the one at frame 15 stops at 0.
    scroll->step = 3;
    for (int frame = 0; frame < 16; ++frame) {
        Tick();
        scroll->ProcessInput(decreaseArrow, true, frame == 0);
    }
    EXPECT_EQ(scroll->GetPosition(), 0u) << "5 - 3, then 2 - 3 stops at 0";
    Tick();
    scroll->ProcessInput(decreaseArrow, false, false);
    for (int frame = 0; frame < 16; ++frame) {
        Tick();
        scroll->ProcessInput(increaseArrow, true, frame == 0);
    }
    // Increasing with a step of 3 goes from 0 to 3 at once and to 6 at frame 15.
    EXPECT_EQ(scroll->GetPosition(), 6u);
    for (int frame = 0; frame < 16; ++frame) {
        Tick();
        scroll->ProcessInput(increaseArrow, true, false);
    }
    // The hold goes on without a new press; the next repeat at frame 30 reaches 9, the last
    // position of ten steps.
    EXPECT_EQ(scroll->GetPosition(), 9u) << "the last position holds";
}

TEST_F(GUISliderTest, ADisabledScrollBarIgnoresItsArrowsAndThumb)
{
    GUIScroll* scroll = Scroll(10);
    scroll->SetEnabled(false);
    EXPECT_EQ(scroll->GetState(), GUISliderState::Disabled);
    EXPECT_FALSE(scroll->GetIncreaseButton()->IsEnabled());
    EXPECT_FALSE(scroll->GetThumb()->IsEnabled());
    for (int frame = 0; frame < 20; ++frame) {
        Tick();
        // While disabled, input on an arrow is not handled, however long it is held.
        EXPECT_FALSE(scroll->ProcessInput(increaseArrow, true, frame == 0));
    }
    Drag(*scroll, Vector2(110.0f, 10.0f));
    EXPECT_EQ(scroll->GetPosition(), 0u);
    scroll->SetEnabled(true);
    EXPECT_TRUE(scroll->GetDecreaseButton()->IsEnabled());
    Drag(*scroll, Vector2(110.0f, 10.0f));
    // Once enabled again, the same drag to the track's end reaches 9.
    EXPECT_EQ(scroll->GetPosition(), 9u);

    // The scroll bar's thumb and arrows report event numbers 8 to 11.
    EXPECT_EQ(scroll->GetThumb()->hoverEvent, 8u);
    EXPECT_EQ(scroll->GetThumb()->pressEvent, 9u);
    EXPECT_EQ(scroll->GetIncreaseButton()->hoverEvent, 10u);
    EXPECT_EQ(scroll->GetDecreaseButton()->pressEvent, 11u);
    EXPECT_FLOAT_EQ(scroll->GetThumb()->GetDepth(), -15.02f) << "the thumb lies in front of the arrows";
    EXPECT_FLOAT_EQ(scroll->GetIncreaseButton()->GetDepth(), -15.01f);
}
