// A check of the built game's camera files: for every level, with the view
// at 0, 0.5 and 1 and the board turned every 15 degrees over a full turn
// (the player turns it freely; the camera lesson makes a full turn), after
// the intro, every corner of every cell's box projected through the level
// camera onto a 1024 x 768 picture lies inside the picture and outside the
// rectangles of the HUD's models and of the guide figure where a level
// shows it: its body, and its speech bubble from its left end to the
// screen's right edge, as wide as any speech may grow it. Projection only, nothing is drawn. A
// failure names the level and the pose; the camera files come from the data
// builder.

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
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
#include "gametools/GameCamera.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Brassmoth;
using namespace Quillmoor;

namespace {

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;
constexpr float Width = 1024.0f;
constexpr float Height = 768.0f;

struct Rectangle {
    std::string name;
    float left, bottom, right, top;  // pixels from the bottom-left corner
};

class CameraFramingTest : public TestSupport::KeeperFixture {
protected:
    CameraFramingTest() {
        settings.rootDirectory = GameRoot;
        settings.videoMode = "1024x768x32";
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

    // The HUD's models where the HUD shows them, in pixels of the picture.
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
        for (const auto& [name, model] : models) {
            const Vector3& min = model->GetBox().GetMin();
            const Vector3& max = model->GetBox().GetMax();
            rectangles.push_back({name, min.x * sx, min.y * sy, max.x * sx, max.y * sy});
        }
        return rectangles;
    }

    // The figure and its bubbles at the level placement, in pixels of the
    // picture; the figure's appearing frames reach below the screen, which
    // shows only its part above the bottom edge.
    std::vector<Rectangle> FigureRectangles() const {
        const float sx = Width / 800.0f;
        const float sy = Height / 600.0f;
        const float x = Character::LevelPlacementX;
        const float y = Character::LevelPlacementY;
        const BoundingBox& body = gameData->GetCharacterModel()->GetBox();
        std::vector<Rectangle> rectangles{{"figure", (x + body.GetMin().x) * sx,
                                           std::max(0.0f, y + body.GetMin().y) * sy, (x + body.GetMax().x) * sx,
                                           (y + body.GetMax().y) * sy}};
        for (std::size_t b = 0; b < gameData->GetCharacterTextModels().size(); ++b) {
            const BoundingBox& bubble = gameData->GetCharacterTextModels()[b]->GetBox();
            rectangles.push_back({"bubble " + std::to_string(b + 1), (x + bubble.GetMin().x) * sx,
                                  (y + bubble.GetMin().y) * sy, Width, (y + bubble.GetMax().y) * sy});
        }
        return rectangles;
    }

    Platform::ScopedManualClock clock;
    std::int32_t cameraType = 2;
    float cameraValue = 1.0f;
    std::unique_ptr<GameData> gameData;
    std::unique_ptr<LevelManager> levels;
    std::unique_ptr<GameFramework::GameSoundPlayer> sounds;
};

TEST_F(CameraFramingTest, EveryCellOfEveryLevelStaysInThePictureAndClearOfTheHudAndTheFigure) {
    std::vector<Rectangle> hud = HudRectangles();
    const std::vector<Rectangle> figure = FigureRectangles();
    hud.insert(hud.end(), figure.begin(), figure.end());
    CameraManager* cameras = engine->GetCameraManager();
    engine->BeginFrame();
    engine->EndFrame(0);
    ASSERT_EQ(cameras->GetViewportWidth(), 1024u);
    ASSERT_EQ(cameras->GetViewportHeight(), 768u);

    std::uint32_t levelsChecked = 0;
    std::vector<std::string> failures;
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
            const std::string levelName = std::to_string(s + 1) + "-" + std::to_string(l + 1) + " (" +
                                          level->cameraName + ")";
            for (const char* value : {"0", "0.5", "1"}) {
                engine->GetConfig()->SetValue("g_camera_type", "2");
                engine->GetConfig()->SetValue("g_camera_value", value);
                CameraControl control(engine.get(), *level, board.GetBoundingBox());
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
                    bool failed = false;
                    for (const auto& cell : board.GetCells()) {
                        const BoundingBox& box = cell->GetBoundingBox();
                        const Vector3& a = box.GetWorldMin();
                        const Vector3& b = box.GetWorldMax();
                        for (int corner = 0; corner < 8 && !failed; ++corner) {
                            const Vector3 point((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y,
                                                (corner & 4) ? b.z : a.z);
                            const Vector2 pixel = cameras->Project(camera, turn.MultiplyPoint(point));
                            std::ostringstream what;
                            what << where.str() << ": cell " << cell->GetX() << "," << cell->GetY() << " corner at ("
                                 << pixel.x << ", " << pixel.y << ")";
                            if (!(pixel.x >= 0 && pixel.y >= 0 && pixel.x <= Width && pixel.y <= Height)) {
                                failures.push_back(what.str() + " is outside the picture");
                                failed = true;
                            }
                            for (const Rectangle& r : hud) {
                                if (!failed && pixel.x > r.left && pixel.x < r.right && pixel.y > r.bottom &&
                                    pixel.y < r.top) {
                                    failures.push_back(what.str() + " lies under the HUD's or the figure's " +
                                                       r.name);
                                    failed = true;
                                }
                            }
                        }
                        if (failed)
                            break;
                    }
                }
            }
            ++levelsChecked;
        }
    }
    EXPECT_GT(levelsChecked, 0u);
    EXPECT_TRUE(failures.empty()) << failures.size() << " poses fail, the first: " << failures.front();

}

}  // namespace
