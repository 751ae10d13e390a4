// The menu background on the built game's data, frame by frame on a manual
// clock: its opening, the scenery it builds from the resource set, the scene
// and menu transitions, the stage marks, the message and the corner logo.

#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/sound/Sound.h"
#include "gametools/GUITextPrinter.h"
#include "platform/ShellOpen.h"
#include "tests/game/screens/BackgroundFixture.h"
#include "tools/databuild/Background.h"
#include "tools/databuild/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using MenuTest::BackgroundFixture;
using Quillmoor::GUIBackgroundWindow;

// Drives the menu background on the built game's data one frame at a time on a manual clock. After
// its own Start call, its state counter runs from 0 through the title and loading steps to 6, and
// it gives the first turn in the frame that SetResources supplies data. The tests then call
// ShowScene, ShowMenus and FadeOut and poll IsTransitionDone. They set a profile's stage for
// UpdateReachedStage before ShowMenus and AnnounceNewStage, and they read the message printer
// through the manager. A window's alpha is its colour's w component and its visibility is the
// Shown flag; stage counts come from the data builder's level designs, so the layer and count
// checks follow whatever the built data holds.
float AlphaOf(const Brassmoth::GUIWindow* window) { return window->GetColor().w; }

bool Shown(const Brassmoth::GUIWindow* window) {
    return (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
}

std::uint32_t StageCount() { return static_cast<std::uint32_t>(DataBuild::LevelDesigns().size()); }

// No test here reads a picture back.
class GUIBackgroundWindowTest : public BackgroundFixture {
protected:
    // Set before any test calls Start, so every frame below draws through the recording path.
    GUIBackgroundWindowTest() { DrawThroughRecording(); }
};

TEST_F(GUIBackgroundWindowTest, OpeningRunsItsStatesToTheFirstTurn) {
    Start();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(background->state, 0);
    EXPECT_FALSE(Shown(background->GetFrameWindow())) << "nothing happens before Start";

    background->Start();
    Frame();
    EXPECT_TRUE(Shown(background->GetFrameWindow()));
    EXPECT_TRUE(Shown(background->GetLogoWindow()));
    EXPECT_TRUE(Shown(background->GetCornerLogo()));
    // The frame window's own animation is already playing after the first frame that follows
    // background->Start.
    EXPECT_TRUE(background->GetFrameWindow()->GetModel()->GetAnimationControl()->IsPlaying());

    // The corner logo fades in over the first second, alongside the frame's
    // own animation (one second at 24 frames per second).
    for (int i = 0; i < 24; ++i) Frame();
    EXPECT_EQ(background->state, 0);
    // Worked: Start's frame plus 24 more make 25 frames of 0.02 s, the step implied by sceneAlpha
    // reaching 0.04 after one frame at 2 per second. That is 0.5 s into a one-second fade, so the
    // alpha is 0.5, and the tolerance is about one frame.
    EXPECT_NEAR(AlphaOf(background->GetCornerLogo()), 0.5f, 0.021f);

    // State 1 arrives after the opening; one more frame is needed before the mount's windows are
    // shown.
    ASSERT_TRUE(FramesUntil([this] { return background->state == 1; }));
    Frame();
    for (Brassmoth::GUIWindow* window :
         {background->GetMountTitle(), background->GetMountText(), background->GetTextAppear()})
        EXPECT_TRUE(Shown(window));
    ASSERT_EQ(background->GetTitlePieces().size(), DataBuild::TitlePieceCount);
    for (Brassmoth::GUIWindow* piece : background->GetTitlePieces()) {
        EXPECT_TRUE(Shown(piece));
        // The pieces are shown from the start but at alpha 0, so the fade reveals them, not the
        // Shown flag.
        EXPECT_EQ(AlphaOf(piece), 0.0f);
    }
    EXPECT_EQ(background->GetPartnerLogo(0), nullptr) << "the data has no partner-logo textures";
    EXPECT_EQ(background->GetPartnerLogo(1), nullptr);

    // The title assembles once its mount has come down: piece i of n at
    // (n / 2.5) t - i (1.5 / n).
    const float n = static_cast<float>(background->GetTitlePieces().size());
    // With three pieces, as the message below assumes, piece i starts at t = i·1.5/3·2.5/3 ≈
    // 0.417·i and takes 2.5/3 ≈ 0.83 s to reach 1. So piece 0 is whole just as piece 2 starts.
    float lastPieceStart = -1.0f;
    ASSERT_TRUE(FramesUntil([&] {
        const float t = background->titleTimer;
        for (std::size_t i = 0; i < background->GetTitlePieces().size(); ++i) {
            const float expected = std::clamp(n / 2.5f * t - static_cast<float>(i) * 1.5f / n, 0.0f, 1.0f);
            EXPECT_NEAR(AlphaOf(background->GetTitlePieces()[i]), expected, 0.6f / 255.0f) << "piece " << i << " at " << t;
        }
        // Records the first timer value at which the last piece has any alpha; the two checks
        // below bound it to at most one frame after 0.833 s.
        if (lastPieceStart < 0.0f && AlphaOf(background->GetTitlePieces().back()) > 0.0f) lastPieceStart = t;
        return background->state == 3;
    }));
    EXPECT_GT(lastPieceStart, 2.0f * 1.5f / 3.0f * 2.5f / 3.0f - 1e-4f) << "piece 2 of 3 waits 0.83 s";
    EXPECT_LE(lastPieceStart, 0.8334f + static_cast<float>(FrameSeconds));
    EXPECT_TRUE(background->titleComplete);
    // By state 3 the appear text is hidden and the board is shown, already resting on its final
    // frame.
    EXPECT_FALSE(Shown(background->GetTextAppear()));
    EXPECT_TRUE(Shown(background->GetTextBoard()));
    EXPECT_FALSE(background->GetTextBoard()->GetModel()->GetAnimationControl()->IsPlaying())
        << "the board stands at the end of its range";

    // "LOADING" typed, then the wait for the resource set.
    EXPECT_EQ(background->GetMessagePrinter().GetText(), gui->GetTextManager()->GetText("LOADING"));
    EXPECT_TRUE(background->IsMessageDone());
    // Ten frames without resources leave state 3 and the manager unshown: only SetResources moves
    // the background on.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(background->state, 3);
    EXPECT_TRUE(background->IsWaitingForResources());
    EXPECT_FALSE(manager->shown);

    // The very next frame after SetResources reaches state 4, shows the manager and gives it its
    // turn.
    LoadGameData();
    background->SetResources(data.get());
    Frame();
    EXPECT_EQ(background->state, 4);
    EXPECT_TRUE(manager->shown) << "the first turn is given in the frame the background waits for it";
    EXPECT_TRUE(manager->turn);

    // The scenery: the thematic garden from the list, plain mist, a bloom per stage.
    ASSERT_EQ(background->GetThematicModels().size(), 1u);
    ASSERT_EQ(background->GetPlainModels().size(), 1u);
    ASSERT_EQ(background->GetStageModels().size(), StageCount());
    EXPECT_EQ(background->GetThematicModels()[0].window->GetLayer(), 1u);
    EXPECT_EQ(background->GetPlainModels()[0].window->GetLayer(), 2u);
    for (std::uint32_t k = 0; k < StageCount(); ++k) {
        const GUIBackgroundWindow::SceneryWindow& bloom = background->GetStageModels()[k];
        EXPECT_EQ(bloom.stage, k + 1);
        EXPECT_EQ(bloom.window->GetLayer(), k + 3);
        // Each bloom starts transparent yet looping and playing, so a later fade shows it already
        // in motion.
        EXPECT_EQ(AlphaOf(bloom.window), 0.0f);
        EXPECT_TRUE(bloom.window->GetModel()->GetAnimationControl()->GetLoop());
        EXPECT_TRUE(bloom.window->GetModel()->GetAnimationControl()->IsPlaying());
    }
    EXPECT_EQ(background->GetSceneWindow()->GetLayer(), StageCount() + 3) << "the scene lies above the scenery";
    ASSERT_NE(background->GetSparkle(), nullptr);
    // The sparkle exists from state 4 but emits only once a new stage is announced.
    EXPECT_FALSE(background->GetSparkle()->IsEmitting());

    // States 5 and 6 follow on the two frames after state 4.
    Frame();
    EXPECT_EQ(background->state, 5);
    Frame();
    EXPECT_EQ(background->state, 6);
    EXPECT_TRUE(manager->shown) << "the shown flag stays";
    EXPECT_EQ(LinesOfType(Brassmoth::LogError), std::vector<std::string>{}) << "nothing logged as an error";
}

TEST_F(GUIBackgroundWindowTest, ScenesAndMenusFadeAsTheTransitionTableSays) {
    Start();
    RunToFirstTurn();
    // Waits for state 6 with no reveal running, so the fades below start from a still background.
    ASSERT_TRUE(FramesUntil([this] { return background->state == 6 && !background->revealActive; }));

    background->ShowScene();
    EXPECT_FALSE(background->IsTransitionDone());
    // One 0.02 s frame at that rate gives 0.04, and the plain mist carries the same alpha as the
    // scene.
    Frame();
    EXPECT_NEAR(background->sceneAlpha, 0.04f, 1e-4f) << "2 per second";
    EXPECT_NEAR(AlphaOf(background->GetPlainModels()[0].window), background->sceneAlpha, 1e-3f);
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone(); }));
    EXPECT_NEAR(background->sceneAlpha, 1.0f, 1e-4f);
    EXPECT_EQ(background->GetMessageAlpha(), 1.0f) << "an opaque message while the scene shows";

    background->ShowMenus();
    EXPECT_FALSE(background->IsTransitionDone());
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone(); }));
    // Going back to the menus drives sceneAlpha to 0 and hides the plain mist, while the thematic
    // garden stays opaque.
    EXPECT_LT(background->sceneAlpha, 1e-4f);
    EXPECT_LT(AlphaOf(background->GetPlainModels()[0].window), 1e-3f) << "the plain scenery has gone";
    EXPECT_NEAR(AlphaOf(background->GetThematicModels()[0].window), 1.0f, 1e-3f);
    EXPECT_LT(background->GetMessageAlpha(), 1e-4f) << "after ShowMenus the message only fades down";

    // A level has loaded: everything fades away and the scene is ready again.
    background->ShowScene();
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone(); }));
    // A message shown just before FadeOut fades along with the scene instead of vanishing at once.
    background->ShowMessage(u"Hello");
    Frame();
    background->FadeOut();
    // FadeOut leaves the state counter alone; only the transition flag shows that it is running.
    EXPECT_EQ(background->state, 6);
    EXPECT_FALSE(background->IsTransitionDone());
    Frame();
    EXPECT_NEAR(background->GetMessageAlpha(), background->sceneAlpha, 1e-6f) << "follows the fade";
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone(); }));
    // After the fade, every scenery list and the board are hidden and the message text is emptied.
    for (const auto* list : {&background->GetPlainModels(), &background->GetThematicModels(),
                             &background->GetStageModels()})
        for (const GUIBackgroundWindow::SceneryWindow& scenery : *list) EXPECT_FALSE(Shown(scenery.window));
    EXPECT_FALSE(Shown(background->GetTextBoard()));
    EXPECT_TRUE(background->GetMessagePrinter().GetText().empty()) << "the message is cleared";
}

TEST_F(GUIBackgroundWindowTest, StageMarksFollowTheProfile) {
    Start();
    RunToFirstTurn();
    background->UpdateReachedStage();
    // Without a current profile the reached stage is 0, so no bloom counts as reached.
    EXPECT_EQ(background->reachedStage, 0u) << "no profile";

    GameFramework::ProfileBase* ada = profiles->AddProfile(u"Ada");
    profiles->SetCurrentProfile(ada, true);
    // Stage 2, level 0 reaches stage 2: after ShowMenus the blooms for stages 1 and 2 show at full
    // alpha and the rest stay hidden.
    ada->currentStage = 2;
    ada->currentLevel = 0;
    background->UpdateReachedStage();
    EXPECT_EQ(background->reachedStage, 2u);
    background->ShowMenus();
    // Also waits for the reveal to finish, so the bloom alphas have settled.
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone() && !background->revealActive; }));
    for (const GUIBackgroundWindow::SceneryWindow& bloom : background->GetStageModels()) {
        SCOPED_TRACE(bloom.stage);
        EXPECT_EQ(Shown(bloom.window), bloom.stage <= 2);
        if (bloom.stage <= 2) {
            EXPECT_NEAR(AlphaOf(bloom.window), 1.0f, 1e-3f);
        }
    }

    // The last level of the last stage, completed.
    const std::uint32_t lastStage = levels->GetStageCount() - 1;
    // Sitting on the last level of the last stage does not add a stage; only gameCompleted lifts
    // the reach to lastStage + 1, which would show every bloom.
    ada->currentStage = lastStage;
    ada->currentLevel = levels->GetLevelCount(lastStage) - 1;
    background->UpdateReachedStage();
    EXPECT_EQ(background->reachedStage, lastStage) << "not completed yet";
    ada->gameCompleted = 1;
    background->UpdateReachedStage();
    EXPECT_EQ(background->reachedStage, lastStage + 1);
}

TEST_F(GUIBackgroundWindowTest, ANewStageFadesInWithTheSparkleAndItsSound) {
    Start();
    RunToFirstTurn();
    GameFramework::ProfileBase* ada = profiles->AddProfile(u"Ada");
    profiles->SetCurrentProfile(ada, true);
    ada->currentStage = 1;
    background->UpdateReachedStage();
    background->ShowMenus();
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone() && !background->revealActive; }));

    // AnnounceNewStage before ShowMenus is lost.
    ada->currentStage = 2;
    background->UpdateReachedStage();
    background->AnnounceNewStage();
    background->ShowMenus();
    // 200 frames (four seconds) pass with no sparkle and with sound 3 stopped, so the early
    // announcement left nothing pending.
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_FALSE(background->GetSparkle()->IsEmitting());
    EXPECT_EQ(sounds->GetSoundState(3), Brassmoth::SoundStopped);

    // The callers' order: reached stage, menus, then the announcement.
    ada->currentStage = 3;
    background->UpdateReachedStage();
    background->ShowMenus();
    background->AnnounceNewStage();
    // Index 2 is the bloom for stage 3, the stage just reached.
    const GUIBackgroundWindow::SceneryWindow& bloom3 = background->GetStageModels()[2];
    // sparklePending drops to 0 when the sparkle starts, at newStageTimer 0.8 within half a frame.
    // At that point the bloom has barely begun its fade and sound 3 is playing.
    ASSERT_TRUE(FramesUntil([this] { return background->sparklePending == 0; }));
    EXPECT_NEAR(background->newStageTimer, 0.8f, 0.5f * static_cast<float>(FrameSeconds) + 1e-4f);
    EXPECT_LT(AlphaOf(bloom3.window), 0.011f) << "the new stage starts fading in at 0.8";
    EXPECT_TRUE(background->GetSparkle()->IsEmitting());
    EXPECT_EQ(sounds->GetSoundState(3), Brassmoth::SoundPlaying);

    // Emission scaled by the area of the bloom's rectangle / 160000 (the
    // bloom sways within a tenth of its size).
    const Brassmoth::BoundingBox& box = background->GetSparkle()->GetEmitterBox();
    // The area is taken from the emitter box's world extent. A bloom swaying within a tenth of its
    // size gives between 0.81 and 1.21 times its rectangle's area.
    const float area = (box.GetWorldMax().x - box.GetWorldMin().x) * (box.GetWorldMax().y - box.GetWorldMin().y);
    const DataBuild::GuiRect place = DataBuild::BloomRect(3);
    const float placeArea = (place.x1 - place.x0) * (place.y1 - place.y0);
    EXPECT_GT(area, 0.9f * 0.9f * placeArea);
    EXPECT_LT(area, 1.1f * 1.1f * placeArea);
    // Keys 0 to 5 each equal the upgrade particles' value times min(1, area / 160000). A 200 by
    // 200 box (area 40000) gives a quarter, and any box of 160000 or more keeps the full value.
    for (std::uint32_t key = 0; key < 6; ++key)
        EXPECT_NEAR(background->GetSparkle()->GetEmission(key),
                    data->GetUpgradeParticles()->GetEmission(key) * std::min(1.0f, area / 160000.0f), 1e-3f);

    // The fade runs for one second, from about 0.8 to 1.8 on newStageTimer, until the bloom is
    // opaque.
    ASSERT_TRUE(FramesUntil([&] { return AlphaOf(bloom3.window) >= 1.0f; }));
    EXPECT_NEAR(background->newStageTimer, 1.8f, 0.02f);
}

TEST_F(GUIBackgroundWindowTest, TheMessageIsVisibleOnlyOnceTheTextAskedForPrints) {
    Start();
    RunToFirstTurn();
    ASSERT_TRUE(FramesUntil([this] { return background->state == 6; }));

    // "LOADING" still stands: the new text waits until it is erased.
    std::vector<bool> seen;
    std::size_t longest = 0;
    bool shrankAfterSeen = false;
    // For 150 frames the message is asked for again on every frame, as a menu would. While the
    // printed text differs from the requested one, the old text is being erased and the message
    // must not count as visible.
    for (int i = 0; i < 150; ++i) {
        Frame([&] { manager->ShowMessageByKey("MAIN_MENU_WELCOME"); });
        const GameTools::GUITextPrinter& printer = background->GetMessagePrinter();
        if (printer.GetShownText() != printer.GetText()) {
            EXPECT_FALSE(manager->IsMessageVisible()) << "erasing";
        }
        if (manager->IsMessageVisible()) {
            EXPECT_FALSE(printer.GetVisibleText().empty());
            // Visible text that shrinks after being seen would mean that a repeated request
            // restarted the printer.
            shrankAfterSeen = shrankAfterSeen || printer.GetVisibleText().size() < longest;
            longest = std::max(longest, printer.GetVisibleText().size());
        }
        seen.push_back(manager->IsMessageVisible());
    }
    EXPECT_TRUE(seen.back());
    EXPECT_FALSE(shrankAfterSeen) << "asking again does not restart the printer";
    // Finds the first true and then any false after it; finding none means visibility never
    // dropped once gained.
    EXPECT_EQ(std::find(std::find(seen.begin(), seen.end(), true), seen.end(), false), seen.end())
        << "once visible, it stays visible";

    manager->ClearMessage();
    // ClearMessage hides the message at once, without waiting for a frame.
    EXPECT_FALSE(manager->IsMessageVisible());

    // Behind faded-out menus the text prints at alpha 0: not visible.
    background->ShowMenus();
    ASSERT_TRUE(FramesUntil([this] { return background->IsTransitionDone(); }));
    // The text finishes printing, yet it stays invisible because ShowMenus has faded the message
    // alpha to 0.
    for (int i = 0; i < 100; ++i) Frame([&] { manager->ShowMessageByKey("LOADING"); });
    EXPECT_TRUE(background->IsMessageDone());
    EXPECT_FALSE(manager->IsMessageVisible());
}

// The list's faults end the game at start-up in the fatal error that names
// the list and its fault, written to the log before it is thrown.
TEST_F(GUIBackgroundWindowTest, AListWithoutAThematicEntryOrOutOfShapeIsAFatalErrorNamingTheList) {
    // Each case writes a list file, or none when the list is null, and names a fragment the fatal
    // message must contain next to the file's name.
    struct Case {
        const char* list;  // null: no file
        const char* error;
    } cases[] = {
        {"2\r\nmist 0 0\r\nbloom1 0 1\r\n", "Background have no thematic models"},
        {"0\r\n", "Background have no thematic models"},
        {nullptr, "Failed to open"},
        {"1025\r\n", "Incorrect"},
        {"2\r\ngarden 1 0\r\nmist 0\r\n", "Incorrect"},
        {"2\r\ngarden x 0\r\nmist 0 0\r\n", "Incorrect"},  // a flag that is not a number
    };
    // The engine is built over the temporary root without starting the game; its window count is
    // the baseline for the leak check.
    settings.rootDirectory = dir.Path();
    Build();
    const std::uint32_t windowsBefore = engine->GetGUIManager()->GetWindows().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list != nullptr ? c.list : "(none)");
        // The previous case's list is removed first, so the null case really has no file.
        std::filesystem::remove(dir.File("data/ui/menus/background/background.ini"));
        if (c.list != nullptr) dir.Write("data/ui/menus/background/background.ini", c.list);
        try {
            // Construction must throw; reaching the next line counts as a failure.
            GUIBackgroundWindow failed(engine.get(), nullptr, nullptr, nullptr, "en");
            ADD_FAILURE() << "constructed";
        } catch (const Brassmoth::FatalError& error) {
            EXPECT_NE(error.GetMessage().find(c.error), std::string::npos) << error.GetMessage();
            EXPECT_NE(error.GetMessage().find("background.ini"), std::string::npos) << error.GetMessage();
            Brassmoth::MessageManager* log = engine->GetMessageManager();
            // The newest log line is the abort text, so the error was written to the log before it
            // propagated.
            EXPECT_EQ(log->GetMessage(log->GetMessageCount() - 1).text,
                      "PROGRAM ABORTING: " + error.GetMessage() + "\n");
        } catch (const Brassmoth::Error& error) {
            // Any other engine error is a failure, because a fault in the list must be fatal.
            ADD_FAILURE() << "not a fatal error: " << error.GetMessage();
        }
        // A failed construction leaves the window count where it was.
        EXPECT_EQ(engine->GetGUIManager()->GetWindows().GetCount(), windowsBefore) << "no window left behind";
    }
}

// A board model that cannot be read stands as the model manager's box, which
// has no frames to step: the zoom around a window still ends.
TEST_F(GUIBackgroundWindowTest, ABoardModelThatCannotBeReadStillLetsTheZoomEnd) {
    for (const char* folder : {"data", "ui"})
        std::filesystem::copy(MenuTest::GameRoot + "/" + folder, dir.File(folder),
                              std::filesystem::copy_options::recursive);
    // Ten bytes that do not parse replace the board model in the copied data, so the model
    // manager's frameless box stands in its place.
    dir.Write("data/ui/menus/models/background/text.mlf", "0123456789");
    settings.rootDirectory = dir.Path();
    Start();
    RunToFirstTurn();
    ASSERT_TRUE(FramesUntil([this] { return background->state == 6; })) << "state " << background->state;
    background->SetZoom(true);
    // With the box as the board, zooming in still finishes within 200 frames and the appear step
    // reports done.
    EXPECT_TRUE(FramesUntil([this] { return background->IsZoomedIn(); }, 200)) << "state " << background->state;
    EXPECT_TRUE(background->IsAppearDone());
}

TEST_F(GUIBackgroundWindowTest, TheCornerLogoOpensOnlyAWebShortcutAndThenMinimises) {
    std::vector<std::vector<std::string>> spawns;
    // The hook records every launch instead of starting a process, and it reports success.
    Platform::SetSpawnHook([&](const std::vector<std::string>& arguments) {
        spawns.push_back(arguments);
        return true;
    });
    Start();
    background->Start();
    // logoShown turns on when the logo's one-second fade ends, so logoTimer reads about 1.
    ASSERT_TRUE(FramesUntil([this] { return background->logoShown != 0; }));
    EXPECT_NEAR(background->logoTimer, 1.0f, static_cast<float>(FrameSeconds));

    const Brassmoth::GUIWindow* logo = background->GetCornerLogo();
    const Brassmoth::GUIWindow* hover = background->GetCornerLogoHover();
    MoveCursor(20.0f, 20.0f);
    Frame();
    Frame();
    EXPECT_TRUE(Shown(logo));
    EXPECT_FALSE(Shown(hover));
    // At (20, 20) the plain logo shows; at (650, 60), over the logo, the hover image takes its
    // place.
    MoveCursor(650.0f, 60.0f);
    Frame();
    Frame();
    EXPECT_FALSE(Shown(logo)) << "the hover image under the cursor";
    EXPECT_TRUE(Shown(hover));

    // A click is a press held for one frame, a release, and one more frame before the checks.
    const auto click = [this] {
        PushLeftButton(true);
        Frame();
        PushLeftButton(false);
        Frame();
        Frame();
    };
    struct Case {
        const char* what;
        std::function<void()> write;
    } refused[] = {
        {"no file", [] {}},
        {"a folder", [this] { dir.Write("program/website.url/x", ""); }},
        {"no URL line", [this] { dir.Write("program/website.url", "[InternetShortcut]\r\nIconIndex=0\r\n"); }},
        {"a file: URL", [this] { dir.Write("program/website.url", "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n"); }},
        {"a javascript: URL",
         [this] { dir.Write("program/website.url", "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n"); }},
    };
    // Each refused shortcut is written into a fresh program folder: a missing file, a folder in
    // its place, no URL line, or a file or javascript URL. None of them launches anything or
    // minimises the window.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.File("program"));
        std::filesystem::create_directories(dir.File("program"));
        c.write();
        click();
        EXPECT_TRUE(spawns.empty());
        EXPECT_FALSE(engine->GetWindow()->IsMinimized());
    }

    std::filesystem::remove_all(dir.File("program"));
    // A shortcut with an https URL launches xdg-open with that URL as its only argument and
    // minimises the game window.
    dir.Write("program/website.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    click();
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0], (std::vector<std::string>{"xdg-open", "https://example.org/"}));
    EXPECT_TRUE(engine->GetWindow()->IsMinimized());
    // The hook captures this test's locals by reference, so it is removed before they go out of
    // scope.
    Platform::SetSpawnHook(nullptr);

    // Once the cursor leaves, the plain logo replaces the hover image again.
    MoveCursor(20.0f, 20.0f);
    Frame();
    Frame();
    EXPECT_TRUE(Shown(logo)) << "the logo comes back when the cursor leaves";
    EXPECT_FALSE(Shown(hover));
}

}  // namespace
