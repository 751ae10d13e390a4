/*
 * Tests GUIButton and its check box and radio button kinds against a GUIScene that uses a
 * recording driver and a sound world holding one small WAV for each sound event 0 to 3. Run feeds
 * a list of cursor and mouse-button steps to ProcessInput, one frame apart. It counts the frames
 * in which clicked is set and collects, through Heard, the events whose sounds started. Looks are
 * checked through state and GetFrame, and one case also checks the shader user's grid cell. The
 * last test drives whole frames of the scene to see overlapping buttons react together.
 */
#include "engine/gui/GUIButton.h"

#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderUser.h"
#include "engine/sound/Sound.h"
#include "tests/engine/gui/GUISceneFixture.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Brassmoth;
using namespace GUITest;

namespace {

// Inside falls within the 50 by 20 button at (100, 100); Outside does not.
const Vector2 Inside(120.0f, 110.0f);
const Vector2 Outside(10.0f, 10.0f);

// down is whether the mouse button is held in this frame; pressed is whether the press began in
// this frame.
struct Step {
    Vector2 cursor;
    bool down;
    bool pressed;
};

class GUIButtonTest : public ::testing::Test {
protected:
    GUIButtonTest()
    {
        // Events 0 to 3, one sound each, registered in event order.
        for (std::uint32_t event = 0; event < 4; ++event) {
            const std::string name = "event" + std::to_string(event) + ".wav";
            world.WriteData(name, SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16({100, 100})));
            // Event numbers double as the sound manager keys, so event n plays eventn.wav.
            gui.GetSoundManager()->Add(event, name);
        }
    }

    // The events whose sounds started since the last call.
    std::vector<std::uint32_t> Heard()
    {
        // The update lets sounds started since the last call reach the playing state.
        world.manager->Update(true);
        std::vector<std::uint32_t> events;
        for (std::uint32_t event = 0; event < 4; ++event) {
            Sound* sound = world.manager->GetSound(event);
            if (sound->GetState() == SoundPlaying)
                events.push_back(event);
            // Every sound is stopped, so the next call reports only new starts.
            world.manager->Stop(sound, true);
        }
        return events;
    }

    // Runs the steps a frame apart; returns the clicks and appends the
    // sound events heard.
    int Run(GUIButton& button, const std::vector<Step>& steps, std::vector<std::uint32_t>& sounds)
    {
        int clicks = 0;
        for (const Step& step : steps) {
            // Each step is one frame, 0.02 s after the previous step.
            scene.clock->Advance(0.02);
            button.ProcessInput(step.cursor, step.down, step.pressed);
            // clicked is read after each step, so a click that lasts one frame counts once.
            clicks += button.clicked ? 1 : 0;
            for (std::uint32_t event : Heard())
                sounds.push_back(event);
        }
        return clicks;
    }

    GUIButton* MakeButton() { return gui.CreateButton(1, Vector2(100.0f, 100.0f), Vector2(50.0f, 20.0f), nullptr, nullptr); }

    SoundFixtures::SoundWorld world;
    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver, world.manager.get()};
    GUIManager& gui = *scene.gui;
};

}  // namespace

TEST_F(GUIButtonTest, APressAndAReleaseOverTheButtonMakeOneClick)
{
    const Step out{Outside, false, false}, in{Inside, false, false}, pressIn{Inside, true, true},
        holdIn{Inside, true, false}, pressOut{Outside, true, true}, holdOut{Outside, true, false};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int clicks;
        std::uint32_t state;
        std::vector<std::uint32_t> sounds;
    } cases[] = {
        {"press and release over it", {out, in, pressIn, in}, 1, GUIButtonState::Hovered, {0, 1}},
        {"held over it looks pressed", {out, in, pressIn, holdIn}, 0, GUIButtonState::Pressed, {0, 1}},
        {"moved out while held looks normal", {out, in, pressIn, holdOut}, 0, GUIButtonState::Normal, {0, 1}},
        {"released outside", {out, in, pressIn, holdOut, out}, 0, GUIButtonState::Normal, {0, 1}},
        {"pressed outside, released over it", {pressOut, holdIn, in}, 0, GUIButtonState::Hovered, {0}},
        {"out and back while held", {out, in, pressIn, holdOut, holdIn, in}, 1, GUIButtonState::Hovered, {0, 1}},
        {"made under the cursor", {in, in}, 0, GUIButtonState::Hovered, {}},
        {"entered twice", {out, in, out, in}, 0, GUIButtonState::Hovered, {0, 0}},
    };
    // In the expected sounds, event 0 plays on entering the button and event 1 on pressing it. A
    // press begun outside gives no press sound, and a button made under the cursor gives no entry
    // sound.
    for (const Case& c : cases) {
        GUIButton* button = MakeButton();
        std::vector<std::uint32_t> sounds;
        EXPECT_EQ(Run(*button, c.steps, sounds), c.clicks) << c.name;
        EXPECT_EQ(button->state, c.state) << c.name;
        EXPECT_EQ(button->GetFrame(), c.state) << c.name;
        EXPECT_EQ(sounds, c.sounds) << c.name;
        // clicked is never set while the last step still holds the button down.
        EXPECT_FALSE(button->clicked && c.steps.back().down) << c.name;
        // Each case gets a new button, so no state carries over between cases.
        gui.DestroyButton(button);
    }
}

TEST_F(GUIButtonTest, ADisabledButtonNeitherClicksNorSounds)
{
    GUIButton* button = MakeButton();
    button->SetEnabled(false);
    std::vector<std::uint32_t> sounds;
    EXPECT_EQ(Run(*button, {{Outside, false, false}, {Inside, false, false}, {Inside, true, true}, {Inside, false, false}},
                  sounds),
              0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(button->state, GUIButtonState::Disabled);
    // ProcessInput on a disabled button returns false.
    EXPECT_FALSE(button->ProcessInput(Inside, false, false));
    button->SetEnabled(true);
    // Enabling a disabled button returns it to Normal.
    EXPECT_EQ(button->state, GUIButtonState::Normal);
    button->state = GUIButtonState::Hovered;
    button->SetEnabled(true);
    EXPECT_EQ(button->state, GUIButtonState::Hovered) << "enabling an enabled button changes nothing";

    button->RemoveFlags(1);
    button->AddFlags(1);
    EXPECT_EQ(button->state, GUIButtonState::Normal) << "showing a button shows its normal look";
}

TEST_F(GUIButtonTest, ACheckBoxTogglesOnEveryClickAndShowsEightLooks)
{
    GUICheckBox* box = gui.CreateCheckBox(1, Vector2(100.0f, 100.0f), Vector2(50.0f, 20.0f), nullptr, nullptr);
    std::vector<std::uint32_t> sounds;
    const std::vector<Step> click = {{Outside, false, false}, {Inside, false, false}, {Inside, true, true},
                                     {Inside, false, false}};
    // One click checks the box, and a check box plays events 2 and 3 rather than 0 and 1.
    EXPECT_EQ(Run(*box, click, sounds), 1);
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(box->GetFrame(), 4u) << "hovered and checked";
    EXPECT_EQ(sounds, (std::vector<std::uint32_t>{2, 3})) << "a check box's own events";
    Run(*box, click, sounds);
    EXPECT_FALSE(box->checked);

    struct Case {
        std::uint32_t state;
        bool checked;
        std::uint32_t frame;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 6},
                 {0, true, 3},  {1, true, 4},  {2, true, 5},  {3, true, 7}};
    // Unchecked looks use frames 0 to 2 and checked looks use frames 3 to 5, chosen by state;
    // state 3 maps to 6 when unchecked and 7 when checked. For example, hovered (1) and checked
    // gives 4.
    for (const Case& c : cases) {
        box->state = c.state;
        box->checked = c.checked;
        EXPECT_EQ(box->GetFrame(), c.frame) << c.state << " " << c.checked;
    }
}

TEST_F(GUIButtonTest, ARadioButtonClearsTheOthersOfItsGroup)
{
    GUIRadioGroupManager& groups = *gui.GetRadioGroupManager();
    std::vector<std::unique_ptr<GUIRadioButton>> radios;
    for (int i = 0; i < 3; ++i) {
        // The third button's group is spelled "COLOURS", so matching must ignore case.
        radios.push_back(std::make_unique<GUIRadioButton>(gui.GetServices(), gui.GetSoundManager(), &groups,
                                                          i == 2 ? "COLOURS" : "Colours", 1,
                                                          Vector2(100.0f, 100.0f + 30.0f * i),
                                                          Vector2(50.0f, 20.0f), nullptr, nullptr));
    }
    auto other = std::make_unique<GUIRadioButton>(gui.GetServices(), gui.GetSoundManager(), &groups, "sizes", 1,
                                                  Vector2(0.0f, 0.0f), Vector2(50.0f, 20.0f), nullptr, nullptr);
    other->selected = true;
    radios[0]->selected = true;
    std::vector<GUIRadioButton*> group;
    groups.GetGroup("colours", group);
    EXPECT_EQ(group.size(), 3u) << "group names are compared in lower case";

    std::vector<std::uint32_t> sounds;
    const Vector2 third(120.0f, 170.0f);
    // The press starts over the third button at (120, 170), inside its band from 100 + 30·2 = 160
    // to 180.
    Run(*radios[2], {{Outside, false, false}, {third, true, true}, {third, false, false}}, sounds);
    // Selecting the third button clears every other member of its group.
    EXPECT_FALSE(radios[0]->selected);
    EXPECT_FALSE(radios[1]->selected);
    EXPECT_TRUE(radios[2]->selected);
    EXPECT_TRUE(other->selected) << "another group is left alone";
    // Hovered and selected shows frame 4, the same cell as a hovered checked box.
    EXPECT_EQ(radios[2]->GetFrame(), 4u);

    radios[0]->selected = true;
    Run(*radios[2], {{third, true, true}, {third, false, false}}, sounds);
    EXPECT_TRUE(radios[0]->selected) << "clicking a selected radio button changes nothing";

    // reset destroys the second radio button.
    radios[1].reset();
    groups.GetGroup("Colours", group);
    EXPECT_EQ(group.size(), 2u) << "a deleted radio button leaves its group";
}

TEST_F(GUIButtonTest, TheLookSelectsACellOfTheMaterialsGrid)
{
    ShaderDescriptor grid;
    // Sets up an animation grid of 4 columns and 2 rows, with 8 frames.
    grid.AddStage(ShaderStage::NoTexture, ShaderStage::AnimationGrid, 4, 2, 8, 0.0f, "ui\\box.tga", "", 0);
    std::unique_ptr<Model> look(scene.models->CreateSelfMadeTemplate(0xC11, 4, 4, 1, &grid, gui.GetCamera()));
    GUICheckBox* box = gui.CreateCheckBox(1, Vector2(100.0f, 100.0f), Vector2(50.0f, 20.0f), look.get(), nullptr);
    box->checked = true;
    scene.BeginFrame();
    box->state = GUIButtonState::Pressed;
    // The state set between BeginFrame and EndFrame is what the shader user shows after the frame.
    scene.EndFrame();
    ShaderUser* user = box->GetShaderUser();
    ASSERT_NE(user, nullptr);
    // Pressed and checked is frame 5, so the animation time is 5.
    EXPECT_FLOAT_EQ(user->GetAnimationTime(0), 5.0f);
    // Frame 5 in a 4-column grid is in column 5 mod 4 = 1, so U starts at 0.25, moved in by 0.005
    // of a cell width.
    EXPECT_NEAR(user->GetStage(0).offsetU, 0.25f * (1 + 0.005f), 1e-4f) << "column 1";
    // The row of frame 5 is expected at V offset 0, also moved in by 0.005 of a cell height.
    EXPECT_NEAR(user->GetStage(0).offsetV, 0.0f + 0.5f * 0.005f, 1e-4f) << "the bottom row";
}

TEST_F(GUIButtonTest, OverlappingButtonsUnderTheCursorAreHoveredAndClickedTogether)
{
    TestSupport::DisplayLock lock;
    GUIButton* first = MakeButton();
    GUIButton* second = MakeButton();
    // The y of the controls runs from the other edge: the GUI cursor is 479 − y, which the checks
    // below confirm.
    scene.controls->SetCursorPosition(Vector2(Outside.x, 479.0f - Outside.y));
    scene.Frame();
    // Clears any sounds left from the first frame.
    Heard();
    scene.controls->SetCursorPosition(Vector2(Inside.x, 479.0f - Inside.y));
    scene.Frame();
    EXPECT_FLOAT_EQ(gui.GetCursorPosition().x, Inside.x);
    EXPECT_FLOAT_EQ(gui.GetCursorPosition().y, Inside.y);
    EXPECT_TRUE(first->IsHovered());
    EXPECT_TRUE(second->IsHovered());
    // Both buttons became hovered in the same frame, but event 0 is requested only once.
    EXPECT_EQ(world.manager->GetRequestCount(), 1u) << "two buttons entered in one frame play event 0 once";
    EXPECT_EQ(Heard(), (std::vector<std::uint32_t>{0}));
    scene.SetMouseButton(true);
    scene.Frame();
    scene.SetMouseButton(false);
    // The click shows at the start of the frame after the release.
    scene.BeginFrame();
    EXPECT_TRUE(first->clicked);
    EXPECT_TRUE(second->clicked);
    scene.EndFrame();
    scene.Frame();
    EXPECT_FALSE(first->clicked) << "a click lasts one frame";
}
