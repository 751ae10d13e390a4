// Level 1-1 of the built game's data played to its end by the input player:
// the pointer is warped to the cells' projected centres and the left button
// pushed through the window layer, as a person would play it. A run that
// reads pictures back draws on the GL device of the test display; one that
// reads none draws through the D3D7 layer's recording backend (the window,
// its input, the scene and its camera the same, nothing drawn). The runs go on a manual clock advanced 1/30 s per
// frame after a fixed seed, so each deals and plays the same every time, and
// they hold the display lock (the pointer is the X server's). Every wait has
// a frame budget; one that runs out names the level and the step. Two more
// runs get in the player's way, to see it recover from a click that went
// astray and give up on one the board never takes.
//
// The engine and the game's services are the menu background fixture's (no
// background is made); the frame is the game's: messages, the player's step,
// the engine's begin-frame step, the figure, the level, the end-frame step.
//
// With MOSSGARDEN_SHOT_DIR set, pictures of the play scene are saved there:
// the tilted view during the swap lesson, the flat view with praise, the
// tutorial's pointer at each start angle in both views and at the view
// blends 0, 0.5 and 1, and a cleared cell, plain and hovered (the last three
// kinds redrawn without texts).

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/Board.h"
#include "game/board/CameraControl.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/GameLogic.h"
#include "game/board/GameLogicData.h"
#include "game/board/Item.h"
#include "game/board/Tutorial.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tests/support/PictureFile.h"
#include "tools/scriptedplay/InputPlayer.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Quillmoor::CharacterCall;
using Quillmoor::TutorialMakeSwap;
using ScriptedPlay::InputAction;

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;
constexpr double Step = 1.0 / 30.0;
// The longest step a frame's timers take (the timer manager's cap).
constexpr double StridingStep = 0.1;
// Seconds in frames of the fixed step.
constexpr std::uint32_t Frames(double seconds) {
    return static_cast<std::uint32_t>(seconds * 30.0 + 0.5);
}
// A deal whose first greedy move stays short of the mana target, so that
// the run that loses on purpose can lose with its one move.
constexpr std::uint32_t Seed = 1;
const std::string LevelName = "level 1-1";
const std::string MakeSwapKey = "CHARACTER_TUTORIAL_MAKE_SWAP_";
const std::string PraiseKey = "CHARACTER_PRAISE_";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// What the run saw, frame by frame.
struct Spoken {
    std::uint32_t frame;
    std::string key;
    bool lesson;  // the swap lesson ran when the frame began
};
struct Asked {
    std::uint32_t frame;
    CharacterCall call;
    bool lesson;
};
struct Heard {
    std::uint32_t frame;
    std::uint32_t sound;
    bool lesson;
};

class LevelRunTest : public MenuTest::BackgroundFixture {
protected:
    LevelRunTest() { started = std::chrono::steady_clock::now(); }
    ~LevelRunTest() override {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "[ wall time ] " << ::testing::UnitTest::GetInstance()->current_test_info()->name() << ": " << wall
                  << " s for " << frame << " frames" << std::endl;
        player.reset();
        logic.reset();
        figure.reset();
        levelData.reset();
        if (engine) {
            engine->GetConfig()->UnregisterVariable("g_camera_type");
            engine->GetConfig()->UnregisterVariable("g_camera_value");
        }
        if (recording) {
            // The engine and what it made go before the driver they draw through.
            data.reset();
            profiles.reset();
            levels.reset();
            sounds.reset();
            engine.reset();
            Platform::D3D7::InstallDriver(nullptr);
            Platform::SetWindowsOpenGLCapable(true);
        }
    }

    // Before StartServices, for a run that reads no picture back: the engine
    // draws through the recording backend, whose log is emptied every frame.
    void DrawThroughRecording() {
        recording = std::make_unique<Platform::D3D7::RecordingDriver>();
        Platform::D3D7::InstallDriver(recording.get());
        Platform::SetWindowsOpenGLCapable(false);
    }

    // The engine and the game's services (fonts, level list, profiles in a
    // fresh folder, the resource set), the figure's texts and a fresh
    // profile; the view the camera starts from is g_camera_type.
    void StartServices(const std::string& cameraType) {
        Start(false);
        LoadGameData();
        gui->GetTextManager()->LoadFile("ui\\texts\\en\\character.ini");
        Brassmoth::Config* config = engine->GetConfig();
        config->RegisterVariable("g_camera_type", Brassmoth::ConfigVariableType::Integer, false, true, &cameraTypeValue,
                                 "1", false);
        config->RegisterVariable("g_camera_value", Brassmoth::ConfigVariableType::Float, false, true, &cameraValueValue,
                                 "1", false);
        config->SetValue("g_camera_type", cameraType);
        sounds->SetPlayListener([this](std::uint32_t id) { heard.push_back({frame, id, lessonAtStart}); });
        profile = static_cast<Quillmoor::Profile*>(profiles->AddProfile(u"Tester"));
        profiles->SetCurrentProfile(profile, false);
        figure = std::make_unique<Quillmoor::Character>(engine.get(), levels.get(), profiles.get(), sounds.get(),
                                                        data.get(), nullptr);
    }

    // Level 1-1 as the game starts it: its data, then the level after the seed.
    void StartLevel() {
        stage = static_cast<Quillmoor::StageEntry*>(levels->GetStage(0));
        level = levels->GetGameLevel(0, 0);
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(level, nullptr);
        levelData = std::make_unique<Quillmoor::GameLogicData>(engine.get(), "en", stage, level);
        levelData->Load();
        levelData->WaitLoaded();
        Brassmoth::SetRandomSeed(Seed);
        logic = std::make_unique<Quillmoor::GameLogic>(engine.get(), profiles.get(), sounds.get(), data.get(),
                                                       levelData.get(), stage, level, 0, figure.get());
        player = std::make_unique<ScriptedPlay::InputPlayer>(engine.get());
    }

    Quillmoor::Board& Board() const { return *logic->GetBoard(); }
    Quillmoor::CameraControl& Camera() const { return *logic->GetCameraControl(); }
    bool LessonRuns() const { return logic->GetTutorial()->IsActive(TutorialMakeSwap); }

    // One frame as the game runs it: the window's messages, the player's
    // step (when playing), the engine's begin-frame step, the figure, the
    // level, the engine's end-frame step. What was said, asked for and
    // heard is written down.
    void Frame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        lessonAtStart = LessonRuns();
        if (playing) {
            lastAction = player->Step(*logic);
            if (onAction)
                onAction(lastAction);
            if (lastAction == InputAction::Pressed)
                ++presses;
            if (lastAction == InputAction::Pressed && (Camera().IsIntroActive() || Camera().IsOutroActive()))
                ++pressesWhileSwinging;
        }
        if (recording)
            recording->ClearLog();
        clock->Advance(frameStep);
        engine->BeginFrame();
        figure->Update();
        logic->Update();
        engine->EndFrame(0);
        ++frame;
        if (figure->GetSpeechKey() != lastKey) {
            lastKey = figure->GetSpeechKey();
            spoken.push_back({frame, lastKey, lessonAtStart});
        }
        for (std::size_t i = asked.size(); i < figure->GetRequests().size(); ++i)
            asked.push_back({frame, figure->GetRequests()[i].call, lessonAtStart});
        if (Board().GetRemovedThisFrame() > 0 && firstMatch == 0)
            firstMatch = frame;
        if (LessonRuns() && lessonStart == 0)
            lessonStart = frame;
        if (lessonAtStart && !LessonRuns())
            lessonEnd = frame;
        if (Camera().IsOutroActive() && outroStart == 0)
            outroStart = frame;
        if ((Board().IsComplete() || Board().IsFailed()) && endFrame == 0)
            endFrame = frame;
        if (onFrame)
            onFrame();
    }

    // Frames until the condition holds; a failure naming the level and the
    // step when the budget runs out or the player gives up.
    ::testing::AssertionResult RunUntil(const std::string& step, const std::function<bool()>& condition,
                                        std::uint32_t budget) {
        for (std::uint32_t n = 0; n < budget; ++n) {
            if (condition())
                return ::testing::AssertionSuccess();
            Frame();
            if (lastAction == InputAction::Failed)
                return ::testing::AssertionFailure()
                       << LevelName << ", " << step << ": the player gave up: " << player->GetFault();
        }
        if (condition())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << LevelName << ", " << step << ": not reached within " << budget << " frames of " << frameStep
               << " s (frame " << frame << ", state " << logic->GetState() << ", mana " << Board().GetMana() << "/"
               << Board().GetManaTarget() << ", energy " << Board().GetEnergy() << ", moves " << player->GetMoves()
               << ", last action " << ScriptedPlay::ToString(lastAction) << ")";
    }

    // The swap lesson run to its marker over the swap's first cell, faded
    // in. No check looks at the lesson's opening (its first two texts, some
    // 26 s): the clock strides through it, up to the pause before the marker
    // shows, within the same 60 s; the marker comes at the game's step.
    void RunToTheSwapLessonsMarker() {
        const Quillmoor::Tutorial& lesson = *logic->GetTutorial();
        frameStep = StridingStep;
        ASSERT_TRUE(RunUntil(
            "the pause before the marker", [&] { return lesson.GetStep() == 4; },
            static_cast<std::uint32_t>(60.0 / StridingStep + 0.5)));
        frameStep = Step;
        ASSERT_TRUE(RunUntil(
            "the marker over the swap", [&] { return lesson.GetStep() == 5; }, Frames(60)));
        ASSERT_TRUE(RunUntil(
            "the marker faded in", [&] { return lesson.GetMarker()->GetColor().w >= 1.0f; }, Frames(2)));
    }

    std::vector<std::string> KeysSaid(const std::string& prefix) const {
        std::vector<std::string> keys;
        for (const Spoken& s : spoken)
            if (StartsWith(s.key, prefix))
                keys.push_back(s.key);
        return keys;
    }
    const Spoken* FirstSaid(const std::string& prefix) const {
        for (const Spoken& s : spoken)
            if (StartsWith(s.key, prefix))
                return &s;
        return nullptr;
    }
    std::uint32_t Count(CharacterCall call) const {
        std::uint32_t n = 0;
        for (const Asked& a : asked)
            n += a.call == call;
        return n;
    }
    static bool IsPraiseSound(std::uint32_t id) {
        return id >= Quillmoor::Character::FirstPraiseSound &&
               id < Quillmoor::Character::FirstPraiseSound + Quillmoor::Character::PraiseSoundCount;
    }

    // No praise asked for, spoken or sounded in a frame the lesson ran in.
    void ExpectNoPraiseDuringTheLesson() const {
        for (const Asked& a : asked)
            EXPECT_FALSE(a.call == Quillmoor::CharacterPraise && a.lesson) << "praise asked at frame " << a.frame;
        for (const Spoken& s : spoken)
            EXPECT_FALSE(StartsWith(s.key, PraiseKey) && s.lesson) << s.key << " at frame " << s.frame;
        for (const Heard& h : heard)
            EXPECT_FALSE(IsPraiseSound(h.sound) && h.lesson) << "praise sound " << h.sound << " at frame " << h.frame;
    }

    // The presented frame, checked to show a drawn scene, and saved as
    // name.png when pictures are asked for.
    void Picture(const std::string& name) {
        Capture();
        ASSERT_EQ(captured.GetWidth(), 800u);
        ASSERT_EQ(captured.GetHeight(), 600u);
        const std::uint32_t bytes = captured.GetBytesPerPixel();
        auto pixel = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = captured.GetData() + (static_cast<std::size_t>(y) * 800 + x) * bytes;
            return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        };
        // A textured, lit scene, and something drawn (not the black of an
        // empty frame) at every cell's projected centre.
        std::set<std::uint32_t> colours;
        for (std::uint32_t y = 0; y < 600; y += 3)
            for (std::uint32_t x = 0; x < 800; x += 3)
                colours.insert(pixel(x, y));
        EXPECT_GT(colours.size(), 500u) << name << ": a textured, lit scene";
        for (const auto& cell : Board().GetCells()) {
            const Brassmoth::Vector2 client = player->ClientPixelOf(cell.get());
            const std::uint32_t x = static_cast<std::uint32_t>(client.x);
            const std::uint32_t y = 599 - static_cast<std::uint32_t>(client.y);  // rows bottom first
            ASSERT_LT(x, 800u) << name;
            ASSERT_LT(y, 600u) << name;
            EXPECT_NE(pixel(x, y), 0u) << name << ": cell " << cell->GetX() << "," << cell->GetY() << " at " << x << ","
                                       << y;
        }
        const std::string folder = TestSupport::ShotFolder();
        if (!folder.empty()) {
            EXPECT_TRUE(TestSupport::WritePng(folder + "/" + name + ".png", captured.GetData(), captured.GetWidth(),
                                              captured.GetHeight(), bytes));
        }
    }

    // The pixels of the presented frame, bottom row first, as 0xRRGGBB.
    std::vector<std::uint32_t> Pixels() {
        const Brassmoth::Image& image = Capture();
        const std::uint32_t bytes = image.GetBytesPerPixel();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint8_t* p = image.GetData() + i * bytes;
            pixels[i] = (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
        return pixels;
    }
    // What the model draws: the colours of the pixels that change when the
    // frame is drawn again, the clock standing, without it. Both pictures
    // are such redrawn frames (a redrawn frame holds no text: the windows
    // queue their lines anew in every update). Saved as name.png when
    // pictures are asked for.
    std::vector<std::uint32_t> DrawnBy(Brassmoth::Model& model, const std::string& name = "") {
        const Drawing drawing = DrawWithAndWithout(model, name);
        std::vector<std::uint32_t> drawn;
        for (std::size_t i = 0; i < drawing.with.size(); ++i)
            if (drawing.Drawn(i))
                drawn.push_back(drawing.with[i]);
        return drawn;
    }
    // The frame drawn with and without the model, the clock standing.
    struct Drawing {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> with, without;
        // The model changes the pixel.
        bool Drawn(std::size_t i) const {
            int change = 0;
            for (int shift : {0, 8, 16})
                change = std::max(change, std::abs(int((with[i] >> shift) & 0xFF) - int((without[i] >> shift) & 0xFF)));
            return change > 16;
        }
    };
    Drawing DrawWithAndWithout(Brassmoth::Model& model, const std::string& name) {
        Drawing drawing;
        engine->BeginFrame();
        engine->EndFrame(0);
        drawing.with = Pixels();
        drawing.width = captured.GetWidth();
        drawing.height = captured.GetHeight();
        const std::string folder = TestSupport::ShotFolder();
        if (!folder.empty() && !name.empty()) {
            EXPECT_TRUE(TestSupport::WritePng(folder + "/" + name + ".png", captured.GetData(), captured.GetWidth(),
                                              captured.GetHeight(), captured.GetBytesPerPixel()));
        }
        model.ClearFlags(Brassmoth::ModelFlag::Visible);
        engine->BeginFrame();
        engine->EndFrame(0);
        drawing.without = Pixels();
        model.SetFlags(Brassmoth::ModelFlag::Visible);
        drawing.without.resize(drawing.with.size());
        return drawing;
    }
    // Each channel's median over the pixels (R, G, B).
    static std::array<int, 3> Median(const std::vector<std::uint32_t>& pixels) {
        std::array<int, 3> median{};
        for (int channel = 0; channel < 3; ++channel) {
            std::vector<int> values;
            for (std::uint32_t pixel : pixels)
                values.push_back(int((pixel >> (16 - 8 * channel)) & 0xFF));
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            median[channel] = values.empty() ? 0 : values[values.size() / 2];
        }
        return median;
    }

    std::chrono::steady_clock::time_point started;
    std::unique_ptr<Platform::D3D7::RecordingDriver> recording;  // set by DrawThroughRecording
    std::int32_t cameraTypeValue = 1;
    float cameraValueValue = 1.0f;
    Quillmoor::Profile* profile = nullptr;
    std::unique_ptr<Quillmoor::Character> figure;
    Quillmoor::StageEntry* stage = nullptr;
    Quillmoor::LevelEntry* level = nullptr;
    std::unique_ptr<Quillmoor::GameLogicData> levelData;
    std::unique_ptr<Quillmoor::GameLogic> logic;
    std::unique_ptr<ScriptedPlay::InputPlayer> player;

    bool playing = true;
    // The clock's advance per frame: the game's step, or the longest one a
    // frame takes (the timers' cap) to stride through what no check looks at.
    double frameStep = Step;
    // Called after each of the player's steps (tests that get in its way).
    std::function<void(InputAction)> onAction;
    // Called at the end of each frame (tests that watch the level).
    std::function<void()> onFrame;
    InputAction lastAction = InputAction::Waiting;
    std::uint32_t frame = 0;
    std::uint32_t presses = 0;
    std::uint32_t pressesWhileSwinging = 0;
    bool lessonAtStart = false;
    std::string lastKey;
    std::vector<Spoken> spoken;
    std::vector<Asked> asked;
    std::vector<Heard> heard;
    std::uint32_t firstMatch = 0;
    std::uint32_t lessonStart = 0;
    std::uint32_t lessonEnd = 0;
    std::uint32_t outroStart = 0;
    std::uint32_t endFrame = 0;  // the board complete or failed
};

TEST_F(LevelRunTest, AFreshProfilePlaysLevelOneToItsEndWithTheSwapLessonAndNoPraiseDuringIt) {
    StartServices("1");
    StartLevel();
    EXPECT_TRUE(Camera().IsIntroActive()) << "the camera swings in";

    ASSERT_TRUE(RunUntil(
        "the greeting", [&] { return FirstSaid("CHARACTER_LEVEL_BEGIN") != nullptr; }, Frames(10)));
    ASSERT_TRUE(RunUntil(
        "the first match", [&] { return firstMatch != 0; }, Frames(30)));
    // The lesson's text once a match was made: "_0" after 7 s when none came
    // first, else "_4" in the frame of the first match.
    ASSERT_NE(lessonStart, 0u) << "the swap lesson runs for a fresh profile";
    EXPECT_EQ(lessonStart, 1u);
    if (firstMatch <= lessonStart + Frames(7)) {
        ASSERT_TRUE(RunUntil(
            "the lesson's text after the first match", [&] { return FirstSaid(MakeSwapKey) != nullptr; }, Frames(1)));
        EXPECT_EQ(FirstSaid(MakeSwapKey)->key, MakeSwapKey + "4");
        EXPECT_EQ(FirstSaid(MakeSwapKey)->frame, firstMatch);
    } else {
        ASSERT_NE(FirstSaid(MakeSwapKey), nullptr);
        EXPECT_EQ(FirstSaid(MakeSwapKey)->key, MakeSwapKey + "0");
    }
    // The lesson's bubble, typed out, over the tilted board.
    ASSERT_TRUE(RunUntil(
        "the lesson's text typed", [&] { return figure->GetSpeechTime() > 0.5f; }, Frames(10)));
    Picture("level-1-1-tilted-swap-lesson");
    EXPECT_EQ(Camera().GetValue(), 1.0f) << "the tilted view";

    ASSERT_TRUE(RunUntil(
        "state 2", [&] { return logic->GetState() == GameFramework::GameLogicCompleted; }, Frames(600)));
    EXPECT_TRUE(Board().IsComplete());
    EXPECT_GE(Board().GetMana(), Board().GetManaTarget());
    EXPECT_NE(outroStart, 0u) << "the camera swings out";
    EXPECT_TRUE(Camera().IsOutroActive());
    EXPECT_EQ(Count(Quillmoor::CharacterLevelEnd), 1u);
    EXPECT_NE(FirstSaid("CHARACTER_LEVEL_END"), nullptr);
    EXPECT_EQ(Count(Quillmoor::CharacterLeave), 0u);

    // Every swap came from the pointer and the button.
    EXPECT_GT(player->GetMoves(), 0u);
    EXPECT_EQ(Board().GetInitialEnergy() - Board().GetEnergy(), player->GetMoves());
    EXPECT_EQ(presses, 2 * player->GetMoves() + player->GetRetries());
    EXPECT_EQ(pressesWhileSwinging, 0u);

    // The lesson ended with its flag cleared, or the level ended first and
    // dropped it with the flag kept; no praise while it ran either way.
    EXPECT_FALSE(LessonRuns());
    const std::vector<std::string> lessonKeys = KeysSaid(MakeSwapKey);
    if (profile->tutorialSwapPending == 0) {
        EXPECT_EQ(lessonKeys.back(), MakeSwapKey + "7") << "the lesson's last text";
    } else {
        EXPECT_NE(lessonEnd, 0u);
        EXPECT_TRUE(Board().GetMana() == Board().GetManaTarget()) << "dropped only by the level's end";
    }
    ExpectNoPraiseDuringTheLesson();
    std::cout << "[ level run ] " << LevelName << ": " << player->GetMoves() << " moves, " << player->GetRetries()
              << " retries, first match at frame " << firstMatch << ", lesson frames " << lessonStart << "-"
              << lessonEnd << ", board complete at frame " << endFrame << ", outro from frame " << outroStart
              << ", state 2 at frame " << frame << ", swap flag " << int(profile->tutorialSwapPending) << std::endl;
}

TEST_F(LevelRunTest, WithTheSwapLessonDoneTheFirstMatchIsPraisedInTheFlatView) {
    StartServices("0");
    profile->tutorialSwapPending = 0;
    StartLevel();

    ASSERT_TRUE(RunUntil(
        "the first match", [&] { return firstMatch != 0; }, Frames(30)));
    EXPECT_EQ(Camera().GetValue(), 0.0f) << "the flat view, straight from above";
    EXPECT_EQ(lessonStart, 0u) << "no lesson on this level";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().call, Quillmoor::CharacterPraise);
    EXPECT_EQ(asked.front().frame, firstMatch) << "praise asked for with the first match";
    ASSERT_TRUE(RunUntil(
        "the praise spoken", [&] { return FirstSaid(PraiseKey) != nullptr; }, Frames(5)));
    bool praiseSound = false;
    for (const Heard& h : heard)
        praiseSound = praiseSound || IsPraiseSound(h.sound);
    EXPECT_TRUE(praiseSound);
    ASSERT_TRUE(RunUntil(
        "the praise typed", [&] { return figure->GetSpeechTime() > 0.2f; }, Frames(5)));
    Picture("level-1-1-flat-praise");
    EXPECT_EQ(player->GetMoves(), 1u);
}

TEST_F(LevelRunTest, ALevelLostOnPurposeEndsInStateThreeWithTheFigureGone) {
    DrawThroughRecording();
    StartServices("1");
    StartLevel();
    // The board still and the camera at rest, then one move's energy left.
    playing = false;
    ASSERT_TRUE(RunUntil(
        "the board and the camera at rest",
        [&] { return !Camera().IsIntroActive() && ScriptedPlay::ScriptedPlayer(Board()).IsStill(); }, Frames(10)));
    Board().SetEnergy(1);
    playing = true;
    ASSERT_TRUE(RunUntil(
        "state 3", [&] { return logic->GetState() == GameFramework::GameLogicFailed; }, Frames(60)));
    EXPECT_EQ(player->GetMoves(), 1u);
    EXPECT_TRUE(Board().IsFailed());
    EXPECT_FALSE(Board().IsComplete());
    EXPECT_LT(Board().GetMana(), Board().GetManaTarget());
    EXPECT_EQ(Board().GetEnergy(), 0u);
    EXPECT_EQ(Count(Quillmoor::CharacterLeave), 1u);
    EXPECT_EQ(Count(Quillmoor::CharacterLevelEnd), 0u);
    EXPECT_FALSE(Camera().IsOutroActive());
    // The swap lesson was dropped by the spent energy and keeps its flag.
    EXPECT_NE(lessonStart, 0u);
    EXPECT_FALSE(LessonRuns());
    EXPECT_EQ(profile->tutorialSwapPending, 1u);
    ExpectNoPraiseDuringTheLesson();
    // The figure walks off and is gone.
    playing = false;
    ASSERT_TRUE(RunUntil(
        "the figure gone", [&] { return !figure->IsShown(); }, Frames(10)));
}

// The swap lesson played as its marker asks, clicked through the window
// layer: for each step in which the marker is shown (not faded out), the
// text the figure says. The texts of the marked steps tell the player to click where the
// marker points; no text said while the marker is away speaks of it.
TEST_F(LevelRunTest, TheSwapLessonSaysEachTextWithTheStepItsMarkerBelongsTo) {
    DrawThroughRecording();
    StartServices("1");
    StartLevel();
    playing = false;
    const Quillmoor::Tutorial& lesson = *logic->GetTutorial();
    const Brassmoth::Model& marker = *lesson.GetMarker();
    // Per step, whether the marker was seen and the keys said in it.
    struct Seen {
        bool marker = false;
        std::set<std::string> keys;
    };
    std::map<int, Seen> steps;
    onFrame = [&] {
        if (!LessonRuns())
            return;
        Seen& seen = steps[lesson.GetStep()];
        const bool shown = marker.HasFlags(Brassmoth::ModelFlag::Visible) && marker.GetColor().w > 0.0f;
        seen.marker = seen.marker || shown;
        if (!figure->IsSilent() && StartsWith(figure->GetSpeechKey(), MakeSwapKey))
            seen.keys.insert(figure->GetSpeechKey());
    };
    const auto click = [&](const Quillmoor::Cell* cell) {
        engine->GetControls()->SetCursorPosition(player->ClientPixelOf(cell));
        Frame();
        Platform::PushMouseButton(engine->GetWindow()->GetHandle(), ScriptedPlay::InputPlayer::LeftButton, true);
        Frame();
        Frame();
        Platform::PushMouseButton(engine->GetWindow()->GetHandle(), ScriptedPlay::InputPlayer::LeftButton, false);
        Frame();
    };
    ASSERT_TRUE(RunUntil(
        "the marker over the swap's first cell", [&] { return lesson.GetStep() == 5; }, Frames(60)));
    ASSERT_GT(Board().GetSwapCount(), 1u) << "level 1-1 offers a choice of swaps";
    const std::uint32_t marked = Board().GetSwapCount() - 1;
    Quillmoor::Cell* first = Board().GetSwapFirstCell(marked);
    Quillmoor::Cell* second = Board().GetSwapSecondCell(marked);
    ASSERT_TRUE(RunUntil(
        "the marker faded in", [&] { return marker.GetColor().w >= 1.0f; }, Frames(2)));
    click(first);
    ASSERT_TRUE(RunUntil(
        "the marker over the second cell", [&] { return lesson.GetStep() == 6; }, Frames(1)));
    ASSERT_TRUE(RunUntil(
        "the marker faded in again", [&] { return marker.GetColor().w >= 1.0f; }, Frames(2)));
    click(second);
    ASSERT_TRUE(RunUntil(
        "the match", [&] { return lesson.GetStep() == 7; }, Frames(5)));
    ASSERT_TRUE(RunUntil(
        "the marker gone", [&] { return lesson.GetStep() == 8; }, Frames(20)));

    struct Row {
        int step;
        std::string key;
    };
    const Row markedSteps[] = {{5, MakeSwapKey + "2"}, {6, MakeSwapKey + "3"}, {7, MakeSwapKey + "4"}};
    std::set<std::string> saidWithTheMarker;
    for (const auto& [step, seen] : steps) {
        if (!seen.marker)
            continue;
        bool listed = false;
        for (const Row& row : markedSteps)
            listed = listed || row.step == step;
        EXPECT_TRUE(listed) << "the marker shown in step " << step;
    }
    for (const Row& row : markedSteps) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        EXPECT_TRUE(steps[row.step].marker);
        EXPECT_EQ(steps[row.step].keys, std::set<std::string>{row.key});
    }
    // The marker stands over a cell while _2 and _3 are said; the lesson
    // hides it before _5 and says _0 and _1 before it first appears.
    const Brassmoth::GUITextManager* texts = gui->GetTextManager();
    for (int line = 0; line < 8; ++line) {
        const std::string key = MakeSwapKey + std::to_string(line);
        const std::u16string size = texts->GetText(key + "_SIZE");
        const std::int32_t count = std::stoi(std::string(size.begin(), size.end()));
        std::string words;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::u16string text = texts->GetText(key + "_" + std::to_string(i));
            words += std::string(text.begin(), text.end()) + " ";
        }
        if (line == 2 || line == 3) {
            EXPECT_NE(words.find("I point at"), std::string::npos) << key << ": " << words;
        } else if (line != 4) {
            EXPECT_EQ(words.find("point"), std::string::npos) << key << ": " << words;
        }
    }
    EXPECT_EQ(Board().GetEnergy(), Board().GetInitialEnergy() - 1) << "the marked swap was made";
}

// The tutorial's pointer reads from every side: with the board turned to
// each of the four start angles, in the tilted and the flat view, at
// 1024 x 768, it covers at least 30 pixels, and at least a quarter of what
// the cell it points at shows (a sliver seen edge-on does not).
TEST_F(LevelRunTest, ThePointerCoversThirtyPixelsAtEveryStartAngleInBothViews) {
    settings.videoMode = "1024x768x32";
    StartServices("1");
    StartLevel();
    playing = false;
    const Quillmoor::Tutorial& lesson = *logic->GetTutorial();
    Brassmoth::Model& marker = *lesson.GetMarker();
    ASSERT_NO_FATAL_FAILURE(RunToTheSwapLessonsMarker());
    ASSERT_TRUE(marker.HasFlags(Brassmoth::ModelFlag::Visible));
    Quillmoor::Cell* pointed = Board().GetSwapFirstCell(Board().GetSwapCount() - 1);
    ASSERT_EQ(Capture().GetWidth(), 1024u);
    for (const bool tilted : {true, false}) {
        Camera().SetView3D(tilted);
        for (int quarter = 0; quarter < 4; ++quarter) {
            SCOPED_TRACE(std::string(tilted ? "tilted" : "flat") + ", start angle " + std::to_string(quarter) +
                         " quarter turns");
            Camera().tutorialAngle = float(quarter) * Quillmoor::CameraControl::QuarterTurn - Camera().GetStartAngle();
            ASSERT_TRUE(RunUntil(
                "the view settled", [&] { return Camera().GetValue() == (tilted ? 1.0f : 0.0f); }, Frames(2)));
            Frame();
            ASSERT_GE(marker.GetColor().w, 1.0f);
            const std::size_t covered = DrawnBy(marker, std::string("level-1-1-pointer-") +
                                                            (tilted ? "tilted-" : "flat-") + std::to_string(quarter))
                                            .size();
            const std::size_t cell = DrawnBy(*pointed->GetModel()).size();
            EXPECT_GE(covered, 30u);
            EXPECT_GE(4 * covered, cell) << covered << " pixels of the pointer, " << cell << " of its cell";
            std::cout << "[ pointer ] " << (tilted ? "tilted" : "flat") << ", " << quarter
                      << " quarter turns: " << covered << " pixels, its cell " << cell << std::endl;
        }
    }
    Camera().tutorialAngle = 0.0f;
}

// The swap lesson's pointer reads as a pointer at the view blends 0 (flat,
// seen from straight above), 0.5 and 1 (tilted), at 1024 x 768 with the
// board at its start angle: the outline of what it draws (its pixels beside
// a pixel it leaves alone) stands out from the cell beside the one it points
// at by a contrast ratio of 3:1 or more (the median colours' relative
// luminances), and its tip (the drawn pixel farthest from the middle of what
// it draws) lies over the middle of the cell it points at, within a sixth
// of the step between two neighbouring cells' middles.
TEST_F(LevelRunTest, ThePointersOutlineStandsOutAndItsTipLiesOverItsCellAtEveryViewBlend) {
    settings.videoMode = "1024x768x32";
    StartServices("2");  // the free view of the wheel, left half way
    engine->GetConfig()->SetValue("g_camera_value", "0.5");
    StartLevel();
    playing = false;
    const Quillmoor::Tutorial& lesson = *logic->GetTutorial();
    Brassmoth::Model& marker = *lesson.GetMarker();
    ASSERT_NO_FATAL_FAILURE(RunToTheSwapLessonsMarker());
    const std::uint32_t marked = Board().GetSwapCount() - 1;
    const Quillmoor::Cell* pointed = Board().GetSwapFirstCell(marked);
    Quillmoor::Cell* beside = Board().GetSwapSecondCell(marked);
    for (const float blend : {0.5f, 0.0f, 1.0f}) {
        SCOPED_TRACE("view blend " + std::to_string(blend));
        if (blend != 0.5f)
            Camera().SetView3D(blend == 1.0f);
        ASSERT_TRUE(RunUntil(
            "the view settled", [&] { return Camera().GetValue() == blend; }, Frames(2)));
        Frame();
        ASSERT_EQ(lesson.GetStep(), 5);
        ASSERT_GE(marker.GetColor().w, 1.0f);
        const std::string name = "level-1-1-pointer-blend-" + std::to_string(static_cast<int>(blend * 10));
        const Drawing drawing = DrawWithAndWithout(marker, name);
        const int width = static_cast<int>(drawing.width), height = static_cast<int>(drawing.height);
        const auto drawn = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height && drawing.Drawn(std::size_t(y) * width + x);
        };
        std::vector<std::uint32_t> outline;
        double sumX = 0.0, sumY = 0.0;
        std::size_t count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!drawn(x, y))
                    continue;
                sumX += x;
                sumY += y;
                ++count;
                if (!drawn(x - 1, y) || !drawn(x + 1, y) || !drawn(x, y - 1) || !drawn(x, y + 1))
                    outline.push_back(drawing.with[std::size_t(y) * width + x]);
            }
        ASSERT_GE(count, 30u) << "the pointer is drawn";
        const double middleX = sumX / double(count), middleY = sumY / double(count);
        double tipX = 0.0, tipY = 0.0, farthest = -1.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (drawn(x, y) && std::hypot(x - middleX, y - middleY) > farthest) {
                    farthest = std::hypot(x - middleX, y - middleY);
                    tipX = x;
                    tipY = y;
                }
        // Cells' middles on the client area (rows top first), turned to rows
        // bottom first.
        const Brassmoth::Vector2 target = player->ClientPixelOf(pointed);
        const Brassmoth::Vector2 next = player->ClientPixelOf(beside);
        const double targetX = target.x, targetY = height - 1 - target.y;
        const double step = std::hypot(double(next.x - target.x), double(next.y - target.y));
        const std::array<int, 3> line = Median(outline);
        const std::array<int, 3> cell = Median(DrawnBy(*beside->GetModel()));
        const double ratio = TestSupport::ContrastRatio(TestSupport::RelativeLuminance(line[0], line[1], line[2]),
                                                        TestSupport::RelativeLuminance(cell[0], cell[1], cell[2]));
        const double miss = std::hypot(tipX - targetX, tipY - targetY);
        std::cout << "[ pointer ] view blend " << blend << ": outline " << line[0] << "," << line[1] << "," << line[2]
                  << ", the cell beside " << cell[0] << "," << cell[1] << "," << cell[2] << ", contrast " << ratio
                  << ":1; tip (" << tipX << ", " << tipY << "), " << miss << " pixels from its cell's middle (the step "
                  << step << ")" << std::endl;
        EXPECT_GE(ratio, 3.0);
        EXPECT_LE(miss, step / 6.0) << "the tip at (" << tipX << ", " << tipY << "), the cell's middle at (" << targetX
                                    << ", " << targetY << ")";
    }
}

// A cleared cell shows its soil, not white, and a hovered one is tinted, not
// yellow: the median colour of what the cell's model draws stays below 230
// in every channel, plain and under the pointer.
TEST_F(LevelRunTest, AClearedCellIsDrawnInItsOwnColoursPlainAndHovered) {
    StartServices("1");
    profile->tutorialSwapPending = 0;
    StartLevel();
    ASSERT_TRUE(RunUntil(
        "the first match", [&] { return firstMatch != 0; }, Frames(30)));
    playing = false;
    ASSERT_TRUE(RunUntil(
        "the board still", [&] { return ScriptedPlay::ScriptedPlayer(Board()).IsStill(); }, Frames(10)));
    Quillmoor::Cell* cleared = nullptr;
    for (const auto& cell : Board().GetCells())
        if (cell->GetLayers() == 0 && cleared == nullptr)
            cleared = cell.get();
    ASSERT_NE(cleared, nullptr) << "the match cleared a cell";
    engine->GetControls()->SetCursorPosition(Brassmoth::Vector2(0.0f, 0.0f));
    ASSERT_TRUE(RunUntil(
        "the cell plain", [&] { return cleared->GetColor().z >= 1.0f; }, Frames(3)));
    const std::vector<std::uint32_t> plain = DrawnBy(*cleared->GetModel(), "level-1-1-cleared-cell");
    ASSERT_GT(plain.size(), 50u);
    engine->GetControls()->SetCursorPosition(player->ClientPixelOf(cleared));
    ASSERT_TRUE(RunUntil(
        "the cell hovered", [&] { return cleared->GetColor().z <= 0.0f; }, Frames(3)));
    const std::vector<std::uint32_t> hovered = DrawnBy(*cleared->GetModel(), "level-1-1-cleared-cell-hovered");
    ASSERT_GT(hovered.size(), 50u);
    std::cout << "[ cleared cell ] median plain " << Median(plain)[0] << "," << Median(plain)[1] << ","
              << Median(plain)[2] << ", hovered " << Median(hovered)[0] << "," << Median(hovered)[1] << ","
              << Median(hovered)[2] << std::endl;
    const char* const channels[3] = {"red", "green", "blue"};
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_LT(Median(plain)[channel], 230) << channels[channel] << " of the plain cell";
        EXPECT_LT(Median(hovered)[channel], 230) << channels[channel] << " of the hovered cell";
    }
}

// The pointer moved on to a cell of the board's far end after the button went
// down and before a frame took the press: the press is the cell's where the
// button went down, and the move is made on the first try.
TEST_F(LevelRunTest, APressIsTakenWhereTheButtonWentDownThoughThePointerMovedOnBeforeAFrame) {
    DrawThroughRecording();
    StartServices("1");
    StartLevel();
    Quillmoor::Cell* elsewhere = nullptr;
    onAction = [&](InputAction action) {
        if (action != InputAction::Pressed || elsewhere)
            return;
        const Brassmoth::Vector2 cursor = engine->GetControls()->GetCursorPosition();
        float farthest = 0.0f;
        for (const auto& cell : Board().GetCells()) {
            const Brassmoth::Vector2 at = player->ClientPixelOf(cell.get());
            const float distance = (at.x - cursor.x) * (at.x - cursor.x) + (at.y - cursor.y) * (at.y - cursor.y);
            if (Board().GetItem(cell.get()) && distance > farthest) {
                farthest = distance;
                elsewhere = cell.get();
            }
        }
        engine->GetControls()->SetCursorPosition(player->ClientPixelOf(elsewhere));
    };
    ASSERT_TRUE(RunUntil(
        "the first move", [&] { return player->GetMoves() == 1; }, Frames(20)));
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(player->GetRetries(), 0u);
    std::uint32_t selects = 0, deselects = 0;
    for (const Heard& h : heard) {
        selects += h.sound == Quillmoor::Board::SoundSelect;
        deselects += h.sound == Quillmoor::Board::SoundDeselect;
    }
    EXPECT_EQ(selects, 1u) << "the move's first cell";
    EXPECT_EQ(deselects, 0u);
    EXPECT_EQ(presses, 2u) << "the move's two";
    EXPECT_EQ(Board().GetEnergy(), Board().GetInitialEnergy() - 1);
}

// A click the board never takes (every item locked while the button is down)
// is tried three times; then the player gives up and names the level, the
// cells and the camera's pose.
TEST_F(LevelRunTest, TheThirdMissedClickEndsTheRunWithTheLevelTheCellsAndTheCameraNamed) {
    DrawThroughRecording();
    StartServices("1");
    StartLevel();
    bool locked = false;
    const auto lockAll = [&](bool on) {
        for (Quillmoor::Item* item : Board().GetItems())
            if (item)
                item->SetLocked(on);
        locked = on;
    };
    onAction = [&](InputAction action) {
        if (action == InputAction::Pressed && !locked)
            lockAll(true);
        else if (action == InputAction::Released && locked)
            lockAll(false);
    };
    const ::testing::AssertionResult run = RunUntil(
        "the end", [] { return false; }, Frames(20));
    ASSERT_FALSE(run);
    EXPECT_EQ(lastAction, InputAction::Failed);
    EXPECT_EQ(presses, 3u);
    EXPECT_EQ(player->GetRetries(), 3u);
    EXPECT_EQ(player->GetMoves(), 0u);
    EXPECT_FALSE(player->IsButtonDown());
    const std::string fault = player->GetFault();
    EXPECT_NE(fault.find("did not select the first cell 3 times"), std::string::npos) << fault;
    EXPECT_NE(fault.find("level 1-1, cells ("), std::string::npos) << fault;
    EXPECT_NE(fault.find("camera type 1 value 1 turn "), std::string::npos) << fault;
    EXPECT_EQ(Board().GetEnergy(), Board().GetInitialEnergy());
    EXPECT_EQ(player->Step(*logic), InputAction::Failed) << "a player that gave up stays so";
}

}  // namespace
