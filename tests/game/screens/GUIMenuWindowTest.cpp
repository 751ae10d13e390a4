// Menu windows over the running background on the built game's data: the
// turn rule, the frame unrolling and rolling up, the controls' fade, the
// window sounds and the zoom with the background.

#include "engine/gui/GUIButton.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/sound/Sound.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"
#include "gametools/GUITextPrinter.h"
#include "tests/game/screens/BackgroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Quillmoor::GUIControl;
using Quillmoor::GUIMenuWindow;

bool MenuShown(const Brassmoth::GUIWindow* window) {
    return (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
}

// The fixture holds its windows and controls in vectors of unique_ptr, so references handed out by
// MakeWindow and AddButton stay valid as the vectors grow. The destructor releases the controls
// before the windows they were added to.
class GUIMenuWindowTest : public MenuTest::BackgroundFixture {
protected:
    GUIMenuWindowTest() { DrawThroughRecording(); }  // no test here reads a picture back
    ~GUIMenuWindowTest() override {
        controls.clear();
        windows.clear();
    }

    // The resource set first (the screens are made from it), then the
    // background started.
    void StartWithData() {
        Start();
        LoadGameData();
        background->Start();
    }

    // Each window is built over the background's one menu frame. The style number picks the frame
    // and sounds: the tests below show that style 0 plays neither window sound while styles 1 to 3
    // do.
    GUIMenuWindow& MakeWindow(std::uint32_t style) {
        windows.push_back(std::make_unique<GUIMenuWindow>(engine.get(), sounds.get(), data.get(), manager.get(), style,
                                                          background->GetMenuFrame()));
        return *windows.back();
    }

    // A button of the small window with its opening animation.
    GUIControl& AddButton(GUIMenuWindow& window) {
        // Always the first button model of the small window, with the small button's selection and
        // text areas, parented to the window's frame window.
        const Quillmoor::MenuModels& menus = data->GetMenuModels();
        controls.push_back(std::make_unique<GUIControl>(
            engine.get(), data.get(), Quillmoor::GUIControlKind::Button, menus.smallWindow.buttons[0],
            menus.controls.buttonSmall.button, menus.controls.buttonSmall.selectionArea,
            menus.controls.buttonSmall.textArea, window.GetFrameWindow()));
        // Registered with the window, so AnyControlBusy and the window's fade cover this button.
        window.AddControl(controls.back().get());
        return *controls.back();
    }

    // Frames with the windows updated in order, the resource set handed over
    // when asked for.
    bool Run(const std::function<bool()>& done, int limit = 1000) {
        // The done check also hands the resource set to the background whenever it waits for one.
        // The update step then runs the windows in creation order, which decides which window
        // takes the turn first.
        return FramesUntil(
            [&] {
                if (background->IsWaitingForResources()) background->SetResources(data.get());
                return done();
            },
            limit, [this] {
                for (auto& window : windows) window->Update();
            });
    }
    void Frames(int count) {
        // Each Run here has a predicate that is already met, so a count of calls stands for that
        // many frames as the tests use it.
        for (int i = 0; i < count; ++i) Run([] { return true; });
    }

    // The animation position between whole frames, frame + (next − frame) × blend. For example,
    // frame 10, next 11 and blend 0.25 give 10.25.
    float FrameAnimationPosition(const GUIMenuWindow& window) {
        const Brassmoth::AnimationControl* animation = window.GetFrameWindow()->GetModel()->GetAnimationControl();
        const float frame = static_cast<float>(animation->GetFrame());
        return frame + (static_cast<float>(animation->GetNextFrame()) - frame) * animation->GetBlend();
    }

    std::vector<std::unique_ptr<GUIMenuWindow>> windows;
    std::vector<std::unique_ptr<GUIControl>> controls;
};

TEST_F(GUIMenuWindowTest, WindowsTakeTurnsAndFadeTheirControlsAroundTheFrame) {
    StartWithData();
    // The window made first updates first in Run, so it gets the turn even though both open in the
    // same frame.
    GUIMenuWindow& first = MakeWindow(2);
    GUIMenuWindow& second = MakeWindow(1);
    GUIControl& button = AddButton(first);
    first.SetTitle(u"First");
    first.SetOpen(true);
    second.SetOpen(true);

    // Nothing opens before the background's start has ended.
    ASSERT_TRUE(Run([this] { return manager->shown != 0; }));
    EXPECT_EQ(background->state, 4);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());

    // Sound 4 is stopped first, so a playing state afterwards can only come from this opening.
    sounds->StopSound(4);
    Frames(1);
    EXPECT_TRUE(first.IsOpen()) << "the first to update takes the turn";
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(manager->turn, 0);
    EXPECT_EQ(background->GetMessagePrinter().GetText(), u"First") << "the title goes to the background";
    EXPECT_EQ(sounds->GetSoundState(4), Brassmoth::SoundPlaying) << "style 2 plays the appear sound";
    EXPECT_TRUE(first.GetFrame()->IsBusy());

    // The frame unrolls at 32 frames per second and turns opaque over its
    // first 15 frames (as its animation stands when the window updates); the
    // controls wait at alpha 0.
    int busyFrames = 0;
    float positionAtUpdate = 0.0f;
    // The frame's animation position is read just before Update, so the expected alpha matches
    // what the window saw. A position of 7.5 expects alpha 0.5, and from 15 on the clamp holds it
    // at 1. The tolerance of 0.6/255 is under one 8-bit step.
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (first.GetFrame()->IsBusy()) {
                ++busyFrames;
                EXPECT_EQ(first.GetColor().w, 0.0f);
                if (MenuShown(button.GetContentWindow())) {
                    EXPECT_EQ(button.GetContentWindow()->GetColor().w, 0.0f);
                }
                EXPECT_NEAR(first.GetFrameWindow()->GetColor().w, std::clamp(positionAtUpdate / 15.0f, 0.0f, 1.0f),
                            0.6f / 255.0f);
            }
            return !first.AnyControlBusy();
        },
        1000,
        [&] {
            positionAtUpdate = FrameAnimationPosition(first);
            first.Update();
            second.Update();
        }));
    const std::uint32_t frames = first.GetFrameWindow()->GetModel()->GetFrameCount();
    // The busy frames times FrameSeconds should equal the unroll time within three frames. A model
    // of 33 frames, for instance, gives (33 − 1) / 32 = 1 s.
    EXPECT_NEAR(busyFrames * FrameSeconds, (frames - 1) / 32.0, 3 * FrameSeconds);
    EXPECT_TRUE(MenuShown(button.GetContentWindow())) << "the button swaps in after its opening";
    EXPECT_FALSE(MenuShown(button.GetAnimatedWindow()));

    // Full alpha 0.25 s after the opening.
    Frames(12);
    // After twelve more frames the window is still short of full alpha, and it reaches exactly 1
    // on the thirteenth.
    EXPECT_LT(first.GetColor().w, 1.0f);
    Frames(1);
    EXPECT_EQ(first.GetColor().w, 1.0f);
    EXPECT_NEAR(button.GetContentWindow()->GetColor().w, 1.0f, 1e-6f);
    EXPECT_FALSE(second.IsOpen());

    // Closing: the disappear sound at once, a fade of 0.125 s, the frame
    // rolls up, and then the second window opens.
    sounds->StopSound(5);
    first.SetOpen(false);
    Frames(1);
    EXPECT_EQ(sounds->GetSoundState(5), Brassmoth::SoundPlaying);
    Frames(5);
    // Six frames in, the fade has not finished; on the seventh, alpha is exactly 0 and the frame
    // starts its closing range.
    EXPECT_GT(first.GetColor().w, 0.0f);
    Frames(1);
    EXPECT_EQ(first.GetColor().w, 0.0f);
    EXPECT_TRUE(first.GetFrame()->IsBusy()) << "rolling up";
    EXPECT_EQ(first.GetFrameWindow()->GetModel()->GetAnimationControl()->GetCurrentRange(),
              static_cast<std::int32_t>(GUIControl::ClosingRange));
    // The second window gets the turn only once the first has rolled up and hidden its frame.
    ASSERT_TRUE(Run([&] { return second.IsOpen(); }));
    EXPECT_FALSE(MenuShown(first.GetFrameWindow()));
    EXPECT_FALSE(first.GetFrame()->IsShown());
}

TEST_F(GUIMenuWindowTest, OnlyFramedStylesPlayTheWindowSounds) {
    StartWithData();
    ASSERT_TRUE(Run([this] { return manager->shown != 0; }));
    // One silent style and one framed style are tried in turn, each opened and closed in full
    // before the next.
    for (std::uint32_t style : {0u, 3u}) {
        SCOPED_TRACE(style);
        GUIMenuWindow& window = MakeWindow(style);
        sounds->StopSound(4);
        sounds->StopSound(5);
        window.SetOpen(true);
        ASSERT_TRUE(Run([&] { return window.IsOpen(); }));
        EXPECT_EQ(sounds->GetSoundState(4), style == 0 ? Brassmoth::SoundStopped : Brassmoth::SoundPlaying);
        if (style == 0) {
            // Only for style 0 does the test pin the frame animation speed, at 42.
            EXPECT_FLOAT_EQ(window.GetFrameWindow()->GetModel()->GetAnimationControl()->GetSpeed(), 42.0f);
        }
        ASSERT_TRUE(Run([&] { return window.GetColor().w == 1.0f; }));
        window.SetOpen(false);
        Frames(1);
        EXPECT_EQ(sounds->GetSoundState(5), style == 0 ? Brassmoth::SoundStopped : Brassmoth::SoundPlaying);
        // The next style's window waits for the turn, so it is released here before the loop goes
        // on.
        ASSERT_TRUE(Run([&] { return manager->turn != 0; }));
    }
}

TEST_F(GUIMenuWindowTest, WindowsOpenedWithTheBackgroundZoomItInAndOut) {
    StartWithData();
    ASSERT_TRUE(Run([this] { return background->state == 6; }));
    // In a level: the background has faded out, its zoom board is hidden.
    background->FadeOut();
    ASSERT_TRUE(Run([this] { return background->IsTransitionDone(); }));
    EXPECT_TRUE(manager->CanAppear());
    std::vector<int> states{background->state};
    // A state is appended only when it differs from the last one recorded, so the vector lists
    // transitions, not frames.
    const auto record = [&] {
        if (states.back() != background->state) states.push_back(background->state);
    };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        GUIMenuWindow& window = MakeWindow(1);
        GUIControl& button = AddButton(window);
        // Setting withBackground asks for the background zoom on opening. The button must stay
        // hidden until the zoom is in.
        window.withBackground = 1;
        window.SetOpen(true);
        ASSERT_TRUE(Run([&] {
            record();
            if (window.IsOpen() && !background->IsZoomedIn()) {
                EXPECT_FALSE(button.IsShown()) << "waits for the zoom";
            }
            return window.GetColor().w == 1.0f;
        }));
        EXPECT_TRUE(background->IsZoomedIn());
        // With zoomBack set before closing, the background zooms back out. Both zoomStarted and
        // zoomBack are 0 again afterwards.
        window.zoomBack = 1;
        window.SetOpen(false);
        ASSERT_TRUE(Run([&] {
            record();
            return manager->turn != 0 && !background->IsZoomedIn() && background->state == 6;
        }));
        EXPECT_EQ(window.zoomStarted, 0);
        EXPECT_EQ(window.zoomBack, 0);
        // Waiting for the transition makes the second use start from the same background state as
        // the first.
        ASSERT_TRUE(Run([&] { return background->IsTransitionDone(); }));
    }
    // Each use passes the same four states, 7, 8, 5 and 6, after the starting 6.
    EXPECT_EQ(states, (std::vector<int>{6, 7, 8, 5, 6, 7, 8, 5, 6}));
}

TEST_F(GUIMenuWindowTest, AWindowLeftZoomStartedOpensAgainAfterFadeOut) {
    StartWithData();
    ASSERT_TRUE(Run([this] { return background->state == 6; }));
    background->FadeOut();
    ASSERT_TRUE(Run([this] { return background->IsTransitionDone(); }));
    GUIMenuWindow& window = MakeWindow(2);
    window.withBackground = 1;
    window.SetOpen(true);
    ASSERT_TRUE(Run([&] { return window.GetColor().w == 1.0f; }));
    window.SetOpen(false);  // closed without zooming back
    ASSERT_TRUE(Run([&] { return manager->turn != 0; }));
    // Closing without zoomBack leaves zoomStarted at 1.
    EXPECT_EQ(window.zoomStarted, 1);

    // A level has loaded; later the same window is asked to open again.
    background->FadeOut();
    ASSERT_TRUE(Run([&] { return background->IsTransitionDone(); }));
    window.SetOpen(true);
    ASSERT_TRUE(Run([&] { return window.GetColor().w == 1.0f; }));
    EXPECT_TRUE(background->IsZoomedIn());
    EXPECT_EQ(background->state, 8);
}

}  // namespace
