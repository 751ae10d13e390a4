// Picking and the player's input on a board laid out as the data builder lays
// out its boards, drawn through the GL device of the test display (through
// the recording backend where no picture is read back) with a fixed camera
// (looking straight down, and tilted) whose world is given a quarter turn,
// and a GUI window drawn in every frame as the HUD is. The
// pointer is warped through the window layer onto the projections of points
// of the cells, and mouse buttons are pushed as window-system events.

#include "tests/game/board/BoardFixture.h"

#include "engine/Controls.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/LightManager.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/RenderSystem.h"
#include "platform/Input.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/DisplayLock.h"
#include "tools/databuild/Levels.h"

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace BoardFixtures;
using Brassmoth::Vector2;
using Brassmoth::Vector3;
using Quillmoor::Board;
using Quillmoor::Cell;
using Quillmoor::Item;

using Sounds = std::vector<std::uint32_t>;

constexpr float QuarterTurn = 1.5707964f;

// The 5 x 9 board: rows of three cells (x = 0, 2, 4) on even y and of two
// (x = 1, 3) on odd y, 23 cells with one layer each; (2,4) holds a web.
// Board order: (0,0) (2,0) (4,0) (1,1) (3,1) (0,2) (2,2) (4,2) (1,3) (3,3)
// (0,4) (2,4) (4,4) (1,5) (3,5) (0,6) (2,6) (4,6) (1,7) (3,7) (0,8) (2,8) (4,8).
// No three of one type stand together. Swapping (0,4) and (1,5) completes the
// column (0,0) (0,2) (0,4) of type 0; swapping (0,4) and (0,6) makes nothing.
const std::vector<int> Types{0, 1, 2, 3, 4, 0, 2, 3, 1, 4, 1, 3, 2, 0, 3, 2, 4, 1, 3, 0, 1, 2, 4};

struct View {
    const char* name;
    float tilt;  // about the camera's x axis
};
const View Views[] = {{"flat", 0.0f}, {"tilted", 0.7f}};

template <class EngineBase>
class BoardInputOn : public BoardFixtureOn<EngineBase> {
protected:
    using Base = BoardFixtureOn<EngineBase>;
    using Base::board;
    using Base::bonusManager;
    using Base::clock;
    using Base::DealTypes;
    using Base::engine;
    using Base::itemManager;
    using Base::MakeBoard;
    using Base::Settle;

    void SetUp() override {
        Platform::ResetInput();
        Platform::ResetKeyState();
    }
    void TearDown() override {
        Platform::ResetInput();
        Platform::ResetKeyState();
    }

    void MakeInputBoard(float energyFactor = 1.0f, bool relax = false, const std::vector<int>& types = Types) {
        std::vector<DataWriters::BoardCellRecord> cells = HexCells(5, 9);
        // Placed as the data builder places a level's cells: its layout,
        // centred on the origin.
        for (DataWriters::BoardCellRecord& cell : cells) {
            DataBuild::CellPosition(static_cast<int>(cell.x), static_cast<int>(cell.y), cell.position[0],
                                    cell.position[1]);
            float right = 0.0f, top = 0.0f;
            DataBuild::CellPosition(4, 8, right, top);
            cell.position[0] -= 0.5f * right;
            cell.position[1] -= 0.5f * top;
        }
        cells[11].blocked = true;
        MakeBoard(5, 9, cells, 5, energyFactor, relax);
        DealTypes(types);
        board->FindPossibleSwaps();
        ASSERT_TRUE(Settle());
        for (const auto& cell : board->GetCells())
            ASSERT_FALSE(board->IsInMatch(cell.get())) << cell->GetX() << "," << cell->GetY();
        // Full ambient light and no lamp: the cells show their own colours.
        engine->GetLightManager()->SetAmbientColor(Brassmoth::Vector4(1, 1, 1, 1));
        if (!hud) {
            Brassmoth::GUIManager* gui = engine->GetGUIManager();
            // A green panel in the screen's top-left corner, off the board.
            const Brassmoth::ShaderDescriptor plain = Brassmoth::MakeSingleTextureShader("empty.tga", "32bit", true);
            hud = gui->CreateWindow(Brassmoth::GUIWindowFlag::Shown | Brassmoth::GUIWindowFlag::Colored,
                                    Vector2(0, 540), Vector2(60, 60), &plain, nullptr, Vector2(1, 1));
            hud->SetColor(Brassmoth::Vector4(0, 1, 0, 1));
            hud->UpdateVisibility();
        }
    }

    // The default camera looks at the origin from 260 units away, tilted
    // about its x axis, and the world it shows is turned a quarter turn about z.
    void SetView(const View& view) {
        Brassmoth::Camera* camera = engine->GetCameraManager()->GetDefaultCamera();
        camera->orientation = Brassmoth::Quaternion::FromAxisAngle(Vector3(1, 0, 0), view.tilt);
        Brassmoth::Matrix4 rotation;
        camera->orientation.ToMatrix(rotation);
        const Vector3 forward = rotation.MultiplyPoint(Vector3(0, 0, -1));
        camera->SetPosition(forward * -260.0f);
        camera->SetWorldTransform(Brassmoth::MatrixRotationZ(QuarterTurn));
        InputFrame();
    }

    // One frame of the game with the board: window messages, the engine's
    // begin-frame step, the board, the item and bonus managers, the engine's
    // end-frame step (the scene and the GUI window are drawn).
    void InputFrame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        clock->Advance(1.0 / 30.0);
        engine->BeginFrame();
        // The GUI's camera is current, as after a frame whose HUD drew last.
        engine->GetCameraManager()->ApplyCamera(hud->GetModel()->GetCamera(), 0);
        board->Update();
        itemManager->Update();
        bonusManager->Update();
        engine->EndFrame(0);
    }

    // A point of the cell's pick box (in its own units) projected through
    // the default camera, in viewport pixels from the bottom-left.
    Vector2 Projected(const Cell* cell, const Vector3& local) const {
        const Brassmoth::Model* box = cell->GetPickBox();
        const Vector3 world = box->GetWorldMatrix().MultiplyPoint(local);
        Brassmoth::CameraManager* cameras = engine->GetCameraManager();
        return cameras->Project(cameras->GetDefaultCamera(), world);
    }

    // The pointer onto a projected point: client pixels count from the top.
    void PointAt(const Vector2& pixel) {
        const float height = static_cast<float>(engine->GetRenderSystem()->GetRenderTargetHeight());
        engine->GetControls()->SetCursorPosition(
            Vector2(std::floor(pixel.x), height - 1.0f - std::floor(pixel.y)));
    }

    // The cell's centre (the middle of its pick box, the point the board
    // projects for its texts), and the six points 0.9 x its apothem from the
    // centre of its top face towards its sides, on the face the player sees
    // (the box is wider than the hexagon at its corners, so points of the
    // box's middle height near its rim can lie behind a neighbour's box in a
    // tilted view); in the pick box's units.
    static std::vector<Vector3> SamplePoints(const Cell* cell) {
        const Brassmoth::BoundingBox& box = cell->GetPickBox()->GetBox();
        const Vector3 centre = (box.GetMin() + box.GetMax()) / 2.0f;
        const Vector3 top(centre.x, centre.y, box.GetMax().z);
        // The hexagon's corners lie on the x axis: its apothem is the box's
        // half depth.
        const float apothem = 0.5f * (box.GetMax().y - box.GetMin().y);
        std::vector<Vector3> points{centre};
        for (int side = 0; side < 6; ++side) {
            const float angle = 0.5235988f + 1.0471976f * static_cast<float>(side);
            points.push_back(top + Vector3(std::cos(angle), std::sin(angle), 0.0f) * (0.9f * apothem));
        }
        return points;
    }

    void Button(bool down) { Platform::PushMouseButton(engine->GetWindow()->GetHandle(), 0, down); }

    // The captured frame's (r, g, b) at a viewport pixel from the bottom-left.
    std::array<int, 3> PixelAt(const Vector2& pixel) {
        engine->GetRenderSystem()->CaptureScreen(picture);
        const std::size_t x = static_cast<std::size_t>(pixel.x), y = static_cast<std::size_t>(pixel.y);
        const std::uint8_t* p = picture.GetData() + (y * picture.GetWidth() + x) * picture.GetBytesPerPixel();
        return {p[2], p[1], p[0]};
    }

    TestSupport::DisplayLock lock;  // the pointer is warped
    Brassmoth::GUIWindow* hud = nullptr;
    Brassmoth::Image picture;
};

// The tests that read pixels back: the GL device of the test display.
class BoardInputTest : public BoardInputOn<TestSupport::EngineFixture> {};
// The tests that read no picture: the recording backend, with the same
// window, input and scene.
class BoardInputFlowTest : public BoardInputOn<TestSupport::KeeperFixture> {};

TEST_F(BoardInputTest, PointerOnACellsCentreOrNearItsSidesHoversThatCellButNeverAWebOrALockedItem) {
    MakeInputBoard();
    Cell* web = At(2, 4);
    Cell* locked = At(3, 5);
    board->GetItem(locked)->SetLocked(true);
    for (const View& view : Views) {
        SCOPED_TRACE(view.name);
        SetView(view);
        const std::array<int, 3> panel = PixelAt(Vector2(5, 475));
        EXPECT_EQ(panel, (std::array<int, 3>{0, 255, 0})) << "the GUI window is drawn";
        for (const auto& owned : board->GetCells()) {
            Cell* cell = owned.get();
            const bool hoverable = cell != web && cell != locked;
            const std::vector<Vector3> points = SamplePoints(cell);
            for (std::size_t k = 0; k < points.size(); ++k) {
                PointAt(Projected(cell, points[k]));
                InputFrame();
                const std::string where =
                    std::to_string(cell->GetX()) + "," + std::to_string(cell->GetY()) + " point " + std::to_string(k);
                EXPECT_EQ(board->GetHoveredCell(), hoverable ? cell : nullptr) << where;
                EXPECT_EQ(cell->IsHovered(), hoverable) << where << ": the highlight step's hovered cell";
            }
        }
        EXPECT_EQ(board->GetSelectedCell(), nullptr);
    }
}

// The drawn board agrees with the projections: a cell hovered for a while
// loses the blue of its colour where the pointer's points fall, and gets it
// back once the pointer moves on.
TEST_F(BoardInputTest, HoveredCellIsDrawnTintedUnderThePointer) {
    MakeInputBoard();
    for (const View& view : Views) {
        SCOPED_TRACE(view.name);
        SetView(view);
        Cell* cell = At(2, 2);
        const std::vector<Vector3> points = SamplePoints(cell);
        PointAt(Projected(At(2, 6), SamplePoints(At(2, 6))[0]));
        for (int frame = 0; frame < 15; ++frame)
            InputFrame();
        std::vector<std::array<int, 3>> plain;  // the colours unhovered
        for (const Vector3& point : points)
            plain.push_back(PixelAt(Projected(cell, point)));
        PointAt(Projected(cell, points[0]));
        for (int frame = 0; frame < 15; ++frame)
            InputFrame();
        ASSERT_EQ(board->GetHoveredCell(), cell);
        // The centre is under the cell's item; the points near the sides
        // show the cell's top.
        for (std::size_t k = 1; k < points.size(); ++k) {
            const std::array<int, 3> tinted = PixelAt(Projected(cell, points[k]));
            EXPECT_GT(plain[k][2], 40) << k;
            EXPECT_LT(tinted[2], plain[k][2] - 40) << k;
            EXPECT_NEAR(tinted[0], plain[k][0], 8) << k;
            EXPECT_NEAR(tinted[1], plain[k][1], 8) << k;
        }
        PointAt(Projected(At(2, 6), SamplePoints(At(2, 6))[0]));
        for (int frame = 0; frame < 15; ++frame)
            InputFrame();
        for (std::size_t k = 1; k < points.size(); ++k)
            EXPECT_NEAR(PixelAt(Projected(cell, points[k]))[2], plain[k][2], 8) << k;
    }
}

// Presses and drags pushed through the window layer, with the pointer on the
// cells' projected centres in the tilted view.
TEST_F(BoardInputFlowTest, PressesSelectAndClearAndADragOntoANeighbourTriesTheSwap) {
    struct Case {
        const char* what;
        bool relax;
        float energyFactor;  // 23 layers: 0.12 gives 2 energy, 0 none
        std::uint32_t toX, toY;  // dragged from (0,4) onto this neighbour
        bool kept;
        std::uint32_t energyAfter;
        std::uint32_t sound;
    };
    const Case cases[] = {
        {"good swap", false, 0.12f, 1, 5, true, 1, Board::SoundSwap},
        {"bad swap", false, 0.12f, 0, 6, false, 2, Board::SoundBadSwap},
        {"good swap in relax", true, 0.12f, 1, 5, true, 2, Board::SoundSwap},
        {"good swap at energy 0", false, 0.0f, 1, 5, true, 0, Board::SoundSwap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeInputBoard(c.energyFactor, c.relax);
        SetView(Views[1]);
        const std::uint32_t energyBefore = board->GetEnergy();
        ASSERT_EQ(energyBefore, c.energyFactor > 0.0f ? 2u : 0u);
        Cell* from = At(0, 4);
        Cell* to = At(c.toX, c.toY);
        Item* fromItem = board->GetItem(from);
        Item* toItem = board->GetItem(to);
        const auto centre = [&](Cell* cell) { return Projected(cell, SamplePoints(cell)[0]); };

        // A press selects; a press on the selection clears it.
        PointAt(centre(from));
        InputFrame();
        sounds.clear();
        Button(true);
        InputFrame();
        EXPECT_EQ(board->GetSelectedCell(), from);
        Button(false);
        InputFrame();
        EXPECT_EQ(board->GetSelectedCell(), from) << "a release keeps the selection";
        Button(true);
        InputFrame();
        EXPECT_EQ(board->GetSelectedCell(), nullptr);
        Button(false);
        InputFrame();
        EXPECT_EQ(sounds, (Sounds{Board::SoundSelect, Board::SoundDeselect}));

        // A press, and the held button dragged onto the neighbour.
        sounds.clear();
        Button(true);
        InputFrame();
        ASSERT_EQ(board->GetSelectedCell(), from);
        PointAt(centre(to));
        InputFrame();
        EXPECT_EQ(board->GetSelectedCell(), nullptr) << "the swap clears the selection";
        EXPECT_EQ(sounds, (Sounds{Board::SoundSelect, c.sound}));
        EXPECT_EQ(board->GetEnergy(), c.energyAfter);
        EXPECT_EQ(board->GetPendingRemovals().empty(), !c.kept);
        EXPECT_EQ(board->GetItem(from), c.kept ? toItem : fromItem);
        EXPECT_EQ(board->GetItem(to), c.kept ? fromItem : toItem);
        if (c.kept) {
            EXPECT_EQ(fromItem->GetPhase(), Item::Moving);
            EXPECT_EQ(toItem->GetPhase(), Item::Moving);
        } else {
            EXPECT_EQ(fromItem->GetPhase(), Item::Wiggling);
            EXPECT_EQ(toItem->GetPhase(), Item::Wiggling);
        }
        Button(false);
        InputFrame();
    }
}

// A press on a cell that is neither the selection nor its swap partner
// selects that cell instead; the held button over a cell of the same type
// next to the selection does nothing.
TEST_F(BoardInputFlowTest, APressElsewhereMovesTheSelectionAndADragOntoTheSameTypeDoesNothing) {
    MakeInputBoard();
    SetView(Views[0]);
    const auto centre = [&](Cell* cell) { return Projected(cell, SamplePoints(cell)[0]); };
    // (0,0) and (0,2) hold type 0, side by side; (4,8) is far from both.
    PointAt(centre(At(0, 0)));
    InputFrame();
    sounds.clear();
    Button(true);
    InputFrame();
    ASSERT_EQ(board->GetSelectedCell(), At(0, 0));
    PointAt(centre(At(0, 2)));
    InputFrame();
    EXPECT_EQ(board->GetSelectedCell(), At(0, 0)) << "same type: no swap, and no press this frame";
    Button(false);
    InputFrame();
    PointAt(centre(At(4, 8)));
    InputFrame();
    Button(true);
    InputFrame();
    EXPECT_EQ(board->GetSelectedCell(), At(4, 8));
    Button(false);
    InputFrame();
    EXPECT_EQ(sounds, (Sounds{Board::SoundSelect, Board::SoundSelect}));
    EXPECT_TRUE(board->GetPendingRemovals().empty());
}

// A bad swap played with an item still taking off from a kept swap: the item
// wiggles in place of its move, and once the board is still it rests on the
// cell that holds it, as every other item does. The second swap comes at
// once, or a few frames later while the take-off still runs. With (3,5) of
// type 2 in place of 3, swapping (1,5) and (1,7) after the first swap makes
// nothing.
TEST_F(BoardInputFlowTest, AnItemWiggledDuringItsTakeOffComesToRestOnItsNewCell) {
    std::vector<int> types = Types;
    types[14] = 2;
    for (int delay : {0, 3, 5}) {
        SCOPED_TRACE("frames between the swaps: " + std::to_string(delay));
        MakeInputBoard(1.0f, false, types);
        SetView(Views[0]);
        const auto centre = [&](Cell* cell) { return Projected(cell, SamplePoints(cell)[0]); };
        const auto drag = [&](Cell* from, Cell* to) {
            PointAt(centre(from));
            InputFrame();
            Button(true);
            InputFrame();
            PointAt(centre(to));
            InputFrame();
            Button(false);
            InputFrame();
        };
        Item* moved = board->GetItem(At(0, 4));
        drag(At(0, 4), At(1, 5));
        ASSERT_EQ(board->GetItem(At(1, 5)), moved) << "the column of type 0 is made";
        for (int frame = 0; frame < delay; ++frame)
            InputFrame();
        ASSERT_EQ(moved->GetPhase(), Item::Moving) << "still taking off";
        sounds.clear();
        drag(At(1, 5), At(1, 7));
        EXPECT_EQ(sounds, (Sounds{Board::SoundSelect, Board::SoundBadSwap}));
        ASSERT_EQ(board->GetItem(At(1, 5)), moved);
        EXPECT_EQ(moved->GetPhase(), Item::Wiggling);

        bool still = false;
        for (int frame = 0; frame < 900 && !still; ++frame) {
            InputFrame();
            still = board->GetPendingRemovals().empty();
            for (Item* item : board->GetItems())
                still = still && (!item || (item->IsReady() && item->GetPhase() == Item::Standing));
        }
        ASSERT_TRUE(still);
        for (const auto& cell : board->GetCells()) {
            Item* item = board->GetItem(cell.get());
            ASSERT_NE(item, nullptr);
            const Vector3 place = cell->GetPosition();
            EXPECT_NEAR(item->GetPosition().x, place.x, 0.01f) << cell->GetX() << "," << cell->GetY();
            EXPECT_NEAR(item->GetPosition().y, place.y, 0.01f) << cell->GetX() << "," << cell->GetY();
            EXPECT_NEAR(item->GetPosition().z, item->GetRestingPoint().z, 0.01f);
        }
        EXPECT_FALSE(moved->IsMoving()) << "the move has ended";
    }
}

}  // namespace
