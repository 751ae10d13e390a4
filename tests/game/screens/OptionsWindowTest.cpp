// The options screen on a real engine over the built data and the running
// menu background, driven by clicks and drags through the window layer on
// the manual clock: the mode list and its two arrows, the volumes heard at
// once (the sample sound pulled from the mixer while the sound slider is
// held), and what Apply, Defaults and Cancel write and answer.

#include "engine/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameSoundPlayer.h"
#include "game/Profile.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIOptionsWindow.h"
#include "platform/ShellOpen.h"
#include "tests/game/screens/MenuWindowFixture.h"
#include "tests/support/MixerProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor;

class OptionsWindowTest : public ScreenTest::MenuWindowFixture {
protected:
    OptionsWindowTest() : MenuWindowFixture(Drawing::Recording) {
        config = engine->GetConfig();
        // The game base's command, as the game registers it.
        config->RegisterVariable("g_update_video_mode", Brassmoth::ConfigVariableType::Command, false, false, nullptr,
                                 "", false);
        soundPlayer->AddSound(VolumeControls::VolumeSliderSound, "audio\\menu\\volume_slider.wav", true, 1);
        soundPlayer->SetSoundVolume(0.4567f);
        soundPlayer->SetMusicVolume(0.25f);
        config->videoMode = "800x600x32";
        config->fullscreen = 0;
        options = std::make_unique<GUIOptionsWindow>(engine.get(), soundPlayer, profiles.get(), resources, menuManager,
                                                     MenuParent());
    }
    ~OptionsWindowTest() override { options.reset(); }

    void Open() {
        options->Show();
        WaitOpen(*options);
    }
    // The middle of a window's hit area on the GUI screen.
    static Brassmoth::Vector2 Centre(const Brassmoth::GUIWindow* window) {
        const Brassmoth::Vector2 origin = window->GetAbsolutePosition();
        if (!window->hasHitRect)
            return Brassmoth::Vector2(origin.x + window->size.x / 2, origin.y + window->size.y / 2);
        return Brassmoth::Vector2(origin.x + window->hitRectOffset.x + window->hitRectSize.x / 2,
                                  origin.y + window->hitRectOffset.y + window->hitRectSize.y / 2);
    }
    Brassmoth::GUIScroll* SoundSlider() const { return options->GetVolumes().GetSoundSliderControl()->GetScroll(); }
    Brassmoth::GUIScroll* MusicSlider() const { return options->GetVolumes().GetMusicSliderControl()->GetScroll(); }
    std::string ConfigFile() const { return dir.File("Mossgarden.ini"); }
    // The level of the sample sound's 400 Hz hum in the next fifth of a
    // second the mixer gives (left channel).
    double Hum() {
        const std::vector<std::int16_t> mix = audio.Pull(MixRate / 5);
        std::vector<double> left;
        for (std::size_t i = 0; i < mix.size(); i += 2)
            left.push_back(mix[i]);
        return TestSupport::ToneAmplitude(left, 400.0, MixRate);
    }
    // The mix of the given seconds let go (window and button sounds play out).
    void Drain(double seconds) { audio.Pull(static_cast<std::uint32_t>(seconds * MixRate)); }
    static constexpr std::uint32_t MixRate = 22050;
    // The text the resolution window prints this frame.
    std::string ShownMode() {
        std::string mode;
        Frame([&] {
            Updating(*options)();
            for (const PrintedLine& line : Queued(options->GetResolutionTextControl()->GetContentWindow()))
                mode = std::string(line.text.begin(), line.text.end());
        });
        return mode;
    }

    Brassmoth::Config* config;
    std::unique_ptr<GUIOptionsWindow> options;
};

TEST_F(OptionsWindowTest, OpensOnTheCurrentSettings) {
    EXPECT_EQ(options->GetTitle(), gui->GetTextManager()->GetText("OPTIONS_TITLE"));
    std::vector<std::string> modes;
    for (const auto& mode : options->GetModes())
        modes.push_back(mode->text);
    EXPECT_EQ(modes, std::vector<std::string>({"640x480", "800x600", "1024x768"}));
    config->fullscreen = 1;
    Open();
    EXPECT_EQ(SoundSlider()->GetStepCount(), 1001u);
    EXPECT_EQ(MusicSlider()->GetStepCount(), 1001u);
    EXPECT_EQ(SoundSlider()->step, 30u);
    EXPECT_EQ(SoundSlider()->GetPosition(), 456u) << "the volume x 1000, truncated";
    EXPECT_EQ(MusicSlider()->GetPosition(), 250u);
    EXPECT_TRUE(options->GetVolumes().IsFullscreenChecked());
    EXPECT_EQ(ShownMode(), "800x600");
    Shoot(*options, "options");
    // Settled at the player's volumes: nothing changes them.
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), 0.4567f, 1e-6f);
}

// Every text of the screen: on which window, its alignment flags, its font
// and its offset. A line centred across keeps its height; the fullscreen
// label stands at its offset on both axes; the mode and the button labels
// are centred in their own windows.
TEST_F(OptionsWindowTest, PrintsEachTextOnItsWindowWithItsAlignmentFontAndOffset) {
    Open();
    struct Row {
        const char* window;
        const char* key;  // empty: the mode's text
        std::uint32_t alignment;
        std::uint32_t font;
        float x, y;
    };
    const Row rows[] = {
        {"frame", "OPTIONS_MUSIC_VOLUME", 1, 2, 0, 243},  {"frame", "OPTIONS_SOUND_VOLUME", 1, 2, 0, 192},
        {"frame", "OPTIONS_RESOLUTION", 1, 2, 0, 142},    {"frame", "OPTIONS_FULLSCREEN", 0, 2, 89, 86},
        {"resolution", "", 3, 6, 0, 0},                   {"apply", "OPTIONS_APPLY", 3, 1, 0, 0},
        {"defaults", "OPTIONS_DEFAULTS", 3, 1, 0, 0},     {"cancel", "CANCEL", 3, 1, 0, 0},
    };
    const std::vector<std::pair<const char*, const Brassmoth::GUIWindow*>> windows = {
        {"frame", options->GetFrame()->GetContentWindow()},
        {"resolution", options->GetResolutionTextControl()->GetContentWindow()},
        {"apply", options->GetApplyControl()->GetButton()},
        {"defaults", options->GetDefaultsControl()->GetButton()},
        {"cancel", options->GetCancelControl()->GetButton()}};
    std::vector<std::pair<std::string, PrintedLine>> printed;
    Frame([&] {
        Updating(*options)();
        for (const auto& [name, window] : windows)
            for (const PrintedLine& line : Queued(window))
                printed.push_back({name, line});
    });
    ASSERT_EQ(printed.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key[0] != 0 ? row.key : "the mode");
        EXPECT_EQ(printed[i].first, row.window);
        const PrintedLine& line = printed[i].second;
        EXPECT_EQ(line.key, row.key);
        if (row.key[0] == 0) {
            EXPECT_EQ(line.text, u"800x600");
        }
        EXPECT_EQ(line.alignment, row.alignment);
        EXPECT_EQ(line.font, row.font);
        EXPECT_FLOAT_EQ(line.position.x, row.x);
        EXPECT_FLOAT_EQ(line.position.y, row.y);
    }
}

TEST_F(OptionsWindowTest, TheArrowsStepThroughTheModesWithoutWrappingAround) {
    Open();
    struct Step {
        bool next;
        const char* shown;
    };
    const std::vector<Step> steps = {{true, "1024x768"}, {true, "1024x768"}, {false, "800x600"},
                                     {false, "640x480"}, {false, "640x480"}, {true, "800x600"}};
    for (const Step& step : steps) {
        ClickOn(*options, step.next ? options->GetNextControl() : options->GetPreviousControl());
        EXPECT_EQ(ShownMode(), step.shown) << (step.next ? "next" : "previous");
    }
    EXPECT_EQ(config->videoMode, "800x600x32") << "nothing written before Apply";
}

TEST_F(OptionsWindowTest, HoldingTheSoundSliderPlaysTheSampleAtTheVolumeBeingSet) {
    Open();
    Drain(2.0);
    EXPECT_LT(Hum(), 5.0) << "no hum before the slider is touched";
    // The music slider's arrow moves the music volume by 30 positions at
    // once and plays no sample.
    MoveCursorOver(MusicSlider()->GetIncreaseButton());
    Frame(Updating(*options));
    Click(Updating(*options));
    EXPECT_EQ(MusicSlider()->GetPosition(), 280u);
    EXPECT_NEAR(soundPlayer->GetMusicVolume(), 0.28f, 1e-6f);
    Drain(1.0);
    EXPECT_LT(Hum(), 5.0);

    // The sound slider's thumb held, then dragged to the right.
    Brassmoth::GUIButton* thumb = SoundSlider()->GetThumb();
    ASSERT_NE(thumb, nullptr);
    MoveCursorOver(thumb);
    Frame(Updating(*options));
    SetButton(true);
    Frame(Updating(*options));
    Frame(Updating(*options));
    EXPECT_TRUE(SoundSlider()->IsDragging());
    EXPECT_EQ(soundPlayer->GetSoundState(VolumeControls::VolumeSliderSound), 0u) << "the sample loops while held";
    Drain(1.0);
    const double held = Hum();
    EXPECT_GT(held, 100.0) << "the hum sounds while the thumb is held";
    const Brassmoth::Vector2 grip = Centre(thumb);
    MoveCursor(grip.x + 60.0f, grip.y);
    Frame(Updating(*options));
    Frame(Updating(*options));
    const std::uint32_t dragged = SoundSlider()->GetPosition();
    EXPECT_GT(dragged, 456u + 50u) << "the thumb follows the pointer";
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), float(dragged) / 1000.0f, 1e-6f) << "heard at once";
    Drain(0.2);
    EXPECT_GT(Hum(), held * 1.05) << "the hum grows with the volume";
    SetButton(false);
    Frame(Updating(*options));
    Frame(Updating(*options));
    EXPECT_NE(soundPlayer->GetSoundState(VolumeControls::VolumeSliderSound), 0u) << "released: stopped";
    Drain(0.5);
    EXPECT_LT(Hum(), 5.0);
}

TEST_F(OptionsWindowTest, CancelRestoresBothVolumesAndWritesNothing) {
    const float storedVolume = profile->GetVolumes().soundVolume;
    Open();
    SoundSlider()->SetPosition(900);
    MusicSlider()->SetPosition(100);
    ClickOn(*options, options->GetNextControl());
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), 0.9f, 1e-6f);
    ClickOn(*options, options->GetCancelControl());
    EXPECT_EQ(Count(3), 1u);
    options->Hide();
    // The sliders are still read while the window closes: the volumes stay.
    ASSERT_TRUE(RunUntil(Updating(*options), [&] { return !options->GetFrameWindow()->IsVisible(); }, 600));
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), 0.4567f, 1e-6f);
    EXPECT_NEAR(soundPlayer->GetMusicVolume(), 0.25f, 1e-6f);
    EXPECT_EQ(config->videoMode, "800x600x32");
    EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
    const Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
    EXPECT_FLOAT_EQ(stored.GetVolumes().soundVolume, storedVolume) << "the profile keeps its volumes";
}

TEST_F(OptionsWindowTest, ApplyWritesTheChangedModeAndSavesVolumesIntoTheProfile) {
    struct Case {
        const char* name;
        bool next;        // choose the next mode
        bool boxClicked;  // tick the fullscreen box
        bool fired;       // "g_update_video_mode" fired
        const char* mode;
        std::uint8_t fullscreen;
    };
    const std::vector<Case> cases = {{"nothing changed", false, false, false, "800x600x32", 0},
                                     {"next mode", true, false, true, "1024x768x32", 0},
                                     {"fullscreen", false, true, true, "1024x768x32", 1}};
    for (const Case& c : cases) {
        Open();
        if (c.next)
            ClickOn(*options, options->GetNextControl());
        if (c.boxClicked)
            ClickOn(*options, options->GetVolumes().GetFullscreenBoxControl());
        MusicSlider()->SetPosition(600);
        config->SetCommandState("g_update_video_mode", 1);
        std::filesystem::remove(ConfigFile());
        ClickOn(*options, options->GetApplyControl());
        EXPECT_EQ(Count(3), 1u) << c.name;
        EXPECT_EQ(config->GetCommandState("g_update_video_mode"), c.fired ? 0u : 1u) << c.name;
        EXPECT_EQ(config->videoMode, c.mode) << c.name;
        EXPECT_EQ(config->fullscreen, c.fullscreen) << c.name;
        EXPECT_TRUE(std::filesystem::exists(ConfigFile())) << c.name << ": the configuration is saved";
        const Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
        EXPECT_NEAR(stored.GetVolumes().musicVolume, 0.6f, 1e-6f) << c.name;
        EXPECT_NEAR(stored.GetVolumes().soundVolume, soundPlayer->GetSoundVolume(), 1e-6f) << c.name;
        options->Hide();
        ASSERT_TRUE(RunUntil(Updating(*options), [&] { return !options->GetFrameWindow()->IsVisible(); }, 600));
    }
}

TEST_F(OptionsWindowTest, DefaultsMovesTheControlsAndKeepsTheScreenOpen) {
    Open();
    ClickOn(*options, options->GetPreviousControl());
    ClickOn(*options, options->GetDefaultsControl());
    EXPECT_EQ(Count(3), 0u) << "the screen stays open";
    const auto slider = [&](const char* name) {
        return static_cast<std::uint32_t>(std::trunc(std::stof(config->GetDefaultValue(name)) * 1000.0f));
    };
    EXPECT_EQ(SoundSlider()->GetPosition(), slider("g_sound_volume"));
    EXPECT_EQ(MusicSlider()->GetPosition(), slider("g_music_volume"));
    EXPECT_TRUE(options->GetVolumes().IsFullscreenChecked());
    EXPECT_EQ(ShownMode(), "800x600") << "the default mode of the configuration";
    EXPECT_EQ(config->fullscreen, 0u) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
}

// Defaults lies over the menu's corner web link: its click is the button's
// only. The link neither lights up nor opens the shortcut under it, and
// still opens it where no window covers it.
TEST_F(OptionsWindowTest, AClickOnDefaultsIsNotAlsoAClickOnTheCornerLink) {
    std::vector<std::vector<std::string>> spawns;
    Platform::SetSpawnHook([&](const std::vector<std::string>& arguments) {
        spawns.push_back(arguments);
        return true;
    });
    dir.Write("program/website.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    Open();
    ASSERT_TRUE(RunUntil(Updating(*options), [&] { return background->logoShown != 0; }, 300));
    const Brassmoth::GUIWindow* logo = background->GetCornerLogo();
    const Brassmoth::GUIWindow* hover = background->GetCornerLogoHover();
    const Brassmoth::Vector2 defaults = Centre(options->GetDefaultsControl()->GetButton());
    Brassmoth::Vector2 corner = logo->GetAbsolutePosition();
    corner += logo->hitRectOffset;
    ASSERT_TRUE(defaults.x > corner.x && defaults.x < corner.x + logo->hitRectSize.x && defaults.y > corner.y &&
                defaults.y < corner.y + logo->hitRectSize.y)
        << "Defaults at " << defaults.x << ", " << defaults.y << " lies over the link";

    ClickOn(*options, options->GetDefaultsControl());
    Frame(Updating(*options));
    EXPECT_TRUE(spawns.empty()) << "the browser is not started";
    EXPECT_FALSE(engine->GetWindow()->IsMinimized());
    EXPECT_FALSE(hover->IsVisible()) << "the link does not light up under the button";
    EXPECT_TRUE(logo->IsVisible());
    EXPECT_TRUE(options->GetVolumes().IsFullscreenChecked()) << "Defaults took the click";

    // Beside the window the link is the front-most thing and opens.
    const float besideX = corner.x + logo->hitRectSize.x - 4.0f;
    const float besideY = corner.y + 4.0f;
    MoveCursor(besideX, besideY);
    Frame(Updating(*options));
    Frame(Updating(*options));
    EXPECT_TRUE(hover->IsVisible());
    Click(Updating(*options));
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0], (std::vector<std::string>{"xdg-open", "https://example.org/"}));
    Platform::SetSpawnHook(nullptr);
}

TEST_F(OptionsWindowTest, ClicksOfOneFrameAreHonouredInOrder) {
    // A pointer clicks one button a frame; the screen still takes every
    // button clicked in its frame, Apply before Defaults before Cancel.
    Open();
    MusicSlider()->SetPosition(700);
    Frame([&] {
        for (GUIControl* control : {options->GetApplyControl(), options->GetCancelControl()})
            control->GetButton()->clicked = true;
        Updating(*options)();
    });
    EXPECT_EQ(results.back(), 3u);
    const Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
    EXPECT_NEAR(stored.GetVolumes().musicVolume, 0.7f, 1e-6f) << "Apply saved the moved volume";
    EXPECT_NEAR(soundPlayer->GetMusicVolume(), 0.25f, 1e-6f) << "then Cancel restored it";
}

TEST_F(OptionsWindowTest, TheFullscreenBoxFollowsAPendingModeChange) {
    Open();
    ASSERT_FALSE(options->GetVolumes().IsFullscreenChecked());
    config->fullscreen = 1;
    Frame(Updating(*options));
    EXPECT_FALSE(options->GetVolumes().IsFullscreenChecked()) << "no change pending";
    config->SetCommandState("v_window_change_mode", 0);
    Frame(Updating(*options));
    EXPECT_TRUE(options->GetVolumes().IsFullscreenChecked());
    config->SetCommandState("v_window_change_mode", 1);
}

}  // namespace
