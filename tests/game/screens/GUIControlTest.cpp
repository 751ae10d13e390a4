// Menu controls made from the built game's menu models: the widget of each
// kind from its factory, laid out by the models' bounds (taken from the data
// builder's own table), the opening and closing animations, the scroll bars'
// parts, the name edit box's limits, and frame numbers written past a
// model's frames.

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUISlider.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "game/screens/GUIControl.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/MenuModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace {

using Brassmoth::Vector2;
using Quillmoor::GUIControl;
namespace Kind = Quillmoor::GUIControlKind;

// Builds menu controls from the built game's menu models through GUIControl and checks them
// against the data builder's rectangles, which Bounds looks up by model name. Make keeps each
// control alive in the fixture's list. Run steps frames, setting every control to full colour and
// updating it as a menu window would, until a condition holds. StartWithData starts the game and
// then loads its data; StartWithWelcomeLine first rebuilds a copy of the game with a narrower
// welcome-line model, so the name box's width limit changes. Positions are compared per component
// within 1e-3.
bool ControlShown(const Brassmoth::GUIWindow* window) {
    return (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
}

// The data builder's rectangle of a menu model ("controls\\scroll_h").
struct Rect {
    float x0, y0, x1, y1;
    Vector2 Corner() const { return Vector2(x0, y0); }
    Vector2 Far() const { return Vector2(x1, y1); }
    Vector2 Size() const { return Vector2(x1 - x0, y1 - y0); }
};

// Matches the full data path, so callers pass the name relative to the menus' models folder, with
// backslashes. An unknown name records a failure and returns an all-zero rectangle so the test can
// go on.
Rect Bounds(const std::string& name) {
    for (const DataBuild::MenuModel& model : DataBuild::MenuModels())
        if (model.name == "data\\ui\\menus\\models\\" + name)
            return Rect{model.x0, model.y0, model.x1, model.y1};
    ADD_FAILURE() << "no model " << name;
    return Rect{};
}

Vector2 Minus(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }

// The do-while(0) makes the macro one statement; each argument is evaluated once into a copy
// before both components are compared.
#define EXPECT_VECTOR(actual, expected)                  \
    do {                                                 \
        const Vector2 a_ = (actual), e_ = (expected);    \
        EXPECT_NEAR(a_.x, e_.x, 1e-3f) << #actual " x"; \
        EXPECT_NEAR(a_.y, e_.y, 1e-3f) << #actual " y"; \
    } while (0)

class GUIControlTest : public MenuTest::BackgroundFixture {
protected:
    GUIControlTest() { DrawThroughRecording(); }  // no test here reads a picture back
    // The controls are destroyed in the destructor body, while the fixture's engine and data still
    // exist.
    ~GUIControlTest() override { made.clear(); }

    void StartWithData() {
        Start(false);
        // Data is loaded after Start because Make hands data.get() to every control.
        LoadGameData();
    }

    // StartWithData over a copy of the built game whose welcome-line model
    // (background\\text_area) is only `width` wide.
    void StartWithWelcomeLine(float width) {
        // The built data and ui folders are copied, so the rewrite never touches the shared build.
        std::filesystem::create_directories(dir.File("game"));
        std::filesystem::copy(MenuTest::GameRoot + "/data", dir.File("game/data"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(MenuTest::GameRoot + "/ui", dir.File("game/ui"), std::filesystem::copy_options::recursive);
        {
            DataBuild::GameFolder folder(dir.File("game"));
            // The new plane keeps the line's left edge and height but spans only width: with 200
            // the line ends at x0 + 200.
            const Rect line = Bounds("background\\text_area");
            DataBuild::WriteModel(folder, "data\\ui\\menus\\models\\background\\text_area",
                                  DataBuild::StaticModel(DataBuild::Plane(line.x0, line.y0, line.x0 + width, line.y1, 0)),
                                  DataBuild::TextureMaterial("ui\\menus\\models\\controls\\menu_looks.jpg"));
        }
        // Starting over the copy makes the engine read the rewritten model.
        settings.rootDirectory = dir.File("game");
        StartWithData();
    }

    GUIControl& Make(std::uint32_t kind, const Brassmoth::Model* animated, const Brassmoth::Model* content,
                     const Brassmoth::Model* hitArea = nullptr, const Brassmoth::Model* textArea = nullptr) {
        // Each control is owned by made, so the reference returned stays valid until the fixture
        // clears the list, even when the vector grows.
        made.push_back(std::make_unique<GUIControl>(engine.get(), data.get(), kind, animated, content, hitArea,
                                                    textArea, nullptr));
        return *made.back();
    }

    // Frames with every control updated at full colour, as a menu window does.
    bool Run(const std::function<bool()>& done, int limit = 500) {
        // On each frame, every made control gets full colour and an update; done is polled until
        // it holds or limit frames pass.
        return FramesUntil(done, limit, [this] {
            for (auto& control : made) {
                control->SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
                control->Update();
            }
        });
    }

    const Quillmoor::MenuModels& Menus() const { return data->GetMenuModels(); }

    std::vector<std::unique_ptr<GUIControl>> made;
};

TEST_F(GUIControlTest, EachKindComesFromItsFactoryAndLiesWhereItsModelsLie) {
    StartWithData();
    const Quillmoor::MenuModels& menus = Menus();

    GUIControl& frame = Make(Kind::Window, menus.smallWindow.window, menus.smallWindow.window, nullptr,
                             menus.smallWindow.windowArea);
    EXPECT_EQ(frame.GetAnimatedWindow(), frame.GetContentWindow()) << "a plain window is its own animation";
    EXPECT_TRUE(frame.GetContentWindow()->hasTextRect);
    // A window's text rectangle is the window-area model's rectangle, with offset and size taken
    // straight from the builder.
    EXPECT_VECTOR(frame.GetContentWindow()->textRectOffset, Bounds("small_window\\window_area").Corner());
    EXPECT_VECTOR(frame.GetContentWindow()->textRectSize, Bounds("small_window\\window_area").Size());
    EXPECT_FALSE(frame.GetContentWindow()->hasHitRect);

    GUIControl& button = Make(Kind::Button, menus.smallWindow.buttons[0], menus.controls.buttonSmall.button,
                              menus.controls.buttonSmall.selectionArea, menus.controls.buttonSmall.textArea);
    ASSERT_NE(button.GetButton(), nullptr);
    EXPECT_EQ(button.GetContentWindow(), button.GetButton());
    ASSERT_NE(button.GetAnimatedWindow(), nullptr);
    // The button's animated window is a separate window that starts hidden.
    EXPECT_NE(button.GetAnimatedWindow(), button.GetContentWindow());
    EXPECT_FALSE(ControlShown(button.GetAnimatedWindow()));
    EXPECT_TRUE(button.GetButton()->hasHitRect);
    EXPECT_VECTOR(button.GetButton()->hitRectOffset, Bounds("controls\\button_small_selection_area").Corner());
    EXPECT_VECTOR(button.GetButton()->hitRectSize, Bounds("controls\\button_small_selection_area").Size());
    EXPECT_VECTOR(button.GetButton()->textRectOffset, Bounds("controls\\button_small_text_area").Corner());
    EXPECT_VECTOR(button.GetButton()->textRectSize, Bounds("controls\\button_small_text_area").Size());
    // The anchor is the content model's corner, which later positions are measured from.
    EXPECT_VECTOR(button.GetAnchor(), Bounds("controls\\button_small").Corner());

    GUIControl& check = Make(Kind::CheckBox, menus.options.fullscreenCheckBox, menus.controls.checkBox);
    ASSERT_NE(check.GetCheckBox(), nullptr);
    EXPECT_NE(check.GetAnimatedWindow(), nullptr);

    GUIControl& name = Make(Kind::NameEditBox, menus.smallWindow.edit, menus.smallWindow.edit);
    ASSERT_NE(name.GetEditBox(), nullptr);
    EXPECT_EQ(name.GetAnimatedWindow(), nullptr) << "a one-frame model gives no animation";
    // The name box stays at the origin because no animated model moves it.
    EXPECT_VECTOR(name.GetContentWindow()->position, Vector2(0.0f, 0.0f));

    // A button whose animated model has one frame: no animated window, the
    // button moved by the offset between the two models.
    GUIControl& still = Make(Kind::Button, menus.smallWindow.edit, menus.controls.buttonSmall.button);
    EXPECT_EQ(still.GetAnimatedWindow(), nullptr);
    // Worked: with the edit model's corner at (300, 200) and the button model's at (100, 50), the
    // button sits at (200, 150).
    EXPECT_VECTOR(still.GetContentWindow()->position,
                  Minus(Bounds("small_window\\edit").Corner(), Bounds("controls\\button_small").Corner()));

    GUIControl& slider = Make(Kind::ScrollHorizontal, menus.options.sliderMusic, menus.controls.scrollH.track);
    ASSERT_NE(slider.GetScroll(), nullptr);
    // A slider gets no animated window either.
    EXPECT_EQ(slider.GetAnimatedWindow(), nullptr);

    // The opening and closing ranges, at 32 frames per second.
    for (GUIControl* control : {&frame, &button, &check}) {
        // Range 0 opens from frame 0 to the last and range 1 closes from the last back to 0. At 32
        // frames per second, a 17-frame model opens in 0.5 s.
        const Brassmoth::AnimationControl* animation = control->GetAnimatedWindow()->GetModel()->GetAnimationControl();
        const std::uint32_t last = animation->GetFrameCount() - 1;
        ASSERT_GT(last, 0u);
        EXPECT_EQ(animation->GetRanges().at(0).first, 0u);
        EXPECT_EQ(animation->GetRanges().at(0).last, last);
        EXPECT_EQ(animation->GetRanges().at(1).first, last);
        EXPECT_EQ(animation->GetRanges().at(1).last, 0u);
        EXPECT_FLOAT_EQ(animation->GetSpeed(), 32.0f);
        EXPECT_FALSE(animation->GetLoop());
    }
}

TEST_F(GUIControlTest, ABusyOpeningSwapsToTheWidgetAndTheClosingHidesTheAnimation) {
    StartWithData();
    const Quillmoor::MenuModels& menus = Menus();
    GUIControl& button = Make(Kind::Button, menus.smallWindow.buttons[0], menus.controls.buttonSmall.button,
                              menus.controls.buttonSmall.selectionArea, menus.controls.buttonSmall.textArea);
    // Built on a one-frame model, so Show has no animation to run for it.
    GUIControl& still = Make(Kind::Button, menus.smallWindow.edit, menus.controls.buttonBig.button);
    EXPECT_FALSE(button.IsShown());

    button.Show();
    still.Show();
    // Show starts the opening: the animated window shows while the content waits hidden. The
    // one-frame control is never busy.
    EXPECT_TRUE(button.IsBusy());
    EXPECT_FALSE(still.IsBusy());
    EXPECT_TRUE(ControlShown(button.GetAnimatedWindow()));
    EXPECT_FALSE(ControlShown(button.GetContentWindow()));
    int busyFrames = 0;
    ASSERT_TRUE(Run([&] {
        busyFrames += button.IsBusy() ? 1 : 0;
        return !button.IsBusy();
    }));
    // One more frame lets the swap to the content window take effect before the checks.
    Run([] { return true; });
    const std::uint32_t frames = button.GetAnimatedWindow()->GetModel()->GetFrameCount();
    // Busy frames times FrameSeconds must match the opening time (frames − 1)/32 within three
    // frames; a 17-frame model gives 0.5 s.
    EXPECT_NEAR(busyFrames * FrameSeconds, (frames - 1) / 32.0, 3 * FrameSeconds);
    EXPECT_FALSE(ControlShown(button.GetAnimatedWindow()));
    EXPECT_TRUE(ControlShown(button.GetContentWindow()));
    EXPECT_TRUE(button.IsShown());
    // The content sits at the placement model's corner minus the anchor.
    EXPECT_VECTOR(button.GetContentWindow()->position,
                  Minus(Bounds("small_window\\button_0").Corner(), button.GetAnchor()));
    EXPECT_TRUE(ControlShown(still.GetContentWindow())) << "shown by the colour alone";

    // Hide reverses this: the content hides at once and the animation plays the closing range.
    // IsShown turns false only when the closing ends.
    button.Hide();
    EXPECT_FALSE(ControlShown(button.GetContentWindow()));
    EXPECT_TRUE(ControlShown(button.GetAnimatedWindow()));
    EXPECT_TRUE(button.IsBusy());
    ASSERT_TRUE(Run([&] { return !button.IsShown(); }));
    EXPECT_FALSE(button.IsBusy());
}

TEST_F(GUIControlTest, ScrollBarsAreBuiltFromTheirPartsBetweenTheMarkers) {
    StartWithData();
    const Quillmoor::MenuModels& menus = Menus();
    struct Case {
        std::uint32_t kind;
        const Brassmoth::Model* animated;
        const Brassmoth::Model* content;
        const char* place;  // the animated model: where the bar stands
        const char* bar;    // "scroll_h" or "scroll_v"
        const char* decrease;
        const char* increase;
    } cases[] = {
        {Kind::ScrollHorizontal, menus.options.sliderMusic, menus.controls.scrollH.track, "options\\slider_music",
         "scroll_h", "button_arrow_left", "button_arrow_right"},
        {Kind::ScrollVertical, menus.profiles.scroll, menus.controls.scrollV.track, "profiles\\scroll", "scroll_v",
         "button_arrow_down", "button_arrow_up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const std::string bar = std::string("controls\\") + c.bar;
        const Rect thumb = Bounds(bar + "_toddler"), start = Bounds(bar + "_toddler_min"),
                   end = Bounds(bar + "_toddler_max");
        const bool horizontal = c.kind == Kind::ScrollHorizontal;
        // The track runs from the min marker's corner to where the thumb's far edge meets the max
        // marker's far corner, both relative to the thumb model's corner, with the cross axis held
        // at the start. Example: a thumb at x 100 and 20 wide with the max marker's far x at 300
        // gives trackEnd.x = 300 − 100 − 20 = 180.
        const Vector2 trackStart = Minus(start.Corner(), thumb.Corner());
        Vector2 trackEnd = Minus(end.Far(), thumb.Corner());
        if (horizontal) {
            trackEnd.y = trackStart.y;
            trackEnd.x -= thumb.Size().x;
        } else {
            trackEnd.x = trackStart.x;
            trackEnd.y -= thumb.Size().y;
        }

        GUIControl& control = Make(c.kind, c.animated, c.content);
        Brassmoth::GUIScroll* scroll = control.GetScroll();
        ASSERT_NE(scroll, nullptr);
        // The bar's offset is the animated model's corner minus the bar model's corner.
        const Vector2 place = Minus(Bounds(c.place).Corner(), Bounds(bar).Corner());
        // The bar stands where its animated model does.
        EXPECT_VECTOR(static_cast<Brassmoth::GUIWindow*>(scroll)->position, place);
        EXPECT_FALSE(scroll->autoTransform);
        // Two steps give positions 0 and 1: the thumb at the track's start and at its end.
        EXPECT_EQ(scroll->GetStepCount(), 2u);

        Brassmoth::GUIButton* grip = scroll->GetThumb();
        EXPECT_VECTOR(grip->position, trackStart);
        EXPECT_TRUE(grip->hasHitRect);
        // start.Corner() − trackStart is the thumb model's own corner, so the grip's hit rectangle
        // begins there.
        EXPECT_VECTOR(grip->hitRectOffset, Minus(start.Corner(), trackStart));
        EXPECT_VECTOR(grip->hitRectSize, Minus(end.Far(), start.Corner()));  // the whole track between the markers

        const struct {
            Brassmoth::GUIButton* arrow;
            Rect model, marker;
        } arrows[] = {{scroll->GetDecreaseButton(), Bounds(std::string("controls\\") + c.decrease),
                       Bounds(bar + "_button_decrease")},
                      {scroll->GetIncreaseButton(), Bounds(std::string("controls\\") + c.increase),
                       Bounds(bar + "_button_increase")}};
        for (const auto& a : arrows) {
            // Each arrow is moved from its model's corner onto its marker, and its hit rectangle
            // is the model's own rectangle.
            EXPECT_VECTOR(a.arrow->position, Minus(a.marker.Corner(), a.model.Corner()));
            EXPECT_TRUE(a.arrow->hasHitRect);
            EXPECT_VECTOR(a.arrow->hitRectOffset, a.model.Corner());
            EXPECT_VECTOR(a.arrow->hitRectSize, a.model.Size());
        }

        // Drawn: the track where the bar stands, the thumb at the track's
        // start for position 0 and at its end for the last.
        scroll->AddFlags(Brassmoth::GUIWindowFlag::Shown);
        Run([] { return true; });
        Run([] { return true; });
        const Brassmoth::Model* track = scroll->GetModel();
        // The drawn track's screen corner lands on the animated model's corner.
        EXPECT_VECTOR(track->GetBox().GetScreenMin(), Bounds(c.place).Corner());
        EXPECT_VECTOR(grip->GetModel()->GetBox().GetScreenMin(), Vector2(place.x + start.x0, place.y + start.y0));
        scroll->SetPosition(1);
        Run([] { return true; });
        // Position 1 puts the thumb at the track's end plus the thumb model's corner, both shifted
        // by the bar's offset.
        EXPECT_VECTOR(grip->GetModel()->GetBox().GetScreenMin(),
                      Vector2(place.x + trackEnd.x + thumb.x0, place.y + trackEnd.y + thumb.y0));

        // A click on the increase arrow, through the window layer, moves the
        // bar back up from position 0 (a vertical bar's is at the bottom).
        scroll->SetPosition(0);
        const Rect& marker = arrows[1].marker;
        // The cursor goes to the centre of the increase marker, shifted by the bar's offset, which
        // is that arrow's point on screen.
        MoveCursor(place.x + (marker.x0 + marker.x1) / 2, place.y + (marker.y0 + marker.y1) / 2);
        Run([] { return true; });
        PushLeftButton(true);
        Run([] { return true; });
        PushLeftButton(false);
        Run([] { return true; });
        // One full click, press and release, moves the bar one step, from 0 to 1.
        EXPECT_EQ(scroll->GetPosition(), 1u);
        // The bar is hidden again before the next case builds its own.
        scroll->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    }
}

TEST_F(GUIControlTest, TheNameBoxTakesTwentyCharactersWithinTheWelcomeLine) {
    StartWithData();
    GUIControl& name = Make(Kind::NameEditBox, Menus().smallWindow.edit, Menus().smallWindow.edit);
    Brassmoth::GUIEditBox* box = name.GetEditBox();
    // The name box types in font 6, the font the width checks below measure with.
    EXPECT_EQ(box->GetFont(), gui->GetFontManager()->GetFont(6));

    // The data builder's guarantee: twenty of the widest letter fit.
    const float widest = GUIControl::GetWidestName(engine.get(), data.get());
    const Brassmoth::GUIFont* font6 = gui->GetFontManager()->GetFont(6);
    EXPECT_GE(widest, font6->GetTextSize(std::u16string(20, u'W'), 0.0f, -1.0f).x);
    const Brassmoth::GUIFont* font1 = gui->GetFontManager()->GetFont(1);
    // widest = welcome-line width − width of the greeting plus ", !" in font 1 + 35. A 600-wide
    // line with a 300-wide greeting gives 335.
    EXPECT_NEAR(widest,
                Bounds("background\\text_area").Size().x -
                    font1->GetTextSize(gui->GetTextManager()->GetText("MAIN_MENU_WELCOME") + u", !", 0.0f, -1.0f).x +
                    35.0f,
                1e-3f);

    // Typed through the window layer, one character a frame.
    name.SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    // Twenty-five W's are typed, one per frame, and only twenty stay.
    for (int i = 0; i < 25; ++i) {
        Platform::PushTextEvent(engine->GetWindow()->GetHandle(), "W");
        Run([] { return true; });
    }
    EXPECT_EQ(box->GetText(), std::u16string(20, u'W'));
}

// A name wider than the welcome line allows is refused before twenty
// characters when the welcome line is narrow.
TEST_F(GUIControlTest, TheNameBoxRefusesANameWiderThanTheWelcomeLineAllows) {
    StartWithWelcomeLine(200.0f);
    GUIControl& name = Make(Kind::NameEditBox, Menus().smallWindow.edit, Menus().smallWindow.edit);
    Brassmoth::GUIEditBox* box = name.GetEditBox();
    const float widest = GUIControl::GetWidestName(engine.get(), data.get());
    const Brassmoth::GUIFont* font6 = gui->GetFontManager()->GetFont(6);
    // This is a precondition: with a 200-wide line, twenty W's no longer fit.
    ASSERT_LT(widest, font6->GetTextSize(std::u16string(20, u'W'), 0.0f, -1.0f).x);

    name.SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    for (int i = 0; i < 25; ++i) {
        Platform::PushTextEvent(engine->GetWindow()->GetHandle(), "W");
        Run([] { return true; });
    }
    const std::u16string typed = box->GetText();
    // Typing stops at the last W that fits: the typed text is within widest, and one more W would
    // pass it.
    EXPECT_LT(typed.size(), 20u);
    EXPECT_LE(font6->GetTextSize(typed, 0.0f, -1.0f).x, widest);
    EXPECT_GT(font6->GetTextSize(typed + u"W", 0.0f, -1.0f).x, widest);
}

// A welcome line narrower than its own greeting (a damaged line model is a
// 2-unit stand-in box) leaves the name the allowance alone: a player can
// still type one.
TEST_F(GUIControlTest, AWelcomeLineNarrowerThanItsGreetingStillTakesAName) {
    StartWithWelcomeLine(2.0f);
    GUIControl& name = Make(Kind::NameEditBox, Menus().smallWindow.edit, Menus().smallWindow.edit);
    // With a 2-wide line the greeting is wider, so that difference counts as 0 and the allowance
    // is 35 on its own.
    EXPECT_FLOAT_EQ(GUIControl::GetWidestName(engine.get(), data.get()), 35.0f);

    name.SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    for (const char* letter : {"P", "l", "a", "y"}) {
        Platform::PushTextEvent(engine->GetWindow()->GetHandle(), letter);
        Run([] { return true; });
    }
    EXPECT_GE(name.GetEditBox()->GetText().size(), 2u) << "room for a short name";
}

// Frame numbers the screens write go through SetTime: past the end of a
// two-frame model's range it holds the last frame; NaN reads as frame 0.
TEST_F(GUIControlTest, AFrameWrittenPastTheModelsFramesNeverReadsPastThem) {
    StartWithData();
    const Brassmoth::Model* fill = Menus().gameLogic.mana;
    // A two-frame model is a precondition for the frame numbers below.
    ASSERT_EQ(fill->GetFrameCount(), 2u);
    GUIControl& bar = Make(Kind::Window, fill, fill);
    Brassmoth::AnimationControl* animation = bar.GetContentWindow()->GetModel()->GetAnimationControl();
    bar.GetContentWindow()->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    animation->SetRange(Brassmoth::AnimationControl::AllFrames);
    // Speed 0 keeps the time set by SetTime from moving before the frame reads it. 5 holds at
    // frame 1, NaN and −3 read as frame 0, and the next frame always stays below 2.
    for (const auto& [time, frame] : std::vector<std::pair<float, std::uint32_t>>{
             {5.0f, 1u}, {std::numeric_limits<float>::quiet_NaN(), 0u}, {-3.0f, 0u}}) {
        SCOPED_TRACE(time);
        animation->SetSpeed(0.0f);
        animation->SetTime(time);
        Frame();
        EXPECT_EQ(animation->GetFrame(), frame);
        EXPECT_LT(animation->GetNextFrame(), 2u);
    }
}

}  // namespace
