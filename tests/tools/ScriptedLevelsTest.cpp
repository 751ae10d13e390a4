// Every level of the built game played from its first deal by the scripted
// player, five seeds each and twenty on the 3-kind levels (where a refill
// most often has to make a match), on the recording backend and a manual
// clock at the game's frame step: each run must win and keep at least a
// quarter of its initial energy, so that a player less efficient than the
// greedy rule still wins, and no cascade may run more than 50 removal steps
// after a move. A level that does not win is a fault of the data builder's
// level table; a cascade that does not end is a fault of the board's rules.

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Random.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"
#include "tools/databuild/Levels.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct LevelCase {
    std::uint32_t stage;
    std::uint32_t index;
    std::string board;
    std::uint32_t seeds;  // seeds 1 to this
};

// Names the level in the test's listing.
void PrintTo(const LevelCase& level, std::ostream* out) {
    *out << "level " << level.stage + 1 << "-" << level.index + 1 << " " << level.board;
}

// The levels the data builder writes, stage by stage.
std::vector<LevelCase> BuiltLevels() {
    std::vector<LevelCase> cases;
    const auto& stages = DataBuild::LevelDesigns();
    for (std::uint32_t stage = 0; stage < stages.size(); ++stage)
        for (std::uint32_t index = 0; index < stages[stage].size(); ++index)
            cases.push_back(
                {stage, index, stages[stage][index].board, stages[stage][index].itemKinds == 3 ? 20u : 5u});
    return cases;
}

// The built game's data on an engine drawing through the recording backend,
// loaded once per test and shared by its runs. A run must not depend on what
// the engine ran before it, so each run begins as in a fresh engine:
//  - the frame timer reads single-precision seconds since its start off a
//    millisecond clock, so the frame steps that a clock advanced by 1/30 s
//    gives (33, 33 or 34 ms, and their rounding) depend on how long the
//    engine has run; particle births and motions follow those steps and draw
//    from the one generator. Each run therefore gets a fresh manual clock,
//    which puts every timer made while the data loaded (the frame timer
//    among them) back at its start, and one empty frame on it, whose step
//    (the smallest, as the clock stood still) is the same after a run as in
//    a new engine and leaves the frame timer's last reading at 0;
//  - the level's objects (board, items, bonuses, effects, its own data) are
//    made and deleted by each run, and the test checks that the engine
//    holds as many models and sprite groups after a run as before it.
class ScriptedLevelsTest : public TestSupport::KeeperFixture {
protected:
    ScriptedLevelsTest() {
        settings.rootDirectory = MOSSGARDEN_GAME_ROOT;
        settings.videoMode = "640x480x32";  // the smallest mode the engine takes
        limits.afterFrame = [this] { driver.ClearLog(); };
    }
    ~ScriptedLevelsTest() override { StopEngine(); }

    // The engine with the level list; with the game's resource set too
    // unless only the list is read.
    void StartEngine(bool withGameData = true) {
        StopEngine();
        clock.emplace();  // before the engine's timers read it
        Build();
        try {
            LoadGame(withGameData);
        } catch (const Brassmoth::Error& error) {
            throw std::runtime_error("the game's data could not be loaded: " + error.GetMessage());
        }
    }
    void LoadGame(bool withGameData) {
        // The fixture's record of every engine step would grow by some twenty
        // names a frame over tens of thousands of frames.
        Brassmoth::Engine::SetStepObserver(nullptr);
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
        if (withGameData) {
            gameData = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
            gameData->Load();
            gameData->WaitLoaded();
        }
        levels = std::make_unique<Quillmoor::LevelManager>(engine.get());
    }
    void StopEngine() {
        levels.reset();
        gameData.reset();
        engine.reset();
        clock.reset();
    }

    // What a run leaves in the engine: it must leave nothing.
    struct EngineObjects {
        std::size_t models = 0;
        std::size_t spriteGroups = 0;
        bool operator==(const EngineObjects& other) const {
            return models == other.models && spriteGroups == other.spriteGroups;
        }
    };
    EngineObjects CountObjects() const {
        EngineObjects count;
        for (const Brassmoth::Model* model : engine->GetModelManager()->GetModels())
            count.models += model != nullptr ? 1 : 0;
        for (const Brassmoth::SpriteGroup* group : engine->GetSpriteGroupManager()->GetSpriteGroups())
            count.spriteGroups += group != nullptr ? 1 : 0;
        return count;
    }

    // Plays the level on the test's engine (started on first use).
    ScriptedPlay::LevelRun Play(std::uint32_t stage, std::uint32_t index, std::uint32_t seed) {
        if (!engine)
            StartEngine();
        clock.reset();
        clock.emplace();
        engine->BeginFrame();
        engine->EndFrame(0);
        driver.ClearLog();
        const EngineObjects before = CountObjects();
        // A fresh sound player: it remembers when each sound last started.
        GameFramework::GameSoundPlayer sounds(engine.get(), 1.0f, 1.0f);
        auto* stageEntry = static_cast<const Quillmoor::StageEntry*>(levels->GetStage(stage));
        const ScriptedPlay::LevelRun run =
            ScriptedPlay::PlayLevel(engine.get(), clock->Get(), &sounds, gameData.get(), stageEntry,
                                    levels->GetGameLevel(stage, index), seed, limits);
        const EngineObjects after = CountObjects();
        EXPECT_TRUE(after == before) << "level " << stage + 1 << "-" << index + 1 << ", seed " << seed << " left "
                                     << after.models << " models and " << after.spriteGroups
                                     << " sprite groups behind, " << before.models << " and "
                                     << before.spriteGroups << " before it";
        return run;
    }

    std::optional<Platform::ScopedManualClock> clock;
    std::unique_ptr<Quillmoor::GameData> gameData;
    std::unique_ptr<Quillmoor::LevelManager> levels;
    ScriptedPlay::RunLimits limits;
};

class EveryLevelTest : public ScriptedLevelsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EveryLevelTest, IsWonInEveryRunWithAQuarterOfItsEnergyLeft) {
    const auto start = std::chrono::steady_clock::now();
    const LevelCase& level = GetParam();
    StartEngine();
    ASSERT_LT(level.stage, levels->GetStageCount());
    ASSERT_LT(level.index, levels->GetLevelCount(level.stage));
    ASSERT_EQ(levels->GetGameLevel(level.stage, level.index)->boardName, level.board);

    std::vector<std::uint32_t> used;
    std::uint32_t initial = 0;
    std::uint32_t longestCascade = 0;
    for (std::uint32_t seed = 1; seed <= level.seeds; ++seed) {
        const ScriptedPlay::LevelRun run = Play(level.stage, level.index, seed);
        const std::string name = level.board + ", seed " + std::to_string(seed);
        initial = run.initialEnergy;
        EXPECT_EQ(run.fault, "") << "level " << level.stage + 1 << "-" << level.index + 1 << " " << name;
        EXPECT_TRUE(run.complete) << name << ": lost after " << run.moves << " moves";
        EXPECT_GE(4 * static_cast<std::uint64_t>(run.energyLeft), run.initialEnergy)
            << name << ": " << run.energyLeft << " of " << run.initialEnergy << " energy left";
        used.push_back(run.initialEnergy - run.energyLeft);
        longestCascade = std::max(longestCascade, run.longestCascade);
    }
    std::sort(used.begin(), used.end());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("level %u-%u %s, %u seeds: initial energy %u, used %u / %u / %u (fewest / median / most), "
                "longest cascade %u removal steps, %.1f s\n",
                level.stage + 1, level.index + 1, level.board.c_str(), level.seeds, initial, used.front(),
                used[used.size() / 2], used.back(), longestCascade, seconds);
}

INSTANTIATE_TEST_SUITE_P(Built, EveryLevelTest, ::testing::ValuesIn(BuiltLevels()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.board; });

// The runs above cover the game's whole level list.
TEST_F(ScriptedLevelsTest, TheRunsCoverEveryLevelOfTheGame) {
    StartEngine(false);
    const std::vector<LevelCase> built = BuiltLevels();
    std::vector<std::string> listed;
    for (std::uint32_t stage = 0; stage < levels->GetStageCount(); ++stage)
        for (std::uint32_t index = 0; index < levels->GetLevelCount(stage); ++index)
            listed.push_back(levels->GetGameLevel(stage, index)->boardName);
    ASSERT_EQ(listed.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(listed[i], built[i].board);
}

// A cascade longer than the run allows stops the run with a fault that says
// so: level 1-2 played again with the limit one step below its longest
// cascade stops at the step past the limit, even when that step ends the
// level.
TEST_F(ScriptedLevelsTest, ACascadePastTheLimitStopsTheRun) {
    const ScriptedPlay::LevelRun whole = Play(0, 1, 1);
    ASSERT_EQ(whole.fault, "");
    ASSERT_GE(whole.longestCascade, 2u);
    limits.maximumCascadeSteps = whole.longestCascade - 1;
    const ScriptedPlay::LevelRun cut = Play(0, 1, 1);
    EXPECT_EQ(cut.fault.rfind("a cascade of more than " + std::to_string(whole.longestCascade - 1) +
                                  " removal steps after move ",
                              0),
              0u)
        << cut.fault;
    EXPECT_LE(cut.moves, whole.moves);
}

// A run is the same whatever the engine ran before it: played as the new
// engine's first run and again after another level on the same engine, it
// makes the same moves over the same frames with the same draws of the
// generator.
TEST_F(ScriptedLevelsTest, ARunIsTheSameWhateverRanBeforeIt) {
    const auto playFirstLevel = [this] {
        const std::uint64_t before = Brassmoth::RandomDrawCount();
        const ScriptedPlay::LevelRun run = Play(0, 0, 3);
        return std::make_pair(run, Brassmoth::RandomDrawCount() - before);
    };
    const auto [alone, aloneDraws] = playFirstLevel();
    ASSERT_TRUE(alone.complete);
    // A larger level with other kinds leaves its effects, items and timers behind.
    ASSERT_TRUE(Play(0, 2, 1).complete);
    const auto [after, afterDraws] = playFirstLevel();
    EXPECT_EQ(after.moves, alone.moves);
    EXPECT_EQ(after.frames, alone.frames);
    EXPECT_EQ(after.energyLeft, alone.energyLeft);
    EXPECT_EQ(afterDraws, aloneDraws);
}

}  // namespace
