#pragma once

// A real engine over a fresh folder, its window at the GUI's virtual size
// (800 x 600, as the framework sets it) on the test display, under a manual
// clock: frames advance by a fixed step, the left mouse button and the
// cursor are fed through the window layer, and the drawn frame is read back
// by GUI position (origin bottom-left, y up).

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RenderSystemFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace ScreenTest {

using RenderTest::Rgb;

// Pixels of GUI quads read back within tolerance.
inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 10) {
    return RenderTest::NearRgb(actual, expected, tolerance);
}

class ScreenFixture : public TestSupport::EngineFixture {
protected:
    static constexpr double Step = 0.02;

    ScreenFixture() { settings.videoMode = "800x600x32"; }
    ~ScreenFixture() override { engine.reset(); }

    void Start() {
        Build();
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
    }

    // One frame of the engine around update (the screens' part): the clock
    // moves on by seconds first.
    void Frame(const std::function<void()>& update, double seconds = Step) {
        clock->Advance(seconds);
        engine->BeginFrame();
        update();
        engine->EndFrame(0);
    }

    // The pixel of the last presented frame at a GUI position.
    Rgb PixelAt(float x, float y) {
        engine->GetRenderSystem()->CaptureScreen(captured);
        const std::size_t column = static_cast<std::size_t>(x);
        const std::size_t row = static_cast<std::size_t>(y);
        const std::uint8_t* p =
            captured.GetData() + (row * captured.GetWidth() + column) * captured.GetBytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    }

    Platform::ScopedManualClock clock;
    Brassmoth::Image captured;
};

}  // namespace ScreenTest
