// The level camera on a real engine and a manual clock: the camera file, the
// starting view from the console variables, the glide between the views, the
// wheel, the right-drag turn, the intro and outro swings, and the world turn
// given to the engine camera, checked as poses and matrices; one drawn frame
// shows the board's centre standing still on screen while the board turns.

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "game/LevelManager.h"
#include "game/board/CameraControl.h"
#include "gametools/GameCamera.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

using namespace Brassmoth;
using Quillmoor::CameraControl;

namespace {

// A whole number of milliseconds, the frame timer's resolution.
constexpr double Step = 0.04;
constexpr float CameraQuarterTurn = 1.5707964f;

// heightFlat 500, offsetFlat 10, heightTilted 300, offsetTilted 40, distance 400.
const char* const CameraFile =
    "// level camera\r\n500 10 // flat\r\n300 40 // tilted\r\n400\r\n";

class CameraControlTest : public TestSupport::EngineFixture {
protected:
    CameraControlTest() {
        Build();
        config = engine->GetConfig();
        // As the game registers them.
        config->RegisterVariable("g_camera_type", ConfigVariableType::Integer, false, true, &cameraType, "1", false);
        config->RegisterVariable("g_camera_value", ConfigVariableType::Float, false, true, &cameraValue, "1", false);
        level.boardName = "meadow";
        level.cameraName = "meadow_camera";
        dir.Write("data/boards/meadow_camera.ini", CameraFile);
        boardBox.SetBounds(Vector3(60, 20, -10), Vector3(140, 80, 10));  // centre (100, 50, 0)
    }
    ~CameraControlTest() override {
        control.reset();
        engine.reset();
    }

    CameraControl& Make(const std::string& type, const std::string& value = "1") {
        config->SetValue("g_camera_type", type);
        config->SetValue("g_camera_value", value);
        control = std::make_unique<CameraControl>(engine.get(), level, boardBox);
        // A wheel frame makes the controls read 0 in the frame after it.
        engine->GetControls()->Update();
        engine->GetControls()->ClearPressedKeys();
        return *control;
    }

    // One frame: time passes, the fed input arrives, the camera updates.
    void Frame(int wheel = 0, int motion = 0) {
        clock->Advance(Step);
        engine->GetTimerManager()->Update();
        if (wheel != 0)
            Platform::FeedMouseWheel(wheel);
        if (motion != 0)
            Platform::FeedMouseMotion(motion, 0);
        engine->GetControls()->Update();
        control->Update();
        engine->GetControls()->ClearPressedKeys();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    void HoldRightButton(bool down) { Platform::FeedMouseButton(1, down); }

    Platform::ScopedManualClock clock;
    Config* config = nullptr;
    std::int32_t cameraType = 1;
    float cameraValue = 1.0f;
    Quillmoor::LevelEntry level;
    BoundingBox boardBox;
    std::unique_ptr<CameraControl> control;
};

// What the camera shows: where it stands, the direction it looks, and where
// the world turn puts the board's centre and a point one unit along +x of it.
struct Pose {
    Vector3 position;
    Vector3 view;
    Vector3 centre;
    Vector3 alongX;
};

Pose PoseOf(const CameraControl& control) {
    Pose pose;
    pose.position = control.GetGameCamera()->GetCamera()->GetPosition();
    Matrix4 rotation;
    control.GetGameCamera()->GetCamera()->orientation.ToMatrix(rotation);
    pose.view = rotation.MultiplyPoint(Vector3(0, 0, -1));
    pose.centre = control.GetWorldTransform().MultiplyPoint(Vector3(100, 50, 0));
    pose.alongX = control.GetWorldTransform().MultiplyPoint(Vector3(101, 50, 0));
    return pose;
}

// The pose the camera must take for a blended value v, extra height, extra
// distance and a yaw, over the file above and the centre (100, 50, 0). The
// tilt about x is the dot product of the view with its horizontal part.
Pose Expected(float v, float extraHeight, float extraDistance, float yaw) {
    const float d = (400.0f + extraDistance) * v;
    const float h = (1.0f - v) * 500.0f + v * 300.0f + extraHeight;
    const float length = std::sqrt(d * d + h * h);
    const float tilt = d / length;  // dir . flat; 0 when d is 0
    const float offset = (1.0f - v) * 10.0f + v * 40.0f;
    Pose pose;
    pose.position = Vector3(100 + d, 50, h);
    // Identity looks down -z; about x by the tilt, then a quarter turn about z.
    pose.view = Vector3(-std::sin(tilt), 0, -std::cos(tilt));
    pose.centre = Vector3(offset, 0, 0);
    pose.alongX = Vector3(offset + std::cos(yaw), -std::sin(yaw), 0);
    return pose;
}

::testing::AssertionResult SamePose(const Pose& actual, const Pose& expected) {
    const auto near = [](const Vector3& a, const Vector3& b, float tolerance) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    };
    const auto text = [](const Vector3& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
    };
    if (near(actual.position, expected.position, 0.05f) && near(actual.view, expected.view, 0.001f) &&
        near(actual.centre, expected.centre, 0.01f) && near(actual.alongX, expected.alongX, 0.001f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "position " << text(actual.position) << " expected "
                                         << text(expected.position) << ", view " << text(actual.view)
                                         << " expected " << text(expected.view) << ", centre "
                                         << text(actual.centre) << " expected " << text(expected.centre)
                                         << ", +x " << text(actual.alongX) << " expected "
                                         << text(expected.alongX);
}

TEST_F(CameraControlTest, ReadsTheFiveViewParametersInTheFileOrder) {
    CameraControl& camera = Make("1");
    EXPECT_FLOAT_EQ(camera.GetHeightFlat(), 500.0f);
    EXPECT_FLOAT_EQ(camera.GetOffsetFlat(), 10.0f);
    EXPECT_FLOAT_EQ(camera.GetHeightTilted(), 300.0f);
    EXPECT_FLOAT_EQ(camera.GetOffsetTilted(), 40.0f);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 400.0f);
    EXPECT_EQ(CameraControl::GetCameraFileName("meadow_camera"), "data\\boards\\meadow_camera.ini");
    EXPECT_FLOAT_EQ(camera.GetGameCamera()->GetCamera()->nearPlane, 50.0f);
    EXPECT_FLOAT_EQ(camera.GetGameCamera()->GetCamera()->farPlane, 2000.0f);
}

// The numbers as the data builder writes them ("%.3f") and the other plain
// decimal forms.
TEST_F(CameraControlTest, EveryWrittenNumberFormReads) {
    dir.Write("data/boards/meadow_camera.ini",
              "// heightFlat offsetFlat heightTilted offsetTilted distance\r\n"
              "512.500 -10.250 +300 .5 4e2\r\n");
    CameraControl& camera = Make("1");
    EXPECT_FLOAT_EQ(camera.GetHeightFlat(), 512.5f);
    EXPECT_FLOAT_EQ(camera.GetOffsetFlat(), -10.25f);
    EXPECT_FLOAT_EQ(camera.GetHeightTilted(), 300.0f);
    EXPECT_FLOAT_EQ(camera.GetOffsetTilted(), 0.5f);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 400.0f);
}

// A word that is not wholly a number, or a missing one (a file cut short or
// filled with other bytes), would give the view a zero that nobody chose:
// the fatal error names the file.
TEST_F(CameraControlTest, AWordThatIsNoNumberOrAMissingWordIsAFatalErrorNamingTheFile) {
    const std::string cases[] = {
        "500 high 300 40 400",
        "500 10 300 40 4OO",
        "12abc 10 300 40 400",
        "500 10 3.0.0 40 400",
        "500 10 300 40",
        "// heightFlat offsetFl",
        "",
        "nan 10 300 40 400",
        "500 10 300 40 -inf",
        "500 10 0x12c 40 400",
        std::string("\x9c\x01\xb2 \xfe\x80\x7f 3\x05", 11),
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        dir.Write("data/boards/meadow_camera.ini", file);
        const std::string text = TestSupport::ErrorText<FatalError>([&] { Make("1"); });
        EXPECT_EQ(text, "Incorrect \"data\\boards\\meadow_camera.ini\" file format");
    }
}

// A level cannot be shown without its camera: the game ends in the fatal
// error that names the file.
TEST_F(CameraControlTest, AMissingCameraFileIsAFatalErrorNamingTheFile) {
    level.cameraName = "nowhere_camera";
    const std::string text = TestSupport::ErrorText<FatalError>([&] { Make("1"); });
    EXPECT_NE(text.find("nowhere_camera"), std::string::npos) << text;
}

// A view number that is not finite, or so large that the view's products
// overflow, would give the camera NaN poses: the fatal error names the file
// and the number. A number at the reach, negative or not, still reads.
TEST_F(CameraControlTest, AViewNumberThatIsNotFiniteOrBeyondReachIsAFatalErrorNamingTheFile) {
    const struct {
        const char* file;
        const char* number;
    } cases[] = {
        {"500 1e39 300 40 400", "inf"},
        {"500 10 -1e39 40 400", "-inf"},
        {"500 10 300 40 1000001", "1000001"},
        {"500 10 -2e6 40 400", "-2000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("data/boards/meadow_camera.ini", c.file);
        const std::string text = TestSupport::ErrorText<FatalError>([&] { Make("1"); });
        EXPECT_NE(text.find("\"data\\boards\\meadow_camera.ini\" file format"), std::string::npos) << text;
        EXPECT_NE(text.find(c.number), std::string::npos) << text;
    }
    dir.Write("data/boards/meadow_camera.ini", "-1000000 1000000 300 40 400");
    CameraControl& camera = Make("1");
    EXPECT_FLOAT_EQ(camera.GetHeightFlat(), -1.0e6f);
    EXPECT_FLOAT_EQ(camera.GetOffsetFlat(), 1.0e6f);
}

TEST_F(CameraControlTest, StartsAtAQuarterTurnFromTheSavedViewType) {
    struct Case {
        const char* type;
        const char* value;
        int expectedType;
        float expectedValue;
    };
    const Case cases[] = {
        {"0", "1", 0, 0.0f}, {"1", "0", 1, 1.0f}, {"2", "0.3", 2, 0.3f}, {"7", "0.6", 2, 0.6f}, {"-1", "0", 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("g_camera_type ") + c.type);
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            SetRandomSeed(seed);
            CameraControl& camera = Make(c.type, c.value);
            EXPECT_EQ(camera.GetType(), c.expectedType);
            EXPECT_FLOAT_EQ(camera.GetValue(), c.expectedValue);
            EXPECT_FLOAT_EQ(camera.GetTargetValue(), c.expectedValue);
            const float quarters = camera.GetStartAngle() / CameraQuarterTurn;
            EXPECT_FLOAT_EQ(quarters, std::round(quarters));
            EXPECT_GE(quarters, 0.0f);
            EXPECT_LE(quarters, 3.0f);
            EXPECT_FALSE(camera.IsIntroActive());
            EXPECT_FALSE(camera.IsOutroActive());
        }
    }
}

TEST_F(CameraControlTest, EveryQuarterTurnComesUpAsTheStartAngle) {
    bool seen[4] = {};
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        seen[static_cast<int>(std::lround(Make("1").GetStartAngle() / CameraQuarterTurn))] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

// Views without a transition: (type, value, wheel per frame, drag per frame,
// frames) to the value reached, the type, g_camera_type and the pose.
TEST_F(CameraControlTest, ViewsGlideTurnAndFollowTheWheel) {
    struct Case {
        const char* name;
        const char* type;
        const char* value;
        int wheel;  // fed in the first frame only
        int drag;   // motion per frame while MOUSE2 is held
        int frames;
        int expectedType;
        const char* expectedTypeText;
        float expectedValue;
        float expectedTarget;
        const char* expectedValueText;  // g_camera_value afterwards
        float expectedUserAngle;
    };
    const float dt = static_cast<float>(Step);
    const Case cases[] = {
        {"flat from above", "0", "1", 0, 0, 1, 0, "0", 0.0f, 0.0f, "1.000000", 0.0f},
        {"tilted", "1", "1", 0, 0, 1, 1, "1", 1.0f, 1.0f, "1.000000", 0.0f},
        {"free value stays", "2", "0.3", 0, 0, 5, 2, "2", 0.3f, 0.3f, "0.300000", 0.0f},
        // The wheel in the tilted view: the target steps down from the value
        // the view glide left this frame, then the value glides at 1 per
        // second (written before it is clamped into [0, 1]).
        {"wheel away from the user", "1", "1", 120, 0, 1, 2, "2", 1.0f, 1.0f + 2 * dt - 0.15f, "1.040000", 0.0f},
        {"wheel glide", "1", "1", 120, 0, 6, 2, "2", 1.0f + 2 * dt - 0.15f, 1.0f + 2 * dt - 0.15f, "0.930000",
         0.0f},
        {"two notches step once", "1", "1", 240, 0, 6, 2, "2", 1.0f + 2 * dt - 0.15f, 1.0f + 2 * dt - 0.15f,
         "0.930000", 0.0f},
        {"wheel toward the user in the flat view", "0", "1", -120, 0, 4, 2, "2", 0.15f - 2 * dt, 0.15f - 2 * dt,
         "0.070000", 0.0f},
        {"target clamped at 0", "0", "1", 120, 0, 2, 2, "2", 0.0f, 0.0f, "-0.040000", 0.0f},
        {"drag turns the flat view", "0", "1", 0, 50, 3, 0, "0", 0.0f, 0.0f, "1.000000", 1.5f},
        {"drag turns the tilted view", "1", "1", 0, -20, 4, 1, "1", 1.0f, 1.0f, "1.000000", -0.8f},
        {"drag turns the free view", "2", "0.3", 0, 10, 2, 2, "2", 0.3f, 0.3f, "0.300000", 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRandomSeed(5);
        CameraControl& camera = Make(c.type, c.value);
        if (c.drag != 0)
            HoldRightButton(true);
        for (int i = 0; i < c.frames; ++i)
            Frame(i == 0 ? c.wheel : 0, c.drag);
        HoldRightButton(false);
        EXPECT_EQ(camera.GetType(), c.expectedType);
        EXPECT_EQ(config->GetValue("g_camera_type"), c.expectedTypeText);
        EXPECT_NEAR(camera.GetValue(), c.expectedValue, 1e-4);
        EXPECT_NEAR(camera.GetTargetValue(), c.expectedTarget, 1e-4);
        EXPECT_EQ(config->GetValue("g_camera_value"), c.expectedValueText);
        EXPECT_NEAR(camera.GetUserAngle(), c.expectedUserAngle, 1e-4);
        const float yaw = camera.GetStartAngle() + camera.GetUserAngle();
        EXPECT_TRUE(SamePose(PoseOf(camera), Expected(camera.GetValue(), 0, 0, yaw)));
    }
}

TEST_F(CameraControlTest, TheFreeValueIsWrittenWithSixDecimalsWhileItMoves) {
    CameraControl& camera = Make("2", "0.5");
    Frame(120);  // target 0.35
    EXPECT_EQ(config->GetValue("g_camera_value"), "0.460000");
    Frames(3);
    EXPECT_NEAR(camera.GetValue(), 0.35f, 1e-5);
    EXPECT_EQ(config->GetValue("g_camera_value"), "0.350000");
    config->SetValue("g_camera_value", "0.9");
    Frames(3);  // standing still: nothing written
    EXPECT_FLOAT_EQ(cameraValue, 0.9f);
}

TEST_F(CameraControlTest, SetView3DGlidesAtTwoPerSecondAndIsKeptForTheNextLevel) {
    CameraControl& camera = Make("1");
    Frame();
    camera.SetView3D(false);
    EXPECT_EQ(config->GetValue("g_camera_type"), "0");
    Frames(5);
    EXPECT_NEAR(camera.GetValue(), 0.6f, 1e-4);
    EXPECT_TRUE(SamePose(PoseOf(camera), Expected(camera.GetValue(), 0, 0, camera.GetStartAngle())));
    Frames(8);
    EXPECT_FLOAT_EQ(camera.GetValue(), 0.0f);
    camera.SetView3D(true);
    EXPECT_EQ(camera.GetType(), 1);
    EXPECT_EQ(config->GetValue("g_camera_type"), "1");
    Frames(3);
    EXPECT_NEAR(camera.GetValue(), 0.24f, 1e-4);
}

// The swings: (start, frames, drag) to the blended pose; the stored value is
// never touched by the blend.
TEST_F(CameraControlTest, TheIntroSwingsInAndTheOutroHoldsItsEndPose) {
    struct Case {
        const char* name;
        bool outro;
        int frames;
        int drag;
        bool active;
        float t;  // transition progress expected
    };
    const Case cases[] = {
        {"intro after a frame", false, 1, 0, true, 0.018f},
        {"intro after a second", false, 25, 0, true, 0.45f},
        {"intro turned by a drag", false, 25, 10, true, 0.45f},
        {"intro still on at 2.2 s", false, 55, 0, true, 0.99f},
        {"intro ends past 2.2 s", false, 56, 0, false, 1.008f},
        {"outro half way", true, 28, 0, true, 0.504f},
        {"outro held at its end", true, 200, 0, true, 1.0f},
        {"outro turned by a drag", true, 200, -5, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraControl& camera = Make("1");
        if (c.outro)
            camera.StartOutro();
        else
            camera.StartIntro();
        if (c.drag != 0)
            HoldRightButton(true);
        for (int i = 0; i < c.frames; ++i)
            Frame(0, c.drag);
        HoldRightButton(false);
        EXPECT_NEAR(camera.GetTransition(), c.t, 1e-3);
        EXPECT_EQ(c.outro ? camera.IsOutroActive() : camera.IsIntroActive(), c.active);
        EXPECT_FLOAT_EQ(camera.GetValue(), 1.0f) << "the stored value";
        EXPECT_NEAR(camera.GetUserAngle(), c.drag * 0.01f * c.frames, 1e-3);
        const float t = camera.GetTransition();
        const float yaw = camera.GetStartAngle() + camera.GetUserAngle();
        Pose expected;
        if (!c.active)
            expected = Expected(1.0f, 0, 0, yaw);
        else if (c.outro)
            expected = Expected((1 - t) + t * 0.5f, t * 75, t * 400 * 1.5f, yaw - t * CameraQuarterTurn);
        else
            expected =
                Expected((1 - t) * 0.5f + t, (1 - t) * 75, (1 - t) * 400 * 1.5f, yaw + (1 - t) * CameraQuarterTurn);
        EXPECT_TRUE(SamePose(PoseOf(camera), expected));
    }
}

TEST_F(CameraControlTest, TheIntroStartsHalfTiltedAQuarterTurnOffHigherAndFartherAway) {
    CameraControl& camera = Make("0");
    camera.StartIntro();
    Frame();
    // Value 0.5 with the flat view's 0 barely blended in; 75 higher;
    // 2.5 x distance x 0.5 away.
    const Pose pose = PoseOf(camera);
    EXPECT_NEAR(pose.position.x - 100, 2.5f * 400 * 0.5f, 16.0f);
    EXPECT_NEAR(pose.position.z, 0.5f * 500 + 0.5f * 300 + 75, 3.0f);
    EXPECT_TRUE(SamePose(
        pose, Expected(0.982f * 0.5f, 0.982f * 75, 0.982f * 600, camera.GetStartAngle() + 0.982f * CameraQuarterTurn)));
}

// Drawn: a red block on the board's centre and a green one beside it. A turn
// by right-drag leaves the red block on the same pixel and moves the green.
TEST_F(CameraControlTest, TheBoardsCentreStaysOnItsPixelWhileTheBoardTurns) {
    CameraControl& camera = Make("1");
    ModelManager* models = engine->GetModelManager();
    CameraManager* cameras = engine->GetCameraManager();
    std::unique_ptr<Model> block(models->CreateBoxModel(Vector3(-6, -6, -6), Vector3(6, 6, 6), nullptr, nullptr, 0));
    const auto place = [&](const Vector3& at, const Vector4& colour) {
        Model* model = models->CreateModelInstance(block.get(), nullptr, ModelFlag::Colored);
        model->ClearFlags(ModelFlag::Lighting);
        model->SetColor(colour);
        model->SetWorldMatrix(MatrixTranslation(at));
        model->GetBox().SetMatrix(model->WorldMatrix());
        return model;
    };
    place(Vector3(100, 50, 0), Vector4(1, 0, 0, 1));
    place(Vector3(100, 90, 0), Vector4(0, 1, 0, 1));
    Image picture;
    const auto drawnAt = [&](const Vector3& world) {
        engine->BeginFrame();
        control->Update();
        engine->EndFrame(0);
        Camera* scene = cameras->GetDefaultCamera();
        const Vector2 screen = cameras->Project(scene, control->GetWorldTransform().MultiplyPoint(world));
        engine->GetRenderSystem()->CaptureScreen(picture);
        EXPECT_TRUE(screen.x >= 0 && screen.y >= 0 && screen.x < picture.GetWidth() && screen.y < picture.GetHeight());
        const std::uint8_t* p = picture.GetData() + (std::size_t(screen.y) * picture.GetWidth() + std::size_t(screen.x)) *
                                                        picture.GetBytesPerPixel();
        return std::make_pair(screen, std::array<int, 3>{p[2], p[1], p[0]});
    };
    clock->Advance(Step);
    const auto before = drawnAt(Vector3(100, 50, 0));
    const auto besideBefore = drawnAt(Vector3(100, 90, 0));
    EXPECT_GT(before.second[0], 200);
    EXPECT_LT(before.second[1], 60);
    EXPECT_GT(besideBefore.second[1], 200);

    HoldRightButton(true);
    Platform::FeedMouseMotion(80, 0);  // 0.8 rad
    clock->Advance(Step);
    const auto after = drawnAt(Vector3(100, 50, 0));
    HoldRightButton(false);
    EXPECT_NEAR(camera.GetUserAngle(), 0.8f, 1e-4);
    EXPECT_NEAR(after.first.x, before.first.x, 0.01f);
    EXPECT_NEAR(after.first.y, before.first.y, 0.01f);
    EXPECT_GT(after.second[0], 200);
    EXPECT_LT(after.second[1], 60);
    const auto besideAfter = drawnAt(Vector3(100, 90, 0));
    EXPECT_GT(std::fabs(besideAfter.first.x - besideBefore.first.x), 10.0f) << "the block beside it moved";
    EXPECT_GT(besideAfter.second[1], 200);
}

}  // namespace
