// The level map on a real engine over the built data: markers read from the
// map file and numbered, selection clamped and saved, the entry modes, the
// clicks and double clicks fed through the window layer, the hover rule, the
// blinking way ahead, and a marker of an unknown type that is never drawn,
// hovered or clicked.

#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/LevelMap.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"
#include "tests/game/screens/MenuScreenFixture.h"
#include "tests/support/DisplayLock.h"
#include "tools/writers/LevelMapWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using DataWriters::LevelMapFile;
using DataWriters::MapElementAt;
using Quillmoor::GUIMapElement;
using Quillmoor::GUIStartGameLogicWindow;
namespace State = Quillmoor::MapMarkerState;

// Fixture on the menu world with recorded drawing that opens the level map window and drives it
// frame by frame. Tests usually write a trail map over the built map file and then start the
// world. Place sets the profile position and saves it before Open, which creates the window once,
// shows it in a mode, and runs frames until it is fully opaque. Every frame goes through Update,
// which stores that frame's result, so Answered can find an answer code given in any frame of the
// run. States reports each marker's state, with 99 for a hidden one.
class StartGameLogicWindowTest : public ScreenTest::MenuScreenFixture {
protected:
    StartGameLogicWindowTest() : MenuScreenFixture(Drawing::Recording) {}

    // start (0, 0), two paths, a check point (1, 0), two paths, a finish (1, 3),
    // 60 units apart on one row; an element may be given another type.
    static LevelMapFile Trail(const std::vector<std::uint32_t>& types = {0, 3, 3, 2, 3, 3, 1}) {
        LevelMapFile map;
        // Element i sits at x = 120 + 60·i on the row y = 300, so the seven default elements run
        // from 120 to 480.
        for (std::size_t i = 0; i < types.size(); ++i)
            map.elements.push_back(MapElementAt(types[i], 120.0f + 60.0f * float(i), 300.0f));
        return map;
    }

    void Open(std::uint32_t mode) {
        // The window is built only on the first Open; later calls only show the same window again
        // in a new mode.
        if (!screen)
            screen = std::make_unique<GUIStartGameLogicWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                               levels.get(), profiles.get(), MenuParent());
        screen->Show(mode);
        // Gives up after 400 frames; the small tolerance takes an alpha that stops just short of 1
        // as opaque.
        ASSERT_TRUE(RunUntil(
            Update(), [&] { return screen->GetColor().w > 1.0f - 0.0001f; }, 400))
            << "the map window opens";
        Frame(Update());
    }

    // Returns a closure so the fixture's frame helpers can call it each frame; each call appends
    // one result, so results holds one entry per update.
    std::function<void()> Update() {
        return [this] {
            screen->Update();
            results.push_back(screen->GetResult());
        };
    }

    // at() throws on a bad index, so a wrong marker number fails the test instead of reading past
    // the list.
    GUIMapElement& Marker(std::size_t i) { return *screen->GetElements().at(i); }

    std::vector<std::uint32_t> States() {
        std::vector<std::uint32_t> states;
        // A hidden marker reads 99 whatever its state, so visibility and state are checked in one
        // comparison.
        for (const auto& element : screen->GetElements())
            states.push_back(element->IsVisible() ? element->GetState() : 99);
        return states;
    }

    // Looks through every recorded result, so an answer given in an earlier frame still counts.
    bool Answered(std::uint32_t code) const { return std::find(results.begin(), results.end(), code) != results.end(); }

    // Save writes the new position to the profile file, so a Profile read back from disk sees it
    // too.
    void Place(std::uint32_t stage, std::uint32_t level, std::uint32_t furthestStage, std::uint32_t furthestLevel) {
        profile->currentStage = stage;
        profile->currentLevel = level;
        profile->furthestStage = furthestStage;
        profile->furthestLevel = furthestLevel;
        profile->Save();
    }

    std::unique_ptr<GUIStartGameLogicWindow> screen;
    std::vector<std::uint32_t> results;
};

TEST_F(StartGameLogicWindowTest, TheBuiltMapHasOneMarkerPerLevelInCatalogueOrder) {
    StartWorld(true);
    screen = std::make_unique<GUIStartGameLogicWindow>(engine.get(), soundPlayer, resources, menuManager, levels.get(),
                                                       profiles.get(), MenuParent());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> positions, catalogue;
    // Pairs each marker with its (stage, level) in list order, to compare with the catalogue
    // walked stage by stage and level by level.
    for (const auto& element : screen->GetElements())
        positions.push_back({element->GetStage(), element->GetLevel()});
    for (std::uint32_t s = 0; s < levels->GetStageCount(); ++s)
        for (std::uint32_t l = 0; l < levels->GetLevelCount(s); ++l)
            catalogue.push_back({s, l});
    EXPECT_EQ(positions, catalogue);
    for (const auto& element : screen->GetElements())
        EXPECT_NE(element->GetButton(), nullptr);
}

TEST_F(StartGameLogicWindowTest, SelectionIsClampedToTheFurthestLevelAndSaved) {
    // The trail replaces the built map before the world starts.
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    // Current position 0-0 and furthest 1-1: markers 0 to 4 of the trail (up to stage 1 level 1)
    // are within reach.
    Place(0, 0, 1, 1);
    Open(2);
    std::vector<std::uint32_t> shown = States();
    shown.resize(5);
    // The start marker is selected (3) and markers 1 to 4 read 0.
    EXPECT_EQ(shown, std::vector<std::uint32_t>({3, 0, 0, 0, 0}));
    struct Case {
        std::uint32_t stage, level;
        std::uint32_t selectedStage, selectedLevel;
        std::vector<std::uint32_t> states;  // the reached markers; those after blink locked (4)
    };
    // In every case the markers before the selection read 1, the selected one 3 and those after it
    // 0; only markers 0 to 4 are compared.
    const std::vector<Case> cases = {
        {0, 2, 0, 2, {1, 1, 3, 0, 0}},
        {3, 0, 1, 1, {1, 1, 1, 1, 3}},  // a later stage gives the furthest position
        {1, 5, 1, 1, {1, 1, 1, 1, 3}},  // a later level of the furthest stage too
        {1, 0, 1, 0, {1, 1, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        screen->SelectLevel(c.stage, c.level);
        std::vector<std::uint32_t> states = States();
        states.resize(5);
        EXPECT_EQ(states, c.states) << c.stage << "-" << c.level;
        EXPECT_EQ(profile->currentStage, c.selectedStage);
        EXPECT_EQ(profile->currentLevel, c.selectedLevel);
        // A new Profile read from the same file and user directory shows what Save wrote.
        Quillmoor::Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
        EXPECT_EQ(stored.currentStage, c.selectedStage) << "saved at once";
        EXPECT_EQ(stored.currentLevel, c.selectedLevel) << "saved at once";
    }
    // Marker 3, which the last case selected, is of check-point type yet reports no check-point
    // look.
    EXPECT_TRUE(Marker(3).GetType() == Quillmoor::MapElementCheckPoint && !Marker(3).ShowsCheckPoint());
    screen->SelectLevel(0, 1);
    EXPECT_TRUE(Marker(1).ShowsCheckPoint()) << "the selected path marker takes the check-point look";
    // Moving the selection takes the look off marker 1 and gives it to marker 2.
    screen->SelectLevel(0, 2);
    EXPECT_FALSE(Marker(1).ShowsCheckPoint());
    EXPECT_TRUE(Marker(2).ShowsCheckPoint());
}

TEST_F(StartGameLogicWindowTest, ClicksPickDoubleClicksPlayAndButtonsAnswer) {
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    Place(1, 0, 1, 1);
    Open(2);
    ASSERT_EQ(Marker(3).GetState(), State::Selected);

    // A single click on a passed marker selects it; those up to the furthest
    // become reachable.
    MoveCursorOver(Marker(1).GetButton());
    // One frame with the cursor over the button so the hover registers before the press.
    Frame(Update());
    EXPECT_TRUE(Marker(1).IsHovered());
    Click(Update());
    std::vector<std::uint32_t> states = States();
    states.resize(5);
    // Marker 1 (0-1) is now selected; the start marker before it reads 1.
    EXPECT_EQ(states, std::vector<std::uint32_t>({1, 3, 0, 0, 0}));
    EXPECT_EQ(profile->currentLevel, 1u);
    // 23 is the answer that starts play; a single click only selects.
    EXPECT_FALSE(Answered(23));
    // The longer frame keeps the earlier click from pairing with the next one as a double click.
    Frame(Update(), 1.0);

    // A double click on a path marker that was not selected: the first click
    // selects it (and changes its look), the second plays.
    MoveCursorOver(Marker(2).GetButton());
    Frame(Update());
    Click(Update());
    EXPECT_TRUE(Marker(2).ShowsCheckPoint());
    EXPECT_FALSE(Answered(23));
    // Two clicks on consecutive frames form the double click; the selection moved to 0-2 on the
    // first one.
    Click(Update());
    EXPECT_TRUE(Answered(23)) << "double click plays";
    EXPECT_EQ(profile->currentLevel, 2u);

    // Cleared so each Back or Start answer is looked for only in records made after it.
    results.clear();
    Frame(Update(), 1.0);
    MoveCursorOver(screen->GetBackControl()->GetButton());
    Frame(Update());
    Click(Update());
    // Back answers 3.
    EXPECT_TRUE(Answered(3)) << "Back";
    results.clear();
    MoveCursorOver(screen->GetStartControl()->GetButton());
    Frame(Update());
    Click(Update());
    EXPECT_TRUE(Answered(23)) << "Start";
}

// The player's click as another client of the X server sends it (an
// automation tool, a remote desktop): the pointer moved onto Start, a wait,
// the press, the release, and the pointer moving on at once. A frame that
// runs long takes the release and the motion after it together, or the whole
// gesture; the click counts where the button went down and up.
TEST_F(StartGameLogicWindowTest, StartTakesAClickWhoseReleaseTheNextMotionFollowsWithinAFrame) {
    TestSupport::DisplayLock lock;
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    // With the furthest position at 0-0 the Start button is the only way to play.
    Place(0, 0, 0, 0);
    Open(2);
    // The handle is needed to turn client pixels into screen pixels and to address the button
    // events.
    const Platform::WindowHandle handle = engine->GetWindow()->GetHandle();
    // A GUI point (origin bottom-left) in client pixels.
    auto client = [](float x, float y) { return std::pair<int, int>{int(x), int(599.0f - y)}; };
    auto movePointer = [&](std::pair<int, int> point) {
        int x = point.first, y = point.second;
        // Being inside a void lambda, a failing ASSERT returns only from the lambda, but gtest
        // still records the failure.
        ASSERT_TRUE(Platform::ClientToScreen(handle, x, y));
        ASSERT_TRUE(Platform::MovePointerAsAnotherClient(x, y));
    };
    const Brassmoth::Vector2 centre = CentreOf(screen->GetStartControl()->GetButton());
    const auto onStart = client(centre.x, centre.y);
    // For example, the GUI point (400, 300) becomes client pixel (400, 299).
    const auto away = client(400.0f, 300.0f);

    struct Case {
        const char* name;
        bool pressInItsOwnFrame;
    };
    for (const Case& c : {Case{"the press, the release and the motion in one frame", false},
                          Case{"the release and the motion in one frame", true}}) {
        SCOPED_TRACE(c.name);
        results.clear();
        // One frame with the pointer on Start so the hover registers before the press arrives.
        movePointer(onStart);
        Frame(Update());
        // true sends the press and false, below, the release, both at Start's client pixel.
        ASSERT_TRUE(Platform::SendLeftButtonAsAnotherClient(handle, onStart.first, onStart.second, true));
        // Only the second case lets a frame take the press alone.
        if (c.pressInItsOwnFrame)
            Frame(Update());
        ASSERT_TRUE(Platform::SendLeftButtonAsAnotherClient(handle, onStart.first, onStart.second, false));
        // The motion follows the release at once, so the next frame gets both events together.
        movePointer(away);
        // Two frames to take in the queued events and whatever the window answers after them.
        Frame(Update());
        Frame(Update());
        EXPECT_TRUE(Answered(23)) << "Start";
        // The cursor is compared in the same client pixels as away, (400, 299).
        const Brassmoth::Vector2 cursor = engine->GetControls()->GetCursorPosition();
        EXPECT_EQ((std::pair<int, int>{int(cursor.x), int(cursor.y)}), away)
            << "the cursor follows the motion after the click";
    }
}

TEST_F(StartGameLogicWindowTest, EntryModes) {
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    // Built without Open, since some of these modes answer without the window ever opening.
    screen = std::make_unique<GUIStartGameLogicWindow>(engine.get(), soundPlayer, resources, menuManager, levels.get(),
                                                       profiles.get(), MenuParent());
    struct Case {
        std::uint32_t mode;
        bool inProgress;
        bool atOnce;
    };
    // Modes 6 and 8 answer at once whatever the progress flag; mode 7 answers at once only when a
    // game is in progress and otherwise goes on to open.
    for (const Case& c : std::vector<Case>{{6, false, true}, {8, false, true}, {7, true, true}, {7, false, false}}) {
        // The flag is set before each Show, where the mode is applied.
        profile->gameInProgress = c.inProgress ? 1 : 0;
        results.clear();
        screen->Show(c.mode);
        Frame(Update());
        Frame(Update());
        // Two updates: a mode that answers at once gives 23 in the first and 0 in the second.
        EXPECT_EQ(results, c.atOnce ? std::vector<std::uint32_t>({23, 0}) : std::vector<std::uint32_t>({0, 0}))
            << "mode " << c.mode;
        // In every case the entry mode reads 0 after the two frames.
        EXPECT_EQ(screen->GetEntryMode(), 0u) << "mode " << c.mode;
        // The window is opening or open exactly when it gave no answer at once.
        EXPECT_EQ(screen->IsOpen() || screen->openRequested != 0, !c.atOnce) << "mode " << c.mode;
        screen->Hide();
        // Waits up to 400 frames for the frame to hide before the next case; the result is not
        // checked.
        RunUntil(
            Update(), [&] { return !screen->GetFrame()->IsShown(); }, 400);
    }
}

TEST_F(StartGameLogicWindowTest, NextStageMarkersAreInactiveButTheSelectedOneStillPlays) {
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    // The profile stands at 1-0, so marker 3 is the selected one.
    Place(1, 0, 1, 1);
    Open(9);
    // In mode 9 the first five markers are inactive, including the selected marker 3.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Marker(i).IsInactive()) << i;
    MoveCursorOver(Marker(1).GetButton());
    Frame(Update());
    // An inactive marker takes no hover.
    EXPECT_FALSE(Marker(1).IsHovered());
    Click(Update());
    EXPECT_EQ(Marker(3).GetState(), State::Selected) << "no single click in mode 9";
    // This second click pairs with the first as a double click on marker 1.
    Click(Update());
    EXPECT_FALSE(Answered(23)) << "a double click on an inactive marker";
    // The longer frame separates the next double click from the earlier clicks.
    Frame(Update(), 1.0);
    MoveCursorOver(Marker(3).GetButton());
    Frame(Update());
    Click(Update());
    // A double click on marker 3 plays even though that marker is inactive.
    Click(Update());
    EXPECT_TRUE(Answered(23)) << "the selected marker plays";
}

TEST_F(StartGameLogicWindowTest, OnlyTheFirstMarkerUnderTheCursorHighlights) {
    LevelMapFile map = Trail();
    // Markers 2 to 4 take marker 1's placement[3]; with the cursor over marker 1, only marker 1
    // must then be hovered.
    for (std::size_t i = 2; i < 5; ++i)
        map.elements[i].placement[3] = map.elements[1].placement[3];
    map.elements[2].type = 7;  // no model: never hovered
    Replace("data/ui/menus/map/map.gmf", map.Bytes());
    StartWorld(true);
    Place(0, 0, 1, 1);
    Open(2);
    MoveCursorOver(Marker(1).GetButton());
    Frame(Update());
    EXPECT_TRUE(Marker(1).IsHovered());
    EXPECT_FALSE(Marker(2).IsHovered());
    EXPECT_FALSE(Marker(3).IsHovered());
    EXPECT_FALSE(Marker(4).IsHovered());
}

TEST_F(StartGameLogicWindowTest, AMarkerOfAnUnknownTypeKeepsItsPlaceAndIsNeverUsed) {
    // Index 2, stage 0 level 2, gets type 7 in place of a path.
    Replace("data/ui/menus/map/map.gmf", Trail({0, 3, 7, 2, 3, 3, 1}).Bytes());
    StartWorld(true);
    Place(0, 0, 1, 1);
    Open(2);
    GUIMapElement& unknown = Marker(2);
    EXPECT_EQ(unknown.GetStage(), 0u);
    EXPECT_EQ(unknown.GetLevel(), 2u);
    // Numbering does not skip the unknown marker: marker 3 is still the first of stage 1.
    EXPECT_EQ(Marker(3).GetStage(), 1u);
    // The unknown type gets no button and no model on either window, yet the marker stays visible
    // and can be selected.
    EXPECT_EQ(unknown.GetButton(), nullptr);
    EXPECT_EQ(unknown.GetMarkerWindow()->GetModel(), nullptr);
    EXPECT_EQ(unknown.GetShadowWindow()->GetModel(), nullptr);
    EXPECT_TRUE(unknown.IsVisible());
    screen->SelectLevel(0, 2);
    EXPECT_EQ(unknown.GetState(), State::Selected);
    // The cursor goes 240 units right of the marker window's absolute position, on the trail's row
    // y = 300.
    MoveCursor(unknown.GetMarkerWindow()->GetAbsolutePosition().x + 240.0f, 300.0f);
    Click(Update());
    // Two clicks in a row: neither a click nor a double click registers on the unknown marker.
    Click(Update());
    EXPECT_FALSE(unknown.IsHovered());
    EXPECT_FALSE(unknown.IsClicked());
    EXPECT_FALSE(unknown.IsDoubleClicked());
}

TEST_F(StartGameLogicWindowTest, TheWayAheadBlinksMarkerByMarker) {
    Replace("data/ui/menus/map/map.gmf", Trail().Bytes());
    StartWorld(true);
    // Furthest 0-0: everything after the start marker lies ahead, and only the start marker is
    // selected.
    Place(0, 0, 0, 0);
    Open(2);
    ASSERT_EQ(Marker(0).GetState(), State::Selected);
    bool repeated = false;
    // The loop runs up to 150 frames and stops at the first frame where the reveal clock falls,
    // which is where the blink starts over.
    float last = screen->GetRevealClock();
    for (int frame = 0; frame < 150 && !repeated; ++frame) {
        Frame(Update());
        const float clock = screen->GetRevealClock();
        if (clock < last) {
            repeated = true;
            EXPECT_GT(last, 2.05f - 0.03f) << "the blink repeats once the last fade-out is over";
            EXPECT_LT(last, 2.05f + 0.03f);
            break;
        }
        last = clock;
        // Markers 1 to 3 (up to the next level's check point) blink; 4 on stays hidden.
        for (std::size_t j = 1; j <= 3; ++j) {
            // Marker j starts 0.15·(j−1) after marker 1, rises over 0.3, starts fading 0.6 after
            // its own start and is gone 0.3 later. At clock 0.4, marker 2 has in = 0.25, so alpha
            // 0.83; at clock 1.0, marker 1 has out = 0.4 > 0.3, so alpha 0.
            const float in = clock - 0.15f * float(j - 1);
            const float out = clock - 0.6f - 0.15f * float(j - 1);
            if (in < 0.001f)  // a pass reaches a marker once its time is past 0.0001
                continue;
            ASSERT_TRUE(Marker(j).IsVisible()) << j << " at " << clock;
            EXPECT_EQ(Marker(j).GetState(), State::Locked) << j;
            // 3.3333333 is 1/0.3, so alpha climbs from 0 to 1 over 0.3 of clock.
            float alpha = in <= 0.3f ? in * 3.3333333f : 1.0f;
            if (out >= 0.0f)
                alpha = out <= 0.3f ? 1.0f - out * 3.3333333f : 0.0f;
            EXPECT_NEAR(Marker(j).GetMarkerWindow()->GetColor().w, alpha, 0.02f) << j << " at " << clock;
        }
        EXPECT_FALSE(Marker(4).IsVisible());
    }
    // The clock must have wrapped within the 150 frames.
    EXPECT_TRUE(repeated);
}

// A map that cannot be read ends the game in the fatal error that names the
// file and its fault (logged before it is thrown), and leaves no window.
TEST_F(StartGameLogicWindowTest, ADamagedOrMissingMapIsAFatalErrorNamingTheFileAndItsFault) {
    LevelMapFile huge = Trail();
    // A valid body whose declared element count is far beyond the bytes that follow.
    huge.declaredCount = 0x7fffffff;
    // Filler of the same length as a valid trail, built from a fixed formula so every run sees the
    // same bytes.
    std::string noise(Trail().Bytes().size(), '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 131 + 17) % 251);
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"random bytes", true, noise, "file format"},
        {"a huge count", true, huge.Bytes(), "file format"},
        {"cut to 10 bytes", true, Trail().Bytes().substr(0, 10), "Failed to read"},
        {"missing", false, "", "Failed to open"},
    };
    // The world starts once; each case only rewrites the map file and builds a new window.
    StartWorld(true);
    Brassmoth::MessageManager* log = engine->GetMessageManager();
    // Window count before the failing constructions; each case must leave it unchanged.
    const std::uint32_t windowsBefore = engine->GetGUIManager()->GetWindows().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that is not there returns false without throwing, so the missing case
        // starts with no file.
        std::filesystem::remove(dir.File("data/ui/menus/map/map.gmf"));
        if (c.present)
            dir.Write("data/ui/menus/map/map.gmf", c.bytes);
        try {
            GUIStartGameLogicWindow failed(engine.get(), soundPlayer, resources, menuManager, levels.get(),
                                           profiles.get(), MenuParent());
            // Reaching this line means the constructor returned, which the test counts as a
            // failure.
            ADD_FAILURE() << "constructed";
        } catch (const Brassmoth::FatalError& error) {
            EXPECT_NE(error.GetMessage().find("map.gmf"), std::string::npos) << error.GetMessage();
            EXPECT_NE(error.GetMessage().find(c.fault), std::string::npos) << error.GetMessage();
            // The last logged message is the thrown message with the abort prefix and a newline.
            EXPECT_EQ(log->GetMessage(log->GetMessageCount() - 1).text,
                      "PROGRAM ABORTING: " + error.GetMessage() + "\n");
        } catch (const Brassmoth::Error& error) {
            ADD_FAILURE() << "not a fatal error: " << error.GetMessage();
        }
        EXPECT_EQ(engine->GetGUIManager()->GetWindows().GetCount(), windowsBefore) << "no window left behind";
    }
}

}  // namespace
