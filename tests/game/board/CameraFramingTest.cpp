// A check of the built game's camera files: for every level, with the view
// at 0, 0.5 and 1 and the board turned every 15 degrees over a full turn
// (the player turns it freely; the camera lesson makes a full turn), after
// the intro, every cell's box projected through the level camera onto the
// picture lies inside the picture and shares nothing with what covers the
// scene in a level: the HUD's models, the guide figure (its body, and its
// speech bubble from its left end to the screen's right edge, as wide as
// any speech may grow it), the plank the messages are typed on at its
// largest zoom, the title's mount, the flower and the leaf disc of the
// corner logo. At 800 x 600, 1024 x 768 and the 5:4 1280 x 1024 of a first
// start. Projection only, nothing is
// drawn. A failure names the level and the pose; the camera files come from
// the data builder. At 800 x 600 it prints the smallest cell's on-screen
// width per level in the flat and the tilted view.

#include "engine/render/Camera.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/CameraControl.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/GameLogicData.h"
#include "game/board/ItemManager.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "gametools/GameCamera.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"
#include "tools/databuild/Framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Brassmoth;
using namespace Quillmoor;

namespace {

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;

// The 5:4 size fills the test display, as it fills the screen at a first
// start: a window of it would not fit beside the desktop's frame.
struct ScreenSize {
    std::uint32_t width, height;
    bool fullscreen;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

struct Rectangle {
    std::string name;
    float left, bottom, right, top;  // pixels from the bottom-left corner
};

// The model's rectangle over all its frames (an animated model's box is its
// current frame's): where it shows once its opening has played, wherever its
// loop takes it.
Rectangle Extent(const std::string& name, const Model* model, float sx, float sy) {
    const BoundingBox box = model->GetBoxOverFrames();
    return {name, box.GetMin().x * sx, box.GetMin().y * sy, box.GetMax().x * sx, box.GetMax().y * sy};
}

class CameraFramingTest : public TestSupport::KeeperFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    CameraFramingTest() : Width(static_cast<float>(GetParam().width)), Height(static_cast<float>(GetParam().height)) {
        settings.rootDirectory = GameRoot;
        settings.videoMode = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "x32";
        settings.fullscreen = GetParam().fullscreen;
        settings.fullscreenOverridesConfig = true;
        Build();
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
        Config* config = engine->GetConfig();
        config->RegisterVariable("g_camera_type", ConfigVariableType::Integer, false, true, &cameraType, "1", false);
        config->RegisterVariable("g_camera_value", ConfigVariableType::Float, false, true, &cameraValue, "1", false);
        gameData = std::make_unique<GameData>(engine.get(), "en");
        gameData->Load();
        gameData->WaitLoaded();
        levels = std::make_unique<LevelManager>(engine.get());
        sounds = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 1.0f, 1.0f);
    }
    ~CameraFramingTest() override {
        sounds.reset();
        levels.reset();
        gameData.reset();
        engine->GetConfig()->UnregisterVariable("g_camera_type");
        engine->GetConfig()->UnregisterVariable("g_camera_value");
    }

    // The HUD's models where the HUD shows them, over all their frames, in
    // pixels of the picture.
    std::vector<Rectangle> HudRectangles() const {
        const GameLogicModels& hud = gameData->GetMenuModels().gameLogic;
        const std::pair<const char*, const Model*> models[] = {
            {"background", hud.background},
            {"menu_button", hud.menuButton},
            {"level_name", hud.levelName},
            {"score", hud.score},
            {"mode_button", hud.modeButton},
            {"minimize_button", hud.minimizeButton},
            {"maximize_window_button", hud.maximizeWindowButton},
            {"close_button", hud.closeButton},
            {"mana_background", hud.manaBackground},
            {"energy_background", hud.energyBackground},
        };
        std::vector<Rectangle> rectangles;
        const float sx = Width / 800.0f;
        const float sy = Height / 600.0f;
        for (const auto& [name, model] : models)
            rectangles.push_back(Extent(name, model, sx, sy));
        return rectangles;
    }

    // The figure and its bubbles at the level placement, over all their
    // frames, in pixels of the picture; the figure's appearing frames reach
    // below the screen, which shows only its part above the bottom edge.
    std::vector<Rectangle> FigureRectangles() const {
        const float sx = Width / 800.0f;
        const float sy = Height / 600.0f;
        const float x = Character::LevelPlacementX;
        const float y = Character::LevelPlacementY;
        const Rectangle body = Extent("figure", gameData->GetCharacterModel(), sx, sy);
        std::vector<Rectangle> rectangles{{"figure", body.left + x * sx, std::max(0.0f, body.bottom + y * sy),
                                           body.right + x * sx, body.top + y * sy}};
        for (std::size_t b = 0; b < gameData->GetCharacterTextModels().size(); ++b) {
            const Rectangle bubble = Extent("", gameData->GetCharacterTextModels()[b], sx, sy);
            rectangles.push_back({"bubble " + std::to_string(b + 1), bubble.left + x * sx, bubble.bottom + y * sy,
                                  Width, bubble.top + y * sy});
        }
        return rectangles;
    }

    // The plank at its largest zoom (the zoom board's model holds every
    // frame of its swell), the title's mount (its box holds its slide in from
    // above the screen, cut at the screen's top), the flower and the corner
    // logo's leaf disc, as the background shows them in a level, in pixels
    // of the picture.
    std::vector<Rectangle> BackgroundRectangles() const {
        const std::pair<const char*, const char*> models[] = {
            {"plank", "text"}, {"title mount", "mount_title"}, {"flower", "logo_harrowlight"}};
        std::vector<Rectangle> rectangles;
        const float sx = Width / 800.0f;
        const float sy = Height / 600.0f;
        for (const auto& [name, file] : models) {
            Model* model = engine->GetModelManager()->CreateModelFromFile(
                std::string("ui\\menus\\models\\background\\") + file + ".mlf", nullptr, 0);
            EXPECT_NE(model, nullptr) << file;
            if (model == nullptr)
                continue;
            Rectangle extent = Extent(name, model, sx, sy);
            engine->GetModelManager()->DestroyModel(model);
            extent.top = std::min(extent.top, Height);
            rectangles.push_back(extent);
        }
        using Quillmoor::GUIBackgroundWindow;
        rectangles.push_back({"leaf disc", GUIBackgroundWindow::CornerLogoX * sx, GUIBackgroundWindow::CornerLogoY * sy,
                              (GUIBackgroundWindow::CornerLogoX + GUIBackgroundWindow::CornerLogoSide) * sx,
                              (GUIBackgroundWindow::CornerLogoY + GUIBackgroundWindow::CornerLogoSide) * sy});
        return rectangles;
    }

    const float Width;
    const float Height;
    Platform::ScopedManualClock clock;
    std::int32_t cameraType = 2;
    float cameraValue = 1.0f;
    std::unique_ptr<GameData> gameData;
    std::unique_ptr<LevelManager> levels;
    std::unique_ptr<GameFramework::GameSoundPlayer> sounds;
};

// The cell's box, turned with the world, projected: the convex outline of
// its eight corners on the picture.
std::vector<DataBuild::ScreenPoint> CellOutline(CameraManager* cameras, Camera* camera, const Matrix4& turn,
                                                const BoundingBox& box) {
    const Vector3& a = box.GetWorldMin();
    const Vector3& b = box.GetWorldMax();
    std::vector<DataBuild::ScreenPoint> corners;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 point((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
        const Vector2 pixel = cameras->Project(camera, turn.MultiplyPoint(point));
        corners.push_back({pixel.x, pixel.y});
    }
    return DataBuild::ConvexHull(corners);
}

// The on-screen width of the cell's top face: the widest horizontal extent
// of its hexagon (the circumradius is the box's half-extent along x).
float CellWidth(CameraManager* cameras, Camera* camera, const Matrix4& turn, const BoundingBox& box) {
    const Vector3 centre = (box.GetWorldMin() + box.GetWorldMax()) / 2.0f;
    const float radius = box.GetHalfExtent().x;
    float left = 1e9f, right = -1e9f;
    for (int corner = 0; corner < 6; ++corner) {
        const float angle = 1.0471976f * static_cast<float>(corner);
        const Vector3 point(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                            box.GetWorldMax().z);
        const Vector2 pixel = cameras->Project(camera, turn.MultiplyPoint(point));
        left = std::min(left, pixel.x);
        right = std::max(right, pixel.x);
    }
    return right - left;
}

TEST_P(CameraFramingTest, EveryCellOfEveryLevelStaysInThePictureAndClearOfWhatCoversTheScene) {
    std::vector<Rectangle> covers = HudRectangles();
    for (const std::vector<Rectangle>& more : {FigureRectangles(), BackgroundRectangles()})
        covers.insert(covers.end(), more.begin(), more.end());
    ASSERT_EQ(covers.size(), 10u + 1u + gameData->GetCharacterTextModels().size() + 4u);
    CameraManager* cameras = engine->GetCameraManager();
    engine->BeginFrame();
    engine->EndFrame(0);
    ASSERT_EQ(cameras->GetViewportWidth(), GetParam().width);
    ASSERT_EQ(cameras->GetViewportHeight(), GetParam().height);

    std::uint32_t levelsChecked = 0;
    std::vector<std::string> failures;
    std::ostringstream widths;
    for (std::uint32_t s = 0; s < levels->GetStageCount(); ++s) {
        for (std::uint32_t l = 0; l < levels->GetLevelCount(s); ++l) {
            LevelEntry* level = levels->GetGameLevel(s, l);
            ASSERT_NE(level, nullptr);
            auto* stage = static_cast<StageEntry*>(levels->GetStage(s));
            GameLogicData data(engine.get(), "en", stage, level);
            data.Load();
            data.WaitLoaded();
            GameFramework::ScoreKeeper score(0);
            Character figure(engine.get(), nullptr, nullptr, sounds.get(), nullptr, nullptr);
            GUIGameLogicTextManager texts(engine.get(), nullptr);
            BonusManager bonuses(engine.get(), gameData.get());
            ItemManager items(engine.get(), level, gameData.get(), &bonuses);
            Board board(engine.get(), sounds.get(), gameData.get(), &data, &figure, &score, &bonuses, &items, &texts,
                        false, level->energyFactor);
            const std::string levelName =
                std::to_string(s + 1) + "-" + std::to_string(l + 1) + " (" + level->cameraName + ")";
            std::map<std::string, float> narrowest;
            for (const char* value : {"0", "0.5", "1"}) {
                engine->GetConfig()->SetValue("g_camera_type", "2");
                engine->GetConfig()->SetValue("g_camera_value", value);
                CameraControl control(engine.get(), *level, board.GetBoundingBox());
                narrowest[value] = 1e9f;
                for (int degrees = 0; degrees < 360; degrees += 15) {
                    // The whole yaw through the one angle the control lets
                    // others write.
                    control.tutorialAngle = degrees * 0.017453292f - control.GetStartAngle();
                    control.Update();
                    Camera* camera = control.GetGameCamera()->GetCamera();
                    camera->Update();
                    const Matrix4& turn = control.GetWorldTransform();
                    std::ostringstream where;
                    where << "level " << levelName << ", value " << value << ", yaw " << degrees << " degrees";
                    for (const auto& cell : board.GetCells()) {
                        const BoundingBox& box = cell->GetBoundingBox();
                        narrowest[value] = std::min(narrowest[value], CellWidth(cameras, camera, turn, box));
                        const std::vector<DataBuild::ScreenPoint> outline = CellOutline(cameras, camera, turn, box);
                        std::ostringstream what;
                        what << where.str() << ": cell " << cell->GetX() << "," << cell->GetY();
                        std::string fault;
                        for (const DataBuild::ScreenPoint& p : outline)
                            if (!(p.x >= 0 && p.y >= 0 && p.x <= Width && p.y <= Height) && fault.empty())
                                fault = " has a corner outside the picture at (" + std::to_string(p.x) + ", " +
                                        std::to_string(p.y) + ")";
                        for (const Rectangle& r : covers)
                            if (fault.empty() && DataBuild::Overlaps(outline, {r.left, r.bottom, r.right, r.top}))
                                fault = " lies partly under the " + r.name;
                        if (!fault.empty()) {
                            failures.push_back(what.str() + fault);
                            break;
                        }
                    }
                }
            }
            char line[160];
            std::snprintf(line, sizeof line, "%-22s flat %5.1f  half %5.1f  tilted %5.1f\n", levelName.c_str(),
                          narrowest["0"], narrowest["0.5"], narrowest["1"]);
            widths << line;
            ++levelsChecked;
        }
    }
    EXPECT_GT(levelsChecked, 0u);
    EXPECT_TRUE(failures.empty()) << failures.size() << " poses fail, the first: " << failures.front();
    if (GetParam().width == 800)
        std::printf("The smallest cell's width in pixels at 800 x 600, over every 15-degree turn:\n%s",
                    widths.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, CameraFramingTest,
                         ::testing::Values(ScreenSize{800, 600, false}, ScreenSize{1024, 768, false},
                                           ScreenSize{1280, 1024, true}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
