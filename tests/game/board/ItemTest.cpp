// Items and the item pool over the built game data: the pool's sizes and
// reuse, every phase's path, speed, animation range and alpha, locking, the
// idle flutter, the effects, bonuses riding along, and the random draws each
// operation takes (the board's replayed outcomes rely on them).

#include "game/board/Item.h"

#include "engine/render/AnimationControl.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderUser.h"
#include "game/LevelManager.h"
#include "game/board/Bonus.h"
#include "game/board/ItemManager.h"
#include "game/board/Shadow.h"
#include "tests/game/board/PieceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Brassmoth::Vector3;
using Quillmoor::Item;

constexpr float Pi = 3.14159265359f;

// Each test builds its own pool with BuildPool; the item manager is handed the level entry and the
// bonus manager by pointer, so both stay alive as long as it does.
class ItemTest : public PieceTest::PieceFixture {
protected:
    // The level's item kinds are set before the manager is made, and the pool test reads the same
    // count back from GetTypeCount.
    void BuildPool(std::uint32_t types = 4) {
        BuildOver();
        level.itemKinds = types;
        bonuses = std::make_unique<Quillmoor::BonusManager>(engine.get(), data.get());
        items = std::make_unique<Quillmoor::ItemManager>(engine.get(), &level, data.get(), bonuses.get());
    }
    // The items go before the bonus manager, since they were made with a pointer to it and can
    // still hold its bonuses.
    void TearDown() override {
        items.reset();
        bonuses.reset();
    }

    // A frame in which the pool updates.
    void Step(double seconds = 0.05) {
        Frame(seconds, [&] { items->Update(); });
    }
    int StepUntil(const std::function<bool()>& done, double seconds = 0.05, int limit = 2000) {
        return FramesUntil(done, seconds, [&] { items->Update(); }, limit);
    }

    // An item of type 1 that has flown in onto home and landed.
    Item* StandingItem(const Vector3& home = Vector3(0, 0, 10)) {
        // Type 1 is taken from the free list and then flown in. Its appearance makes five random
        // draws, so each standing item made shifts the seed's later draws by five.
        Item* item = items->TakeItem(1);
        item->SetHome(home);
        item->StartAppearance();
        // A count above zero means the item reached Standing within the frame limit.
        EXPECT_GT(StepUntil([&] { return item->GetPhase() == Item::Standing; }), 0);
        return item;
    }

    // The item comes to rest this far above its home: 1.1 times the butterfly model's box height,
    // so a box 20 units tall gives 22.
    float RestHeight() const {
        const Brassmoth::BoundingBox& box = data->GetButterflyModel()->GetBox();
        return 1.1f * (box.GetMax().z - box.GetMin().z);
    }

    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }

    Quillmoor::LevelEntry level;
    std::unique_ptr<Quillmoor::BonusManager> bonuses;
    std::unique_ptr<Quillmoor::ItemManager> items;
};

TEST_F(ItemTest, PoolHoldsTwiceTheCellsSpreadOverTheTypesAndGrowsOnlyWhenATypeRunsOut) {
    BuildPool(4);
    // The model count is taken before the pool exists, to show that creating the pool makes no
    // models.
    const std::size_t models = ModelCount();
    // 30 cells give 60 items split evenly over the 4 types, 15 each, so item i has type i / 15:
    // items 30 to 44 are type 2.
    items->CreatePool(30);
    EXPECT_EQ(items->GetTypeCount(), 4u);
    ASSERT_EQ(items->GetItemCount(), 60u);
    for (std::size_t i = 0; i < 60; ++i)
        EXPECT_EQ(items->GetItem(i)->GetType(), i / 15) << i;
    EXPECT_EQ(ModelCount(), models) << "models are made on first appearance";
    EXPECT_FALSE(items->IsBusy());

    // A take returns the first free item of the type, here the start of type 2's block.
    EXPECT_EQ(items->TakeItem(2), items->GetItem(30));
    EXPECT_EQ(items->TakeItem(2), items->GetItem(31));
    EXPECT_EQ(items->GetFreeItems()[30], nullptr) << "the slot is emptied";
    // Thirteen more takes use up all 15 items of type 2, leaving 60 - 15 = 45 free.
    for (int i = 2; i < 15; ++i)
        items->TakeItem(2);
    EXPECT_EQ(items->GetFreeCount(), 45u);
    // The sixteenth take of type 2 finds none free and appends a new item at index 60, made locked
    // and not in use.
    Item* extra = items->TakeItem(2);
    EXPECT_EQ(items->GetItemCount(), 61u);
    EXPECT_EQ(items->GetItem(60), extra);
    EXPECT_EQ(extra->GetType(), 2u);
    EXPECT_EQ(items->GetFreeItems().size(), 60u) << "a new item goes to the all-items list only";
    EXPECT_TRUE(extra->IsLocked());
    EXPECT_FALSE(extra->IsInUse());

    // Released before it was ever shown: recycled in the same frame, into
    // the first empty slot of the free list.
    EXPECT_EQ(DrawsOf([&] { items->ReleaseItem(extra); }), 0u);
    items->ReleaseItem(nullptr);
    // The release queues the item, so the manager stays busy until the next Update recycles it
    // into slot 30, the first empty slot of the free list.
    EXPECT_TRUE(items->IsBusy());
    Step();
    EXPECT_FALSE(items->IsBusy());
    EXPECT_EQ(items->GetFreeItems()[30], extra);
    EXPECT_EQ(items->GetItemCount(), 61u) << "pools never shrink";
}

TEST_F(ItemTest, AppearanceFliesStraightToTheRestingPointAndUnlocksOnLanding) {
    BuildPool();
    items->CreatePool(10);
    Item* item = items->TakeItem(1);
    const Vector3 home(30.0f, -20.0f, 12.0f);
    item->SetHome(home);
    // Five draws, the heading among them; the start point lies 100 units out along the heading and
    // 100 units up.
    EXPECT_EQ(DrawsOf([&] { item->StartAppearance(); }), 5u);
    ASSERT_NE(item->GetModel(), nullptr);
    EXPECT_EQ(item->GetModel()->GetShaderUser()->GetShader(), data->GetButterflyShaders()[1]->GetShader());
    EXPECT_TRUE(item->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible | Brassmoth::ModelFlag::DrawLast));
    const float heading = item->GetHeading();
    EXPECT_GE(heading, 0.0f);
    EXPECT_LT(heading, 2 * Pi);
    const Vector3 start = home + Vector3(100 * std::cos(heading), 100 * std::sin(heading), 100);
    EXPECT_LT(Distance(item->GetPosition(), start), 1e-3f);
    EXPECT_EQ(item->GetPhase(), Item::Appearing);
    EXPECT_EQ(item->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeFly));
    EXPECT_EQ(item->GetAnimation()->GetSpeed(), 60.0f);
    EXPECT_TRUE(item->GetAnimation()->GetLoop());
    EXPECT_TRUE(item->IsInUse());
    EXPECT_TRUE(item->IsLocked());
    EXPECT_TRUE(item->IsShadowWanted());
    EXPECT_EQ(item->GetAppearEffect()->IsEmitting(), 1);
    EXPECT_EQ(item->GetColor().w, 0.0f);

    const Vector3 rest = home + Vector3(0, 0, RestHeight());
    EXPECT_LT(Distance(item->GetRestingPoint(), rest), 1e-4f);
    const float path = Distance(start, rest);
    // At 105 units a second and 0.05 s a frame, the item covers 5.25 units a frame. A path of 150
    // then takes ceil(28.57) = 29 frames; the small subtraction keeps an exact multiple from
    // counting one frame too many.
    const int expectedFrames = static_cast<int>(std::ceil(path / (105.0f * 0.05f) - 1e-4f));
    float time = 0.0f;
    int frames = 0;
    while (item->GetPhase() == Item::Appearing && frames < 1000) {
        const float before = Distance(item->GetPosition(), rest);
        // Where the model's centre is when the item has placed it; the
        // frame's animation moves it afterwards.
        Vector3 centre;
        Frame(0.05, [&] {
            items->Update();
            centre = item->GetModel()->GetBox().GetCenter();
        });
        ++frames;
        time += Delta();
        // The landing frame is shorter than a full step, so the per-frame distance and alpha
        // checks stop before it.
        if (item->GetPhase() != Item::Appearing)
            break;
        EXPECT_NEAR(before - Distance(item->GetPosition(), rest), 105.0f * Delta(), 1e-3f) << "frame " << frames;
        // Alpha rises at 2 per second: 0.5 after 0.25 s, and full from 0.5 s on.
        EXPECT_NEAR(item->GetColor().w, std::min(2.0f * time, 1.0f), 1e-4f);
        EXPECT_TRUE(item->IsLocked());
        EXPECT_FALSE(item->IsReady());
        // The effects follow the model's centre with their alpha scaled.
        EXPECT_LT(Distance(item->GetAppearEffect()->GetPosition(), centre), 1e-3f);
        // Each of the template particle system's six colour keys, scaled by the item's alpha.
        for (std::uint32_t key = 0; key < 6; ++key)
            EXPECT_NEAR(item->GetAppearEffect()->GetColorKey(key).w,
                        data->GetButterflyAppearParticles()->GetColorKey(key).w * item->GetColor().w, 1e-5f);
        if (frames == 3)
            item->SetLocked(true);  // a removal record took it while it flew
    }
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_LT(Distance(item->GetPosition(), rest), 1e-4f) << "no overshoot";
    EXPECT_EQ(item->GetPhase(), Item::Standing);
    EXPECT_EQ(item->GetPreviousPhase(), Item::Appearing);
    EXPECT_FALSE(item->IsLocked()) << "landing unlocks it";
    EXPECT_TRUE(item->IsReady());
    EXPECT_EQ(item->GetAnimation()->GetSpeed(), 30.0f);
    EXPECT_FALSE(item->GetAnimation()->GetLoop());
    EXPECT_EQ(item->GetAppearEffect()->IsEmitting(), 0);
    EXPECT_GE(item->GetIdlePause(), 0.0f);
    EXPECT_LT(item->GetIdlePause(), 10.0f);
    // The landed item gets the manager's one shadow and no longer asks for one.
    EXPECT_EQ(items->GetShadowManager()->GetShadowCount(), 1u);
    EXPECT_EQ(items->GetShadowManager()->GetShadow(0)->GetItem(), item);
    EXPECT_FALSE(item->IsShadowWanted());
}

TEST_F(ItemTest, FlyAwayFadesAtItsSpeedAndTheManagerStaysBusyUntilItIsRecycled) {
    BuildPool();
    items->CreatePool(10);
    Item* item = StandingItem();
    Step();
    Quillmoor::Bonus* bonus = bonuses->CreateBonus(Quillmoor::Bonus::ItemDestruction);
    item->SetBonus(bonus);
    const Vector3 from = item->GetPosition();
    const float heading = item->GetHeading();
    // A standing item's release makes four draws, against none for an item never shown.
    EXPECT_EQ(DrawsOf([&] { items->ReleaseItem(item); }), 4u);
    EXPECT_EQ(item->GetPhase(), Item::FlyingAway);
    EXPECT_EQ(item->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeFly));
    EXPECT_EQ(item->GetDisappearEffect()->IsEmitting(), 1);
    // The way out points opposite the heading, 100 across and 50 up; the target lies 400 units
    // along it.
    const Vector3 away(100 * std::cos(heading + Pi), 100 * std::sin(heading + Pi), 50);
    const Vector3 target = from + away * (400.0f / away.Length());

    float time = 0.0f;
    int frames = 0;
    while (item->IsAlive() && frames < 1000) {
        Step(0.1);
        ++frames;
        time += Delta();
        // The manager stays busy for as long as the item is still in use.
        EXPECT_TRUE(items->IsBusy() || !item->IsInUse());
        if (!item->IsInUse())
            break;
        // Distance grows at 105 units a second. The 400-unit cap lies past the 231 units covered
        // by 2.2 s, so the loop never reaches it.
        EXPECT_NEAR(Distance(item->GetPosition(), from), std::min(105.0f * time, 400.0f), 1e-2f);
        // Alpha stays at 1 until 1.2 s, then falls by 1 a second and reaches 0 at 2.2 s.
        EXPECT_NEAR(item->GetColor().w, std::clamp(2.2f - time, 0.0f, 1.0f), 1e-4f);
        const Vector3 along = item->GetPosition() - from;
        EXPECT_LT(Distance(from + away * (along.Length() / away.Length()), item->GetPosition()), 1e-2f)
            << "a straight line toward " << target.x << ", " << target.y << ", " << target.z;
        EXPECT_EQ(bonuses->GetBonusCount(), 1u) << "the bonus keeps its model while the item flies";
    }
    EXPECT_EQ(frames, 22) << "gone once the alpha reaches 0 at 2.2 s";
    EXPECT_FALSE(items->IsBusy());
    EXPECT_FALSE(item->IsInUse());
    EXPECT_TRUE(item->IsAlive()) << "reset";
    EXPECT_TRUE(item->IsLocked());
    EXPECT_EQ(item->GetBonus(), nullptr);
    EXPECT_EQ(bonuses->GetBonusCount(), 0u) << "the bonus went with the recycled item";
    EXPECT_FALSE(item->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible));
    EXPECT_EQ(item->GetDisappearEffect()->IsEmitting(), 0);
    EXPECT_EQ(items->GetShadowManager()->GetShadow(0)->GetItem(), nullptr);

    // Taken again and released before its appearance: no fly-away, no draw.
    Item* again = items->TakeItem(1);
    // The recycled item went back into its own slot, so the next take of type 1 returns it.
    ASSERT_EQ(again, item);
    EXPECT_EQ(DrawsOf([&] { items->ReleaseItem(again); }), 0u);
    // Released before its appearance, it keeps the Standing phase that its reset gave it.
    EXPECT_EQ(again->GetPhase(), Item::Standing);
    Step();
    EXPECT_FALSE(items->IsBusy());
    EXPECT_FALSE(again->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible));

    // A recycled item rests as high as a new one when it comes back.
    again = items->TakeItem(1);
    again->SetHome(Vector3(0, 0, 10));
    EXPECT_EQ(DrawsOf([&] { again->StartAppearance(); }), 5u);
    ASSERT_GT(StepUntil([&] { return again->GetPhase() == Item::Standing; }), 0);
    EXPECT_NEAR(again->GetPosition().z, 10.0f + RestHeight(), 1e-4f);
}

// Each case gives a heading, a move's dx and dy, and the expected target. From Pi toward (10, 10)
// the target is 5Pi/4, while from 0 the same move gives 5Pi/4 - 2Pi = -3Pi/4, the shorter turn.
// Targets are only lowered: from 5.5 toward (-10, -1) the target stays 0 though 2Pi lies nearer,
// and from 2Pi toward (1, 10) it stays 3Pi/2. A zero move from Pi gives Pi/2.
TEST_F(ItemTest, MoveHeadingIsOneOfEightDirectionsLoweredByTwoPiWhenThatTurnsLess) {
    struct Case {
        float heading, dx, dy, expected;
    };
    const std::vector<Case> cases = {
        {Pi, 10, 10, 5 * Pi / 4},      {Pi, 10, -10, 3 * Pi / 4},    {Pi, -10, 10, 7 * Pi / 4},
        {Pi, -10, -10, Pi / 4},        {Pi, 10, 1, Pi},              {Pi, -10, 1, 0},
        {Pi, 1, 10, 3 * Pi / 2},       {Pi, 1, -10, Pi / 2},         {Pi, 10, 5, Pi},
        {Pi, 5, 10, 3 * Pi / 2},       {Pi, 0, 0, Pi / 2},           {0, 10, 10, 5 * Pi / 4 - 2 * Pi},
        {0, 10, 0, Pi},                {0.1f, 1, 10, -Pi / 2},       {0, -10, -10, Pi / 4},
        {1.0f, 10, -10, 3 * Pi / 4},   {5.5f, -10, -1, 0},      {2 * Pi, 1, 10, 3 * Pi / 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Item::ChooseTargetHeading(c.heading, c.dx, c.dy), c.expected, 1e-5f)
            << "heading " << c.heading << " toward (" << c.dx << ", " << c.dy << ")";
}

TEST_F(ItemTest, MoveTakesOffSettlesOnTheNewCellAndTurnsAtItsRates) {
    BuildPool();
    items->CreatePool(10);
    Item* item = StandingItem(Vector3(0, 0, 10));
    const Vector3 newHome(20.0f, 35.0f, 10.0f);
    // One draw; the target heading follows from the move of (20, 35) between the two homes.
    EXPECT_EQ(DrawsOf([&] { item->MoveTo(newHome); }), 1u);
    EXPECT_EQ(item->GetPhase(), Item::Moving);
    EXPECT_TRUE(item->IsMoving());
    EXPECT_EQ(item->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeTakeOff));
    const float target = Item::ChooseTargetHeading(item->GetHeading(), 20.0f, 35.0f);
    EXPECT_EQ(item->GetTargetHeading(), target);

    const Vector3 rest(0, 0, 10 + RestHeight());
    int frames = 0;
    // During the take-off the item rises at 65 units a second without drifting sideways. Meanwhile
    // its heading turns at 4.5 radians a second, or by what is left of the turn when that is less.
    while (item->GetPhase() == Item::Moving && frames < 100) {
        const Vector3 before = item->GetPosition();
        const float headingBefore = item->GetHeading();
        Step();
        ++frames;
        if (item->GetPhase() != Item::Moving)
            break;
        EXPECT_NEAR(item->GetPosition().z - before.z, 65.0f * Delta(), 1e-3f) << "rises straight up";
        EXPECT_NEAR(item->GetPosition().x, rest.x, 1e-4f);
        EXPECT_NEAR(std::fabs(item->GetHeading() - headingBefore),
                    std::min(4.5f * Delta(), std::fabs(target - headingBefore)), 1e-4f);
    }
    // 10 frames at 30 per second: the take-off lasts a third of a second,
    // seen by the item in the frame after the animation stopped.
    EXPECT_GE(frames * 0.05, 1.0 / 3.0);
    EXPECT_LE(frames * 0.05, 1.0 / 3.0 + 0.1);
    EXPECT_EQ(item->GetPhase(), Item::Settling);
    EXPECT_EQ(item->GetPreviousPhase(), Item::Settling);
    EXPECT_EQ(item->GetHeading(), target);
    EXPECT_LT(Distance(item->GetHome(), newHome), 1e-6f);
    EXPECT_EQ(item->GetSwapEffect()->IsEmitting(), 1);
    EXPECT_EQ(item->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeFly));
    EXPECT_TRUE(item->GetAnimation()->GetLoop());

    const Vector3 newRest = newHome + Vector3(0, 0, RestHeight());
    // On the way down to the new resting point the item closes in at 100 units a second; the
    // shorter landing frame is skipped.
    while (item->GetPhase() == Item::Settling && frames < 200) {
        const float before = Distance(item->GetPosition(), newRest);
        Step();
        ++frames;
        if (item->GetPhase() == Item::Settling) {
            EXPECT_NEAR(before - Distance(item->GetPosition(), newRest), 100.0f * Delta(), 1e-3f);
        }
    }
    EXPECT_LT(Distance(item->GetPosition(), newRest), 1e-4f);
    ASSERT_EQ(item->GetPhase(), Item::Turning) << "a move ends in a turn";
    EXPECT_EQ(item->GetSwapEffect()->IsEmitting(), 0);
    EXPECT_EQ(item->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeFlutter));
    // The closing turn goes at most a quarter turn either way from the move's heading.
    const float turn = item->GetTargetHeading() - target;
    EXPECT_LE(std::fabs(turn), Pi / 2);
    EXPECT_TRUE(item->IsMoving());

    // Turning runs at no more than 6.5 radians a second and ends exactly on the target.
    while (item->GetPhase() == Item::Turning && frames < 300) {
        const float before = item->GetHeading();
        Step();
        ++frames;
        EXPECT_LE(std::fabs(item->GetHeading() - before), 6.5f * Delta() + 1e-5f);
    }
    EXPECT_EQ(item->GetPhase(), Item::Standing);
    EXPECT_EQ(item->GetHeading(), item->GetTargetHeading()) << "no overshoot";
    EXPECT_FALSE(item->IsMoving());
    EXPECT_TRUE(item->IsReady());
    EXPECT_LT(Distance(item->GetPosition(), newRest), 1e-4f);
}

TEST_F(ItemTest, TurnDrawsItsSignBeforeItsAngle) {
    BuildPool();
    items->CreatePool(10);
    Item* item = StandingItem();
    const float heading = item->GetHeading();
    // For each seed the expected draws are replayed first: the sign draw comes before the angle
    // draw. A 0 from RandomBelow(2) adds the angle and a 1 subtracts it. Reseeding then makes
    // StartTurn draw the same three values.
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Brassmoth::SetRandomSeed(seed);
        Brassmoth::RandomNext();  // the Play's draw
        const bool positive = Brassmoth::RandomBelow(2) == 0;
        const float angle = Brassmoth::RandomRangeF(0.0f, Pi / 2);
        Brassmoth::SetRandomSeed(seed);
        EXPECT_EQ(DrawsOf([&] { item->StartTurn(); }), 3u);
        EXPECT_FLOAT_EQ(item->GetTargetHeading(), positive ? heading + angle : heading - angle) << seed;
        EXPECT_EQ(item->GetPhase(), Item::Turning);
    }
}

TEST_F(ItemTest, WiggleRisesAndSinksBackToItsRestingPoint) {
    BuildPool();
    items->CreatePool(10);
    Item* item = StandingItem();
    const Vector3 rest = item->GetPosition();
    EXPECT_EQ(DrawsOf([&] { item->Wiggle(); }), 1u);
    EXPECT_EQ(item->GetPhase(), Item::Wiggling);
    EXPECT_FALSE(item->IsReady());
    float highest = 0.0f;
    bool sank = false;
    int frames = 0;
    // The wiggle moves only in height, at most 65 units a second. It rises for a third of a
    // second, about 21.7 units give or take one 3.25-unit frame, then sinks back to rest.
    while (item->GetPhase() == Item::Wiggling && frames < 100) {
        const float before = item->GetPosition().z;
        Step();
        ++frames;
        const float step = item->GetPosition().z - before;
        highest = std::max(highest, item->GetPosition().z - rest.z);
        if (step < 0.0f)
            sank = true;
        EXPECT_LE(std::fabs(step), 65.0f * Delta() + 1e-3f);
        EXPECT_LT(std::hypot(item->GetPosition().x - rest.x, item->GetPosition().y - rest.y), 1e-4f);
    }
    EXPECT_TRUE(sank);
    EXPECT_NEAR(highest, 65.0f / 3.0f, 65.0f * 0.05f + 1e-3f) << "a third of a second up";
    EXPECT_EQ(item->GetPhase(), Item::Standing);
    EXPECT_LT(Distance(item->GetPosition(), rest), 1e-4f);
    EXPECT_TRUE(item->IsReady());
    EXPECT_FALSE(item->IsLocked());
}

TEST_F(ItemTest, StandingItemsFlutterEveryTwoToTenSecondsUnlessOnAWeb) {
    BuildPool();
    items->CreatePool(10);
    Item* free = StandingItem(Vector3(0, 0, 10));
    Item* webbed = StandingItem(Vector3(40, 0, 10));
    // The webbed item's pause is read once and must never change, so that item never flutters.
    webbed->SetWebItem(true);
    const float webPause = webbed->GetIdlePause();
    std::vector<double> flutters;
    double time = 0.0;
    float last = free->GetIdlePause();
    for (int frame = 0; frame < 600; ++frame) {
        Step(0.1);
        time += Delta();
        // A rise in the pause means a flutter just started and drew a new pause in [2, 10).
        if (free->GetIdlePause() > last) {
            flutters.push_back(time);
            EXPECT_GE(free->GetIdlePause(), 2.0f);
            EXPECT_LT(free->GetIdlePause(), 10.0f);
        }
        last = free->GetIdlePause();
        EXPECT_EQ(webbed->GetIdlePause(), webPause);
        EXPECT_TRUE(free->IsReady());
    }
    ASSERT_GE(flutters.size(), 6u) << "60 s of waits of at most 10 s";
    for (std::size_t i = 1; i < flutters.size(); ++i) {
        EXPECT_GE(flutters[i] - flutters[i - 1], 2.0 - 1e-3);
        // The extra 0.1 s allows for the frame in which the flutter is noticed.
        EXPECT_LE(flutters[i] - flutters[i - 1], 10.1 + 1e-3);
    }
}

TEST_F(ItemTest, ADeadBonusLeavesItsItemAtTheNextUpdate) {
    BuildPool();
    items->CreatePool(10);
    Item* item = StandingItem();
    Quillmoor::Bonus* bonus = bonuses->CreateBonus(Quillmoor::Bonus::CombinationDestruction);
    item->SetBonus(bonus);
    item->Wiggle();
    Step();
    // Elements 3, 7 and 11 hold the matrices' translation, so the bonus sits at the item's
    // position plus its base offset.
    EXPECT_LT(Distance(Vector3(bonus->GetModel()->WorldMatrix()[3], bonus->GetModel()->WorldMatrix()[7],
                               bonus->GetModel()->WorldMatrix()[11]),
                       item->GetPosition() + Vector3(bonus->GetBaseMatrix()[3], bonus->GetBaseMatrix()[7],
                                                     bonus->GetBaseMatrix()[11])),
              1e-3f)
        << "it rides on the item";
    // Only the bonuses update, for 40.1 s, long enough for this bonus to die. The item is not
    // updated meanwhile and keeps pointing at the bonus.
    for (int frame = 0; frame < 401; ++frame)
        Frame(0.1, [&] { bonuses->Update(); });
    ASSERT_FALSE(bonus->IsAlive());
    EXPECT_EQ(item->GetBonus(), bonus);
    // The item's own Update drops the dead bonus, and the bonus count falls to 0.
    Step();
    EXPECT_EQ(item->GetBonus(), nullptr);
    EXPECT_EQ(bonuses->GetBonusCount(), 0u);
}

}  // namespace
