// The guide figure over the game's built data on a manual clock: where it
// stands in each mode, the body and face ranges it plays through a level's
// begin, its end, a leave, the upgrade and the menus, the speech bubble
// chosen by a key's line count, lines typed top to bottom at 40 characters a
// second, the speech counted from the end of typing and faded, praise merged
// and cycled through its sounds, and the face sheet's frame written into the
// figure's own material every frame.

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderUser.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/board/Character.h"
#include "gametools/GUITextPrinter.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/FrameSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Brassmoth;
using Quillmoor::Character;
using Quillmoor::CharacterRequest;
using Quillmoor::GameData;
namespace Body = Quillmoor::CharacterBody;

namespace {

const std::string BuiltGameRoot = MOSSGARDEN_GAME_ROOT;
constexpr double CharacterStep = 0.02;  // whole milliseconds, the frame timer's resolution
constexpr int SpaceKey = 0x39;

class CharacterTest : public TestSupport::KeeperFixture {
protected:
    CharacterTest() {
        settings.rootDirectory = BuiltGameRoot;
        Build();
        gui = engine->GetGUIManager();
        gui->SetScreenSize(800.0f, 600.0f);
        gui->GetTextManager()->LoadFile("ui\\texts\\en\\character.ini");
        // The speech font as the game's font list names it.
        gui->GetFontManager()->LoadFont(2, MakeTextureShader(1, 1, "ui\\fonts\\f2.tga", "32bit", true),
                                        "data\\ui\\fonts\\f2.fnt");
        data = std::make_unique<GameData>(engine.get(), "en");
        data->Load();
        data->WaitLoaded();
        sounds = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 1.0f, 1.0f);
        sounds->SetPlayListener([this](std::uint32_t id) { played.push_back(id); });
        character = std::make_unique<Character>(engine.get(), nullptr, nullptr, sounds.get(), data.get(), nullptr);
    }
    ~CharacterTest() override {
        character.reset();
        sounds.reset();
        data.reset();
        engine.reset();
    }

    void Frame() {
        clock->Advance(CharacterStep);
        engine->BeginFrame();
        character->Update();
        engine->EndFrame(0);
        time += CharacterStep;
    }
    // Frames until the condition holds; false when seconds run out first.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        return TestSupport::RunFramesUntil(condition, seconds, CharacterStep, [this] { Frame(); });
    }
    void Run(double seconds) {
        TestSupport::RunFrames(seconds, CharacterStep, [this] { Frame(); });
    }

    std::int32_t BodyRange() const { return character->GetBodyAnimation()->GetCurrentRange(); }
    std::int32_t FaceRange() const { return character->GetMaterialAnimation()->GetCurrentRange(); }
    // The shown bubble (1 to 4), 0 for none.
    int ShownBubble() const {
        for (std::uint32_t b = 0; b < Character::BubbleCount; ++b)
            if (character->GetBubbleWindow(b)->GetFlags() & GUIWindowFlag::Shown)
                return static_cast<int>(b) + 1;
        return 0;
    }
    std::u16string Typed(std::uint32_t bubble, std::uint32_t line) const {
        return character->GetLinePrinter(bubble - 1, line)->GetVisibleText();
    }
    std::u16string Text(const std::string& key) const { return gui->GetTextManager()->GetText(key); }

    Platform::ScopedManualClock clock;
    GUIManager* gui = nullptr;
    std::unique_ptr<GameData> data;
    std::unique_ptr<GameFramework::GameSoundPlayer> sounds;
    std::vector<std::uint32_t> played;
    std::unique_ptr<Character> character;
    double time = 0.0;
};

TEST_F(CharacterTest, IsBuiltHiddenWithTheFiguresOwnFaceSheet) {
    EXPECT_FALSE(character->IsShown());
    EXPECT_TRUE(character->IsSilent());
    EXPECT_EQ(character->GetMode(), 0);
    ASSERT_NE(character->GetFigureWindow()->GetShaderUser(), nullptr);
    EXPECT_EQ(character->GetFigureWindow()->GetShaderUser()->GetStage(0).diffuseName,
              "ui\\menus\\textures\\character_color.jpg");
    EXPECT_EQ(character->GetMaterialAnimation()->GetFrameCount(), 256u);
    // Line windows: x 160, heights bottom to top per bubble.
    const float heights[4][4] = {{32}, {36, 63}, {38, 63, 88}, {35, 53, 71, 89}};
    for (std::uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(character->GetBubbleWindow(b)->GetParent(), character->GetRootWindow());
        for (std::uint32_t i = 0; i <= b; ++i) {
            GUIWindow* line = character->GetLineWindow(b, i);
            EXPECT_EQ(line->GetParent(), character->GetBubbleWindow(b));
            EXPECT_FLOAT_EQ(line->position.x, 160.0f);
            EXPECT_FLOAT_EQ(line->position.y, heights[b][i]);
        }
    }
    Run(0.5);  // nothing happens while hidden
    EXPECT_FALSE(character->IsShown());
    EXPECT_EQ(ShownBubble(), 0);
}

TEST_F(CharacterTest, ShowsInTheHudLayerInALevel) {
    character->Show(5);
    EXPECT_TRUE(character->IsShown());
    EXPECT_EQ(character->GetRootWindow()->GetParent(), data->GetChildLayer());
    EXPECT_EQ(character->GetRootWindow()->GetLayer(), 1u);
    EXPECT_EQ(BodyRange(), Body::Appear);
    EXPECT_FALSE(character->GetBodyAnimation()->GetLoop());
    EXPECT_EQ(FaceRange(), 1);
    EXPECT_TRUE(character->GetMaterialAnimation()->GetLoop());
    EXPECT_FLOAT_EQ(character->GetBodyAnimation()->GetSpeed(), 18.0f);
    EXPECT_FLOAT_EQ(character->GetMaterialAnimation()->GetSpeed(), 18.0f);
    character->Show(2);
    EXPECT_EQ(BodyRange(), Body::MenuAppear);
}

// In a level the figure stands right of the HUD panel (GUI x 0 to 160) at
// its own size and keeps that place through the level's end; the menus and
// the upgrade view stand it smaller at the menu placement, with its bubbles
// moved along so that their tails stay at its side; leaving from the level's
// end it steps to the menu placement, where the level map opens, and its
// level-end speech goes.
TEST_F(CharacterTest, StandsRightOfTheHudPanelInALevelAndSmallerInTheMenusCorner) {
    const Vector2 level(Character::LevelPlacementX, Character::LevelPlacementY);
    const Vector2 menus(Character::MenuPlacementX, Character::MenuPlacementY);
    const auto at = [&](const Vector2& want, float scale, const char* where) {
        EXPECT_FLOAT_EQ(character->GetRootWindow()->position.x, want.x) << where;
        EXPECT_FLOAT_EQ(character->GetRootWindow()->position.y, want.y) << where;
        EXPECT_FLOAT_EQ(character->GetFigureWindow()->size.x, scale) << where;
        EXPECT_FLOAT_EQ(character->GetFigureWindow()->size.y, scale) << where;
        // The bubble starts where the figure's right edge (over all its
        // frames) is, as at full size.
        const float right = character->GetFigureWindow()->GetModel()->GetBoxOverFrames().GetMax().x;
        for (std::uint32_t b = 0; b < Character::BubbleCount; ++b) {
            EXPECT_FLOAT_EQ(character->GetBubbleWindow(b)->position.x, (scale - 1.0f) * right) << where;
            EXPECT_FLOAT_EQ(character->GetBubbleWindow(b)->position.y, 0.0f) << where;
        }
    };
    character->Show(5);
    at(level, 1.0f, "the level's begin");
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Idle; }, 5.0));
    EXPECT_GE(character->GetFigureWindow()->GetModel()->GetBox().GetScreenMin().x, 160.0f);
    character->LevelEnd();
    at(level, 1.0f, "the level's end");
    character->StartUpgrade();
    at(menus, Character::MenuScale, "the upgrade view after a stage");
    character->Show(2);
    at(menus, Character::MenuScale, "the menus");
    character->Show(5);
    at(level, 1.0f, "the next level");
    character->Show(12);
    at(menus, Character::MenuScale, "the upgrade view");
    character->Show(5);
    character->LevelEnd();
    ASSERT_FALSE(character->IsSilent());
    character->Leave();
    at(menus, Character::MenuScale, "leaving from the level's end");
    EXPECT_TRUE(character->IsSilent()) << "the level-end speech goes with the figure";
    character->Show(5);
    character->Leave();
    at(level, 1.0f, "leaving a lost level");
}

// The level's begin: appear (47 frames at 18 a second), idle with the smile
// (11 frames at 24), the talking face, 0.65 s, then the greeting's two lines
// typed top to bottom, held 1.2 s after the last letter, faded in 0.5 s.
TEST_F(CharacterTest, GreetsAtTheLevelsBeginLineByLine) {
    character->Show(5);
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Idle; }, 4.0));
    EXPECT_NEAR(time, 47.0 / 18.0, 0.1);
    EXPECT_TRUE(character->GetBodyAnimation()->GetLoop());
    EXPECT_EQ(FaceRange(), 2);
    EXPECT_FLOAT_EQ(character->GetBodyAnimation()->GetSpeed(), 24.0f);
    const double idleAt = time;
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 12; }, 1.0));
    EXPECT_NEAR(time - idleAt, 11.0 / 24.0, 0.06);
    const double talkAt = time;
    ASSERT_TRUE(RunUntil([&] { return ShownBubble() != 0; }, 1.0));
    EXPECT_NEAR(time - talkAt, 0.65, 0.05);
    EXPECT_EQ(character->GetSpeechKey(), "CHARACTER_LEVEL_BEGIN");
    EXPECT_EQ(ShownBubble(), 2) << "_SIZE 2";
    EXPECT_FALSE(character->IsSilent());

    // The top line types first; the lower one waits for it.
    const std::u16string top = Text("CHARACTER_LEVEL_BEGIN_0");
    const std::u16string bottom = Text("CHARACTER_LEVEL_BEGIN_1");
    Run(0.3);
    EXPECT_NEAR(static_cast<double>(Typed(2, 1).size()), 0.3 * 40, 2.0);
    EXPECT_TRUE(Typed(2, 0).empty());
    const double typingAt = time - 0.3;
    ASSERT_TRUE(RunUntil([&] { return Typed(2, 1) == top; }, 2.0));
    EXPECT_NEAR(time - typingAt, top.size() / 40.0, 0.06);
    ASSERT_TRUE(RunUntil([&] { return Typed(2, 0) == bottom; }, 2.0));
    EXPECT_NEAR(time - typingAt, (top.size() + bottom.size()) / 40.0, 0.1);
    EXPECT_FLOAT_EQ(character->GetBubbleWindow(1)->GetColor().w, 1.0f);
    const double typedAt = time;
    ASSERT_TRUE(RunUntil([&] { return character->IsSilent(); }, 3.0));
    EXPECT_NEAR(time - typedAt, 1.2 + 0.5, 0.06) << "held from the end of typing, then faded";
    EXPECT_TRUE(character->GetPendingLines()[1].empty());
    EXPECT_TRUE(character->IsShown());
}

// Every frame of a speech of two, three and four lines: a line shows
// characters only once every line above it is typed whole, and each shows
// the beginning of its own text; in the end every line stands whole.
TEST_F(CharacterTest, TypesItsLinesInOrderFrameByFrame) {
    const std::vector<std::u16string> texts = {u"The moss under a marked cell", u"glows when it is cleared,",
                                               u"and fills the", u"mana bar to finish."};
    character->Show(5);
    // The greeting first, spoken out.
    ASSERT_TRUE(RunUntil([&] { return ShownBubble() != 0; }, 5.0));
    ASSERT_TRUE(RunUntil([&] { return character->IsSilent(); }, 10.0));
    for (std::uint32_t lines = 2; lines <= 4; ++lines) {
        SCOPED_TRACE(::testing::Message() << lines << " lines");
        const std::string key = "TEST_LINES_" + std::to_string(lines);
        gui->GetTextManager()->SetText(key + "_SIZE", Brassmoth::ToWide(std::to_string(lines)));
        for (std::uint32_t j = 0; j < lines; ++j)
            gui->GetTextManager()->SetText(key + "_" + std::to_string(j), texts[j]);
        character->Say(key, 1.0f);
        // Line j of the speech is printer lines - 1 - j of the bubble.
        auto typed = [&](std::uint32_t j) { return Typed(lines, lines - 1 - j); };
        bool whole = false;
        for (int frame = 0; frame < 600 && !whole; ++frame) {
            Frame();
            whole = true;
            for (std::uint32_t j = 0; j < lines; ++j) {
                const std::u16string shown = typed(j);
                ASSERT_EQ(texts[j].compare(0, shown.size(), shown), 0)
                    << "frame " << frame << " line " << j << " shows " << Brassmoth::ToNarrow(shown);
                if (!shown.empty() && j > 0) {
                    ASSERT_EQ(typed(j - 1), texts[j - 1])
                        << "frame " << frame << ": line " << j << " types before line " << j - 1 << " is whole";
                }
                whole = whole && shown == texts[j];
            }
        }
        EXPECT_TRUE(whole);
        ASSERT_TRUE(RunUntil([&] { return character->IsSilent(); }, 5.0));
    }
}

TEST_F(CharacterTest, KeysPickTheirBubbleByLineCount) {
    struct Case {
        const char* key;
        int bubble;
    };
    gui->GetTextManager()->SetText("TEST_FIVE_SIZE", u"5");
    gui->GetTextManager()->SetText("TEST_ZERO_SIZE", u"0");
    const Case cases[] = {
        {"CHARACTER_PRAISE_0", 1}, {"CHARACTER_PRAISE_2", 2}, {"CHARACTER_PRAISE_3", 3},
        {"TEST_FIVE", 4},          {"TEST_ZERO", 1},          {"NO_SUCH_SPEECH", 1},
    };
    character->Show(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        character->Say(c.key, 1.0f);
        EXPECT_EQ(ShownBubble(), c.bubble);
        const std::uint32_t lines = static_cast<std::uint32_t>(c.bubble);
        // The top line holds "_0" and is typed at once; the rest wait in order.
        EXPECT_EQ(character->GetLinePrinter(lines - 1, lines - 1)->GetText(), Text(std::string(c.key) + "_0"));
        for (std::uint32_t j = 0; j < lines; ++j)
            EXPECT_EQ(character->GetPendingLines()[lines - 1 - j], Text(std::string(c.key) + "_" + std::to_string(j)));
        for (std::uint32_t slot = lines; slot < 4; ++slot)
            EXPECT_TRUE(character->GetPendingLines()[slot].empty());
        EXPECT_FLOAT_EQ(character->GetBubbleWindow(lines - 1)->GetColor().w, 0.0f);
        EXPECT_EQ(character->GetBubbleAnimation(lines - 1)->GetTime(), 0.0f);
        EXPECT_TRUE(character->GetBubbleAnimation(lines - 1)->IsPlaying());
    }
}

TEST_F(CharacterTest, ABubbleStopsGrowingPastItsWidestLine) {
    character->Show(5);
    const GUIFont* font = gui->GetFontManager()->GetFont(2);
    ASSERT_NE(font, nullptr);
    character->Say("CHARACTER_LEVEL_END", 10.0f);
    AnimationControl* growth = character->GetBubbleAnimation(1);
    Model* bubble = character->GetBubbleWindow(1)->GetModel();
    const float widest = std::max(font->GetTextSize(Text("CHARACTER_LEVEL_END_0"), 0, -1).x,
                                  font->GetTextSize(Text("CHARACTER_LEVEL_END_1"), 0, -1).x);
    ASSERT_TRUE(RunUntil([&] { return !growth->IsPlaying(); }, 2.0));
    const float width = 2.0f * bubble->GetBox().GetHalfExtent().x;
    EXPECT_GT(width, widest + 75.0f);
    EXPECT_LT(growth->GetFrame() + 1, growth->GetFrameCount()) << "paused before its last frame";
}

TEST_F(CharacterTest, WritesTheFaceFrameIntoItsMaterialEveryFrame) {
    character->Show(5);
    for (int i = 0; i < 40; ++i) {
        Frame();
        const ShaderUser* sheet = character->GetFigureWindow()->GetShaderUser();
        EXPECT_EQ(static_cast<std::uint32_t>(sheet->GetAnimationTime(0)),
                  character->GetMaterialAnimation()->GetFrame());
    }
    EXPECT_GT(character->GetMaterialAnimation()->GetFrame(), 10u) << "face range 1 plays 10 to 16";
}

// Praise: only in the idle body with the talking face; merged while one
// waits; ignored while the switch is off; sounds 6 to 14 in turn.
TEST_F(CharacterTest, PraiseIsMergedSwitchedAndCycledThroughItsSounds) {
    character->Show(5);
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 12; }, 4.0));
    ASSERT_TRUE(RunUntil([&] { return character->IsSilent() && ShownBubble() == 0 && time > 6.0; }, 6.0));
    played.clear();

    character->praiseEnabled = 0;
    character->Praise(2);
    EXPECT_FALSE(character->IsPraisePending());
    EXPECT_TRUE(character->GetRequests().empty());
    character->praiseEnabled = 1;
    character->Praise(0);
    character->Praise(2);  // replaces the waiting level
    EXPECT_EQ(character->GetPraiseLevel(), 2);
    EXPECT_EQ(character->GetRequests(), (std::vector<CharacterRequest>{{Quillmoor::CharacterPraise, 0},
                                                                        {Quillmoor::CharacterPraise, 2}}));
    Frame();
    EXPECT_FALSE(character->GetMaterialAnimation()->GetLoop()) << "the talking loop is ended sooner";
    EXPECT_FLOAT_EQ(character->GetMaterialAnimation()->GetSpeed(), 48.0f);
    ASSERT_TRUE(RunUntil([&] { return !character->IsPraisePending(); }, 2.0));
    EXPECT_EQ(FaceRange(), 11);
    EXPECT_FLOAT_EQ(character->GetMaterialAnimation()->GetSpeed(), 24.0f);
    EXPECT_EQ(character->GetSpeechKey(), "CHARACTER_PRAISE_2");
    EXPECT_EQ(ShownBubble(), 2);
    EXPECT_EQ(played, std::vector<std::uint32_t>{6});

    for (int i = 1; i < 11; ++i) {
        character->Praise(i % 3);
        ASSERT_TRUE(RunUntil([&] { return !character->IsPraisePending(); }, 4.0)) << i;
    }
    EXPECT_EQ(played, (std::vector<std::uint32_t>{6, 7, 8, 9, 10, 11, 12, 13, 14, 6, 7}));
    EXPECT_EQ(character->GetPraiseCounter(), 11u);
}

TEST_F(CharacterTest, LeavesAfterAWhileInALevelAndAtOnceInTheMenus) {
    struct Case {
        int mode;
        double leaveAfter;  // seconds from Leave to the leaving body
        std::int32_t leaveBody;
    };
    const Case cases[] = {{5, 1.1, Body::Leave}, {2, 0.0, Body::MenuLeave}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        character->Show(c.mode);
        ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Idle || BodyRange() == Body::MenuIdle; }, 5.0));
        Run(0.2);
        character->Leave();
        EXPECT_TRUE(character->IsLeaving());
        const double leftAt = time;
        ASSERT_TRUE(RunUntil([&] { return BodyRange() == c.leaveBody; }, 6.0));
        EXPECT_GE(time - leftAt, c.leaveAfter);
        EXPECT_FALSE(character->IsLeaving());
        if (c.mode == 2) {
            EXPECT_GT(time - leftAt, 37.0 / 24.0 - 0.1) << "the farewell face (range 11) plays first";
        }
        ASSERT_TRUE(RunUntil([&] { return !character->IsShown(); }, 4.0));
    }
    EXPECT_EQ(character->GetRequests().size(), 2u);
}

TEST_F(CharacterTest, TheLevelsEndSpeaksAtOnceAndTurnsTheFigureLater) {
    character->Show(5);
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 12; }, 4.0));
    character->LevelEnd();
    EXPECT_EQ(character->GetMode(), 2);
    EXPECT_EQ(character->GetSpeechKey(), "CHARACTER_LEVEL_END");
    EXPECT_EQ(ShownBubble(), 2);
    EXPECT_EQ(character->GetRequests().back().call, Quillmoor::CharacterLevelEnd);
    const double endAt = time;
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::LevelEndTurn; }, 4.0));
    EXPECT_GT(time - endAt, 1.1);
    EXPECT_EQ(FaceRange(), 0);
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::MenuIdle; }, 4.0));
    // The mouth sequence: face 4, 0.25 s, face 5, then talking.
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 4; }, 2.0));
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 5; }, 2.0));
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 12; }, 2.0));
    EXPECT_TRUE(character->GetMaterialAnimation()->GetLoop());
}

// The upgrade, from the figure standing in the menu frame after a level's
// end: the turn backwards, the cheer with its sound, the stage's speech for
// 4 s; a key ends it at once and the figure leaves.
TEST_F(CharacterTest, TheUpgradeSpeechEndsOnAKeyAndTheFigureLeaves) {
    character->Show(2);
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::MenuIdle && FaceRange() == 12; }, 6.0));
    character->StartUpgrade();
    EXPECT_EQ(character->GetMode(), 12);
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::UpgradeTurn; }, 4.0));
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Idle; }, 4.0));
    played.clear();
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 11; }, 2.0));
    EXPECT_EQ(played, std::vector<std::uint32_t>{6}) << "stage number 0 with no profile";
    ASSERT_TRUE(RunUntil([&] { return ShownBubble() != 0; }, 2.0));
    EXPECT_EQ(character->GetSpeechKey(), "CHARACTER_UPGRADE_0");
    ASSERT_TRUE(RunUntil([&] { return character->GetPendingLines()[0].empty() &&
                                      character->GetLinePrinter(1, 0)->IsFinished(); }, 3.0));
    Run(0.5);
    EXPECT_FALSE(character->IsSilent()) << "4 s of speech";
    Platform::FeedKey(SpaceKey, true);
    Frame();
    Platform::FeedKey(SpaceKey, false);
    Frame();
    EXPECT_TRUE(character->IsSilent());
    EXPECT_EQ(character->GetRequests().back().call, Quillmoor::CharacterLeave);
    ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Leave; }, 3.0));
    ASSERT_TRUE(RunUntil([&] { return !character->IsShown(); }, 4.0));
}

TEST_F(CharacterTest, AKeyDoesNotShortenASpeechInALevel) {
    character->Show(5);
    ASSERT_TRUE(RunUntil([&] { return FaceRange() == 12; }, 4.0));
    character->Say("CHARACTER_PRAISE_0", 3.0f);
    ASSERT_TRUE(RunUntil([&] { return character->GetLinePrinter(0, 0)->IsFinished(); }, 2.0));
    Platform::FeedKey(SpaceKey, true);
    Frame();
    Platform::FeedKey(SpaceKey, false);
    Run(1.0);
    EXPECT_FALSE(character->IsSilent());
}

// A praise still waiting when a level ends (the board praises the failing
// step after the figure was told to leave, and a praise never comes out in
// the menus' pose) is dropped: the next level and the upgrade view start with
// no pending speech, and no praise is said or sounded there.
TEST_F(CharacterTest, ANewLevelOrTheUpgradeDropsAWaitingPraise) {
    struct Case {
        const char* name;
        int leftMode;  // the mode the figure was in when the praise came
        std::function<void()> enter;
    };
    const Case cases[] = {
        {"next level", 5, [&] { character->Show(5); }},
        {"upgrade", 2, [&] { character->StartUpgrade(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->Show(c.leftMode);
        ASSERT_TRUE(RunUntil([&] { return BodyRange() == Body::Idle || BodyRange() == Body::MenuIdle; }, 5.0));
        if (c.leftMode == 5) {
            // The failing step: the leave first, then the step's praise.
            character->Leave();
            character->Praise(1);
            ASSERT_TRUE(RunUntil([&] { return !character->IsShown(); }, 6.0));
        } else {
            character->Praise(1);
            Run(1.0);
        }
        ASSERT_TRUE(character->IsPraisePending());

        played.clear();
        c.enter();
        EXPECT_FALSE(character->IsPraisePending());
        std::vector<std::string> said;
        for (int frame = 0; frame < 500; ++frame) {
            Frame();
            if (said.empty() || said.back() != character->GetSpeechKey())
                said.push_back(character->GetSpeechKey());
        }
        for (const std::string& key : said)
            EXPECT_EQ(key.rfind("CHARACTER_PRAISE_", 0), std::string::npos) << key;
        for (std::uint32_t id : played)
            EXPECT_TRUE(c.leftMode == 2 && id == 6) << "sound " << id << " (only the upgrade's own cheer)";
        character->StopSpeaking();
    }
}

TEST_F(CharacterTest, StopSpeakingHidesTheFigureAtOnce) {
    character->Show(5);
    Run(0.5);
    character->Praise(1);
    character->Leave();
    character->StopSpeaking();
    EXPECT_FALSE(character->IsShown());
    EXPECT_FALSE(character->IsLeaving());
    EXPECT_FALSE(character->IsPraisePending());
}

// A figure that goes while it speaks takes its bubble along, whether it is
// hidden at once (the player leaves the level) or walks off: the bubble
// hangs beside the figure, and nothing fades it once the figure is gone.
TEST_F(CharacterTest, AFigureThatGoesTakesItsSpeechBubbleAlong) {
    struct Case {
        const char* name;
        int mode;
        bool walksOff;  // Leave and its animation, else StopSpeaking
    };
    const Case cases[] = {{"hidden in a level", 5, false},
                          {"walks off in a level", 5, true},
                          {"walks off in the menus", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->Show(c.mode);
        Run(0.2);
        character->Say("CHARACTER_LEVEL_BEGIN", 1000.0f);
        Run(0.3);  // the top line half typed
        ASSERT_EQ(ShownBubble(), 2);
        ASSERT_FALSE(Typed(2, 1).empty());
        if (c.walksOff) {
            character->Leave();
            ASSERT_TRUE(RunUntil([&] { return !character->IsShown(); }, 8.0));
        } else {
            character->StopSpeaking();
        }
        EXPECT_EQ(ShownBubble(), 0);
        EXPECT_TRUE(character->IsSilent());
        EXPECT_TRUE(Typed(2, 1).empty());
        EXPECT_TRUE(character->GetPendingLines()[0].empty()) << "the lower line would be typed on the next speech";
        Run(0.5);
        EXPECT_EQ(ShownBubble(), 0) << "nothing brings the bubble back";
    }
}

}  // namespace
