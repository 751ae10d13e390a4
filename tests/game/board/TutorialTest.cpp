// The tutorial inside a level on a manual clock: which lesson the profile's
// flags and the board pick, the MAKE_SWAP and CAMERA scripts and a cell
// lesson step by step, the figure's praise switched off while a lesson runs,
// the flag cleared and saved when a lesson ends and kept when the level ends
// first, and the camera lesson's flipped view put back when the lesson is
// dropped or the tutorial destroyed while the view is flipped; where the
// swap lesson's pointer tip lands on the first level's board, at three
// window sizes, the four start angles and both views.

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Window.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/RenderSystem.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/Item.h"
#include "platform/Input.h"
#include "tests/game/board/LevelFixture.h"
#include "tests/support/DisplayLock.h"
#include "tools/databuild/BoardPieces.h"
#include "tools/databuild/Framing.h"
#include "tools/databuild/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace BoardFixtures;
using namespace Quillmoor;
using Brassmoth::Model;
namespace ModelFlag = Brassmoth::ModelFlag;

namespace {

class TutorialTest : public LevelFixture {
protected:
    // Every flag but the ones named is cleared.
    void OnlyLessons(std::initializer_list<std::uint8_t Profile::*> pending) {
        for (std::uint8_t Profile::*flag : {&Profile::tutorialSwapPending, &Profile::tutorialCameraPending,
                                            &Profile::tutorialDoubleManaPending, &Profile::tutorialClosedCellPending,
                                            &Profile::tutorialWebItemPending, &Profile::tutorialFirstBonusPending,
                                            &Profile::tutorialSecondBonusPending, &Profile::tutorialThirdBonusPending})
            profile->*flag = 0;
        for (std::uint8_t Profile::*flag : pending)
            profile->*flag = 1;
    }
    // The profile as saved on disk.
    std::unique_ptr<Profile> Saved() const {
        return std::make_unique<Profile>(engine.get(), profile->GetFileName(), dir.Path());
    }
    std::string CameraType() const { return engine->GetConfig()->GetValue("g_camera_type"); }
    bool Says(const std::string& key) const { return figure->GetSpeechKey() == key && !figure->IsSilent(); }

    // A point of the board's frame on the viewport, in pixels from the
    // bottom-left, through this frame's camera and world turn.
    DataBuild::ScreenPoint OnScreen(const Brassmoth::Vector3& point) const {
        Brassmoth::CameraManager* cameras = engine->GetCameraManager();
        const Brassmoth::Vector2 pixel =
            cameras->Project(cameras->GetDefaultCamera(), Camera()->GetWorldTransform().MultiplyPoint(point));
        return {pixel.x, pixel.y};
    }
    // The cell's top face on the viewport, shrunk about its middle by scale:
    // its pick box's bounds placed by the cell model's matrix (the box
    // model's own world matrix takes the camera's turn once drawn).
    std::vector<DataBuild::ScreenPoint> TopFace(const Cell* cell, float scale) const {
        const Brassmoth::BoundingBox& box = cell->GetPickBox()->GetBox();
        const Brassmoth::Vector3 centre = (box.GetMin() + box.GetMax()) / 2.0f;
        // The hexagon's corners lie on the x axis: its circumradius is the
        // box's half width.
        const float radius = 0.5f * (box.GetMax().x - box.GetMin().x) * scale;
        std::vector<DataBuild::ScreenPoint> corners;
        for (int corner = 0; corner < 6; ++corner) {
            const float angle = 1.0471976f * static_cast<float>(corner);
            corners.push_back(OnScreen(cell->GetMatrix().MultiplyPoint(Brassmoth::Vector3(
                centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), box.GetMax().z))));
        }
        return DataBuild::ConvexHull(corners);
    }
    static bool Inside(const std::vector<DataBuild::ScreenPoint>& polygon, const DataBuild::ScreenPoint& p) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const DataBuild::ScreenPoint& a = polygon[i];
            const DataBuild::ScreenPoint& b = polygon[(i + 1) % polygon.size()];
            if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f)
                return false;
        }
        return true;
    }
    // The marker's tip at the given lift of its bob, on the viewport.
    DataBuild::ScreenPoint Tip(float lift) const {
        return OnScreen(Lessons()->GetMarker()->WorldMatrix().MultiplyPoint(
            Brassmoth::Vector3(0.0f, 0.0f, DataBuild::PointerTipHeight + lift)));
    }
    // The marker stands upright over the cell, its tip at the middle of its
    // bob, seen from the eye, on the middle of the cell's top.
    void ExpectMarkerOver(const Cell* cell) const {
        const Brassmoth::Matrix4& marker = Lessons()->GetMarker()->WorldMatrix();
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
            EXPECT_FLOAT_EQ(marker[i], cell->GetMatrix()[i]) << "element " << i;
        const DataBuild::ScreenPoint tip = Tip(0.0f);
        const DataBuild::ScreenPoint middle = OnScreen(cell->GetMatrix().MultiplyPoint(Brassmoth::Vector3()));
        EXPECT_NEAR(tip.x, middle.x, 0.5f);
        EXPECT_NEAR(tip.y, middle.y, 0.5f);
    }
};

TEST_F(TutorialTest, PicksTheFirstLessonItsFlagAndTheBoardAllow) {
    struct Case {
        const char* name;
        std::initializer_list<std::uint8_t Profile::*> flags;
        std::uint32_t levelIndex;
        std::uint32_t layers;
        TutorialLesson expected;
    };
    const Case cases[] = {
        {"a new profile",
         {&Profile::tutorialSwapPending, &Profile::tutorialCameraPending, &Profile::tutorialDoubleManaPending},
         1,
         2,
         TutorialMakeSwap},
        {"camera on a later level",
         {&Profile::tutorialCameraPending, &Profile::tutorialDoubleManaPending},
         1,
         2,
         TutorialCamera},
        {"no camera on a stage's first level",
         {&Profile::tutorialCameraPending, &Profile::tutorialDoubleManaPending},
         0,
         2,
         TutorialDoubleMana},
        {"no double cell",
         {&Profile::tutorialDoubleManaPending, &Profile::tutorialClosedCellPending},
         0,
         1,
         TutorialLessonCount},
        {"nothing pending", {}, 1, 2, TutorialLessonCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyLessons(c.flags);
        level.level = c.levelIndex;
        MakeLevel(6, 6, HexCells(6, 6, c.layers));
        Frame();
        EXPECT_EQ(Lessons()->GetActiveLesson(), c.expected);
        EXPECT_EQ(figure->praiseEnabled, c.expected == TutorialLessonCount ? 1 : 0);
        logic.reset();
    }
}

TEST_F(TutorialTest, MakeSwapSpeaksAfterSevenSecondsAndPointsAtASwap) {
    MakeLevel(6, 6, HexCells(6, 6));
    Frame();
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialMakeSwap);
    ASSERT_TRUE(RunUntil([&] { return figure->GetSpeechKey() == "CHARACTER_TUTORIAL_MAKE_SWAP_0"; }, 8.0));
    EXPECT_NEAR(time, 7.0, 0.1);
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 5; }, 40.0));
    EXPECT_EQ(figure->GetSpeechKey(), "CHARACTER_TUTORIAL_MAKE_SWAP_2");
    const Model* marker = Lessons()->GetMarker();
    // The marker points at a swap only when there is a choice of them: this
    // board must offer one, or the check below would prove nothing.
    ASSERT_GT(Board()->GetSwapCount(), 1u) << "the board offers a choice of swaps";
    EXPECT_TRUE(marker->HasFlags(ModelFlag::Visible));
    ExpectMarkerOver(Board()->GetSwapFirstCell(Board()->GetSwapCount() - 1));
    EXPECT_EQ(figure->praiseEnabled, 0);
    EXPECT_EQ(profile->tutorialSwapPending, 1);
}

// The swap lesson's marked steps on the first level's board, framed by its
// own camera numbers, at three window sizes, the four start angles and both
// views: over the first cell of the last listed swap, and over that swap's
// second cell once the player has selected the first with the pointer, the
// pointer's tip, at the lowest and the highest of its bob, lands within the
// middle half of that cell's top face and on no other cell's.
TEST_F(TutorialTest, TheSwapLessonsPointerTipLandsOnTheMiddleOfItsCellAndOnNoOther) {
    TestSupport::DisplayLock lock;  // the pointer is warped
    const DataBuild::LevelDesign& first = DataBuild::LevelDesigns()[0][0];
    std::ostringstream camera;
    for (float number : DataBuild::CameraNumbers(first))
        camera << number << " ";
    WriteData("boards/meadow_camera.ini", camera.str());
    const DataWriters::BoardFile board = DataBuild::BoardFileOf(first);
    // The 5:4 size fills the test display, as it fills the screen at a
    // first start.
    struct Size {
        std::uint32_t width, height;
        bool fullscreen;
    };
    const Size sizes[] = {{800, 600, false}, {1024, 768, false}, {1280, 1024, true}};
    std::uint32_t measured = 0;
    for (const auto& size : sizes) {
        // The mode changed as the options change it: the device made again.
        engine->GetConfig()->SetValue("v_mode", std::to_string(size.width) + "x" + std::to_string(size.height) + "x32");
        engine->GetConfig()->SetValue("v_fullscreen", size.fullscreen ? "1" : "0");
        engine->GetRenderSystem()->CheckVideoMode();
        if (engine->GetRenderSystem()->IsResetNeeded())
            engine->GetRenderSystem()->ResetDevice(3);
        for (const char* view : {"0", "1"}) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                std::ostringstream where;
                where << size.width << "x" << size.height << ", view " << view << ", start angle " << 90 * quarter;
                SCOPED_TRACE(where.str());
                OnlyLessons({&Profile::tutorialSwapPending});
                engine->GetConfig()->SetValue("g_camera_type", view);
                MakeLevel(board.width, board.height, board.cells, first.itemKinds);
                Camera()->tutorialAngle = quarter * CameraControl::QuarterTurn - Camera()->GetStartAngle();
                ASSERT_TRUE(StrideUntil([&] { return Lessons()->GetStep() == 5; }, 40.0));
                ASSERT_EQ(engine->GetCameraManager()->GetViewportWidth(), size.width);
                ASSERT_EQ(engine->GetRenderSystem()->GetRenderTargetWidth(), size.width);
                ASSERT_GT(Board()->GetSwapCount(), 1u) << "the board offers a choice of swaps";
                const std::uint32_t last = Board()->GetSwapCount() - 1;
                Cell* firstCell = Board()->GetSwapFirstCell(last);
                Cell* secondCell = Board()->GetSwapSecondCell(last);
                const auto measure = [&](const Cell* target, const char* which) {
                    for (float lift : {-DataBuild::PointerBob, DataBuild::PointerBob}) {
                        const DataBuild::ScreenPoint tip = Tip(lift);
                        EXPECT_TRUE(Inside(TopFace(target, 0.5f), tip))
                            << "the tip at (" << tip.x << ", " << tip.y << ") misses the middle of the " << which
                            << " cell, lift " << lift;
                        for (const auto& cell : Board()->GetCells()) {
                            if (cell.get() != target) {
                                EXPECT_FALSE(Inside(TopFace(cell.get(), 1.0f), tip))
                                    << "the tip at (" << tip.x << ", " << tip.y << ") over the " << which
                                    << " cell lies on cell " << cell->GetX() << "," << cell->GetY();
                            }
                        }
                        ++measured;
                    }
                };
                Frame();
                measure(firstCell, "first");

                // The player selects the first cell: the pointer moves on.
                const DataBuild::ScreenPoint middle =
                    OnScreen(firstCell->GetMatrix().MultiplyPoint(Brassmoth::Vector3()));
                const float height = static_cast<float>(engine->GetRenderSystem()->GetRenderTargetHeight());
                engine->GetControls()->SetCursorPosition(
                    Brassmoth::Vector2(std::floor(middle.x), height - 1.0f - std::floor(middle.y)));
                const auto inputFrame = [this] {
                    Platform::WindowMessage message;
                    while (Platform::PeekMessage(message))
                        Platform::DispatchMessage(message);
                    Frame();
                };
                inputFrame();
                Platform::PushMouseButton(engine->GetWindow()->GetHandle(), 0, true);
                inputFrame();
                Platform::PushMouseButton(engine->GetWindow()->GetHandle(), 0, false);
                inputFrame();
                ASSERT_EQ(Board()->GetSelectedCell(), firstCell);
                ASSERT_EQ(Lessons()->GetStep(), 6);
                measure(secondCell, "second");
                logic.reset();
            }
        }
    }
    EXPECT_EQ(measured, 3u * 2u * 4u * 2u * 2u);
}

// The swap lesson from its marker on: the marker fades in over a second,
// the player's match hides it and brings the fifth text; after it the
// sixth, seventh and eighth texts follow, each 0.75 s after the one
// before fell silent; once the last has, the lesson ends, its flag cleared
// and saved, and the figure may praise again.
TEST_F(TutorialTest, TheSwapLessonEndsWithItsLastThreeTextsAndIsMarkedDone) {
    MakeLevel(6, 6, HexCells(6, 6));
    Frame();
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialMakeSwap);
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 5; }, 40.0));
    ASSERT_GT(Board()->GetSwapCount(), 1u) << "the board offers a choice of swaps";
    const Model* marker = Lessons()->GetMarker();
    Run(0.5);
    EXPECT_EQ(Lessons()->GetStep(), 5) << "waits for the player";
    EXPECT_NEAR(marker->GetColor().w, 0.5f, 0.05f) << "fading in";
    Run(0.75);
    EXPECT_FLOAT_EQ(marker->GetColor().w, 1.0f);
    ASSERT_TRUE(PlayListedSwap(Board()->GetSwapCount() - 1));
    ASSERT_TRUE(RunUntil([&] { return Says("CHARACTER_TUTORIAL_MAKE_SWAP_4"); }, 5.0));
    for (const int line : {5, 6, 7}) {
        const std::string key = "CHARACTER_TUTORIAL_MAKE_SWAP_" + std::to_string(line);
        SCOPED_TRACE(key);
        ASSERT_TRUE(RunUntil([&] { return figure->IsSilent(); }, 30.0));
        const double silentAt = time;
        ASSERT_TRUE(RunUntil([&] { return Says(key); }, 3.0));
        EXPECT_NEAR(time - silentAt, 0.75, 0.1);
        EXPECT_EQ(Lessons()->GetActiveLesson(), TutorialMakeSwap);
    }
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetActiveLesson() != TutorialMakeSwap; }, 30.0));
    EXPECT_TRUE(figure->IsSilent()) << "the lesson ends once the last text has gone";
    EXPECT_EQ(profile->tutorialSwapPending, 0);
    EXPECT_EQ(Saved()->tutorialSwapPending, 0) << "saved when the lesson ended";
    EXPECT_TRUE(figure->GetRequests().empty()) << "no praise while the lesson ran";
}

TEST_F(TutorialTest, AMatchBeforeTheLessonsSixthStepJumpsToItsFifthText) {
    MakeLevel(6, 6, HexCells(6, 6));
    Run(3.0);
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialMakeSwap);
    ASSERT_TRUE(PlayListedSwap());
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() >= 7; }, 5.0));
    EXPECT_EQ(figure->GetSpeechKey(), "CHARACTER_TUTORIAL_MAKE_SWAP_4");
    EXPECT_FALSE(Lessons()->GetMarker()->HasFlags(ModelFlag::Visible));
    EXPECT_TRUE(figure->GetRequests().empty()) << "no praise while the lesson runs";
}

TEST_F(TutorialTest, TheCameraLessonTurnsTheBoardOnceThenFlipsTheViewForFourSeconds) {
    OnlyLessons({&Profile::tutorialCameraPending});
    level.level = 1;
    MakeLevel(6, 6, HexCells(6, 6));
    Frame();
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialCamera);
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 1; }, 8.0));
    EXPECT_EQ(figure->GetSpeechKey(), "CHARACTER_TUTORIAL_CAMERA_0");
    Run(1.92);
    EXPECT_FLOAT_EQ(Camera()->tutorialAngle, 0.0f) << "2 s before the turn";
    Run(3.08);
    EXPECT_NEAR(Camera()->tutorialAngle, 3.0f, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 2; }, 5.0));
    EXPECT_FLOAT_EQ(Camera()->tutorialAngle, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 6; }, 30.0));
    EXPECT_EQ(Camera()->GetType(), 0) << "tilted before: flat for a while";
    EXPECT_EQ(CameraType(), "0");
    const double flippedAt = time;
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetStep() == 7; }, 6.0));
    EXPECT_NEAR(time - flippedAt, 4.0, 0.1);
    EXPECT_EQ(Camera()->GetType(), 1);
    EXPECT_EQ(CameraType(), "1");
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetActiveLesson() == TutorialLessonCount; }, 15.0));
    EXPECT_EQ(profile->tutorialCameraPending, 0);
    EXPECT_EQ(Saved()->tutorialCameraPending, 0) << "saved when the lesson ended";
    EXPECT_EQ(figure->praiseEnabled, 1);
}

// The view must come back however the flipped view ends: (view before the
// lesson, how the lesson ends) to g_camera_type afterwards.
TEST_F(TutorialTest, TheFlippedViewComesBackWhenTheLessonIsCutShort) {
    struct Case {
        const char* name;
        const char* viewBefore;
        bool destroy;  // else the energy runs out
        const char* expected;
    };
    const Case cases[] = {
        {"tilted, energy out", "1", false, "1"},
        {"flat, energy out", "0", false, "0"},
        {"free, tutorial destroyed", "2", true, "1"},
        {"flat, tutorial destroyed", "0", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyLessons({&Profile::tutorialCameraPending});
        engine->GetConfig()->SetValue("g_camera_type", c.viewBefore);
        level.level = 1;
        level.energyFactor = 1.0f / 13.68f + 0.001f;  // 18 layers: 1 swap
        MakeLevel(6, 6, HexCells(6, 6));
        ASSERT_EQ(Board()->GetEnergy(), 1u);
        ASSERT_TRUE(StrideUntil([&] { return Lessons()->GetStep() == 6; }, 40.0));
        EXPECT_NE(CameraType(), c.expected) << "flipped";
        if (c.destroy) {
            logic.reset();
        } else {
            ASSERT_TRUE(PlayListedSwap());
            ASSERT_TRUE(RunUntil([&] { return Lessons()->GetActiveLesson() == TutorialLessonCount; }, 3.0));
            EXPECT_EQ(Board()->GetEnergy(), 0u);
            EXPECT_EQ(profile->tutorialCameraPending, 1) << "dropped, not done";
            logic.reset();
        }
        EXPECT_EQ(CameraType(), c.expected);
    }
}

TEST_F(TutorialTest, ACellLessonPointsAtItsCellAndIsMarkedDoneWhenItEnds) {
    OnlyLessons({&Profile::tutorialDoubleManaPending});
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(6, 6);
    cells[4].layers = 2;
    cells[9].layers = 2;
    MakeLevel(6, 6, cells);
    Frame();
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialDoubleMana);
    ASSERT_TRUE(RunUntil([&] { return Says("CHARACTER_TUTORIAL_DOUBLE_MANNA_0"); }, 8.0));
    EXPECT_NEAR(time, 7.0, 0.1);
    const Model* marker = Lessons()->GetMarker();
    EXPECT_TRUE(marker->HasFlags(ModelFlag::Visible));
    ExpectMarkerOver(Board()->GetCells()[9].get());  // the last double cell in board order
    Run(1.5);
    EXPECT_FLOAT_EQ(marker->GetColor().w, 1.0f) << "faded in over a second";
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetActiveLesson() == TutorialLessonCount; }, 20.0));
    EXPECT_LT(marker->GetColor().w, 0.0001f);
    EXPECT_EQ(profile->tutorialDoubleManaPending, 0);
    EXPECT_EQ(Saved()->tutorialDoubleManaPending, 0);
}

// The other cell lessons, each alone with its cell on the board: (flag,
// cell) to the lesson, its text after its wait (3 s after a bonus came in
// play, 7 s after the level's start else), the marker over the cell, and the
// flag cleared and saved at its end.
TEST_F(TutorialTest, EachCellLessonSpeaksOverItsCellAndIsMarkedDone) {
    enum Cause { ClosedCell, WebbedCell, BonusItem };
    struct Case {
        const char* name;
        std::uint8_t Profile::*flag;
        Cause cause;
        std::uint32_t bonusKind;
        TutorialLesson lesson;
        const char* key;
        double wait;
    };
    const Case cases[] = {
        {"closed cell", &Profile::tutorialClosedCellPending, ClosedCell, 0, TutorialClosedCell,
         "CHARACTER_TUTORIAL_CLOSED_CELL_0", 7.0},
        {"web", &Profile::tutorialWebItemPending, WebbedCell, 0, TutorialWebItem, "CHARACTER_TUTORIAL_WEB_ITEM_0", 7.0},
        {"first bonus", &Profile::tutorialFirstBonusPending, BonusItem, 0, TutorialBonus0,
         "CHARACTER_TUTORIAL_BONUS0_0", 3.0},
        {"second bonus", &Profile::tutorialSecondBonusPending, BonusItem, 1, TutorialBonus1,
         "CHARACTER_TUTORIAL_BONUS1_0", 3.0},
        {"third bonus", &Profile::tutorialThirdBonusPending, BonusItem, 2, TutorialBonus2,
         "CHARACTER_TUTORIAL_BONUS2_0", 3.0},
    };
    constexpr std::size_t Target = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyLessons({c.flag});
        std::vector<DataWriters::BoardCellRecord> cells = HexCells(6, 6);
        cells[Target].closed = c.cause == ClosedCell;
        cells[Target].blocked = c.cause == WebbedCell;
        MakeLevel(6, 6, cells);
        const Cell* target = Board()->GetCells()[Target].get();
        if (c.cause == BonusItem) {
            // A bonus comes in play, after the figure's greeting.
            StrideThrough(6.0);
            ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialLessonCount);
            ASSERT_NE(Board()->GetItem(target), nullptr);
            Board()->GetItem(target)->SetBonus(logic->GetBonusManager()->CreateBonus(c.bonusKind));
        }
        const double start = time;
        Frame();
        ASSERT_EQ(Lessons()->GetActiveLesson(), c.lesson);
        EXPECT_EQ(figure->praiseEnabled, 0);
        ASSERT_TRUE(RunUntil([&] { return Says(c.key); }, c.wait + 1.0));
        EXPECT_NEAR(time - start, c.wait, 0.1);
        const Model* marker = Lessons()->GetMarker();
        EXPECT_TRUE(marker->HasFlags(ModelFlag::Visible));
        ExpectMarkerOver(target);
        ASSERT_TRUE(StrideUntil([&] { return Lessons()->GetActiveLesson() == TutorialLessonCount; }, 20.0));
        EXPECT_EQ(profile->*c.flag, 0);
        EXPECT_EQ(Saved().get()->*c.flag, 0) << "saved when the lesson ended";
        logic.reset();
    }
}

// A cell that stops qualifying while its lesson speaks (here the bonus is
// gone) ends the lesson without waiting for the speech: the marker fades
// out over a second and the flag is cleared.
TEST_F(TutorialTest, ACellLessonWhoseCellStopsQualifyingEndsAtOnce) {
    OnlyLessons({&Profile::tutorialFirstBonusPending});
    MakeLevel(6, 6, HexCells(6, 6));
    Run(6.0);  // past the figure's greeting
    const Cell* target = Board()->GetCells()[9].get();
    Quillmoor::Item* item = Board()->GetItem(target);
    ASSERT_NE(item, nullptr);
    item->SetBonus(logic->GetBonusManager()->CreateBonus(0));
    Frame();
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialBonus0);
    ASSERT_TRUE(RunUntil([&] { return Says("CHARACTER_TUTORIAL_BONUS0_0"); }, 4.0));
    Run(1.5);
    ASSERT_TRUE(Says("CHARACTER_TUTORIAL_BONUS0_0")) << "the speech lasts 12 s";
    const Model* marker = Lessons()->GetMarker();
    ASSERT_FLOAT_EQ(marker->GetColor().w, 1.0f);
    item->SetBonus(nullptr);
    Run(0.5);
    EXPECT_NEAR(marker->GetColor().w, 0.5f, 0.05f) << "fading out";
    ASSERT_TRUE(RunUntil([&] { return Lessons()->GetActiveLesson() == TutorialLessonCount; }, 1.0));
    EXPECT_TRUE(Says("CHARACTER_TUTORIAL_BONUS0_0")) << "ended before the speech";
    EXPECT_EQ(profile->tutorialFirstBonusPending, 0);
}

TEST_F(TutorialTest, ALevelThatEndsDropsTheLessonAndKeepsItsFlag) {
    level.energyFactor = 1.0f / 13.68f + 0.001f;  // 18 layers: 1 swap
    MakeLevel(6, 6, HexCells(6, 6));
    Run(1.0);
    ASSERT_EQ(Lessons()->GetActiveLesson(), TutorialMakeSwap);
    ASSERT_TRUE(PlayListedSwap());
    Frame();
    EXPECT_EQ(Board()->GetEnergy(), 0u);
    EXPECT_EQ(Lessons()->GetActiveLesson(), TutorialLessonCount);
    EXPECT_EQ(profile->tutorialSwapPending, 1);
    EXPECT_EQ(Saved()->tutorialSwapPending, 1);
    Run(2.0);
    EXPECT_EQ(Lessons()->GetActiveLesson(), TutorialLessonCount) << "no lesson once the energy is spent";
}

}  // namespace
