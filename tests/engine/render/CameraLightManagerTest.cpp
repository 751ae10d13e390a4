// The camera and light managers over a render system on the recording
// backend: what reaches the device and when.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Camera_D3D7.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "tests/support/RenderSystemFixture.h"

namespace {

using namespace RenderTest;
namespace D3D7 = Platform::D3D7;

// The fixture creates a 640×360 window and the render system, then managers that keep raw pointers
// to them. TearDown destroys the managers before the render system and the window. The log is
// cleared after SetUp, so device counts in a test include only that test's calls.
class CameraLightManagerTest : public RenderSystemRecordingTest {
protected:
    void SetUp() override {
        RenderSystemRecordingTest::SetUp();
        window = std::make_unique<Window>(&log, &config, "Camera test", Platform::NoWindow, 0, false, 640, 360, false,
                                          true, WindowPosition{});
        Make();
        cameras = std::make_unique<CameraManager>(&log, window.get(), renderSystem.get());
        lights = std::make_unique<LightManager>(&log, renderSystem.get());
        driver.ClearLog();
    }
    void TearDown() override {
        lights.reset();
        cameras.reset();
        RenderSystemRecordingTest::TearDown();
        window.reset();
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<CameraManager> cameras;
    std::unique_ptr<LightManager> lights;
};

// ---- Cameras ---------------------------------------------------------------------------------

TEST_F(CameraLightManagerTest, CameraIsAppliedOncePerFrameAndAgainWhenItsBiasChanges) {
    Camera* camera = cameras->CreateCamera(0);
    camera->nearPlane = 50;
    camera->farPlane = 100;
    camera->SetPosition(Vector3(0, 0, 10));
    cameras->Update();
    // Applying the same camera with the same bias a second time sends neither the projection nor
    // the view again.
    cameras->ApplyCamera(camera, 0);
    cameras->ApplyCamera(camera, 0);
    EXPECT_EQ(driver.Count("XFORM PROJ"), 1u);
    EXPECT_EQ(driver.Count("XFORM VIEW"), 1u);
    // Bias 1 sends a different projection. Going back to bias 0 sends the first projection again,
    // so there are 3 projections in all, while the view is sent only once.
    cameras->ApplyCamera(camera, 1);
    cameras->ApplyCamera(camera, 0);
    ASSERT_EQ(driver.Count("XFORM PROJ"), 3u);
    std::vector<std::string> projections = driver.Lines("XFORM PROJ");
    EXPECT_NE(projections[0], projections[1]) << "the Z-biased projection differs";
    EXPECT_EQ(projections[0], projections[2]);
    EXPECT_EQ(driver.Count("XFORM VIEW"), 1u) << "the unchanged view stays cached";

    // The first apply after the frame's update always reaches the device.
    cameras->Update();
    cameras->ApplyCamera(camera, 0);
    EXPECT_EQ(driver.Count("XFORM PROJ"), 4u);
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(CameraLightManagerTest, LevelCameraKeepsFourThirdsWhateverTheWindowShape) {
    auto* camera = static_cast<Camera_D3D7*>(cameras->CreateCamera(0));
    camera->Update();
    // m[5]/m[0] = 1.732/1.299 ≈ 4/3. The level camera keeps this aspect even though the window is
    // 640/360, which is 16/9.
    EXPECT_NEAR(camera->GetDeviceProjection().m[0], 1.299f, 0.001f);
    EXPECT_NEAR(camera->GetDeviceProjection().m[5], 1.732f, 0.001f);
    cameras->Update();
    EXPECT_EQ(cameras->GetViewportWidth(), 640u);
    EXPECT_EQ(cameras->GetViewportHeight(), 360u);
    // The centre of the view lands on the centre of the viewport.
    Vector2 centre = cameras->Project(camera, Vector3(0, 0, -10));
    EXPECT_NEAR(centre.x, 320.0f, 0.01f);
    EXPECT_NEAR(centre.y, 180.0f, 0.01f);
}

TEST_F(CameraLightManagerTest, UnprojectTurnsPixelsBackIntoTheRayThroughThem) {
    Camera* camera = cameras->CreateCamera(0);
    camera->nearPlane = 50;
    camera->farPlane = 2000;
    camera->SetPosition(Vector3(10, 20, 300));
    camera->orientation = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.4f);
    // Before the first Update there is no viewport, and Unproject returns the zero vector.
    EXPECT_FALSE(cameras->Unproject(camera, Vector3(100, 100, 0.5f)).NotEquals(Vector3(0, 0, 0)))
        << "no viewport before the first update";
    cameras->Update();

    const Vector3 point(-40, 35, 120);
    Vector2 pixel = cameras->Project(camera, point);
    Vector3 nearPoint = cameras->Unproject(camera, Vector3(pixel.x, pixel.y, 0));
    Vector3 farPoint = cameras->Unproject(camera, Vector3(pixel.x, pixel.y, 1));
    // The near point lies on the near plane, and the world point on the ray.
    EXPECT_NEAR(nearPoint.Subtract(camera->GetPosition()).Dot(camera->GetZAxis()), -50.0f, 0.05f);
    Vector3 ray = farPoint.Subtract(nearPoint).GetNormalized();
    Vector3 toPoint = point.Subtract(nearPoint);
    // The part of toPoint at right angles to the ray is how far the world point lies from the ray
    // through the pixel.
    Vector3 off = toPoint.Subtract(ray * toPoint.Dot(ray));
    EXPECT_LT(off.Length(), 0.05f);
    // Orthographic: the pixel maps straight back onto the plane.
    Camera* flat = cameras->CreateCamera(1);
    flat->orthographicWidth = 640;
    flat->orthographicHeight = 360;
    flat->nearPlane = 500;
    flat->farPlane = -500;
    cameras->Update();
    Vector3 back = cameras->Unproject(flat, Vector3(100, 50, 0.5f));
    // An orthographic camera of 640×360 world units on a 640×360 viewport maps a pixel to the same
    // x and y on the plane.
    EXPECT_NEAR(back.x, 100.0f, 0.01f);
    EXPECT_NEAR(back.y, 50.0f, 0.01f);
}

TEST_F(CameraLightManagerTest, CamerasComeFromTheRenderSystemAndFreedSlotsAreReused) {
    Camera* defaultCamera = cameras->GetDefaultCamera();
    ASSERT_NE(dynamic_cast<Camera_D3D7*>(defaultCamera), nullptr);
    Camera* a = cameras->CreateCamera(0);
    Camera* b = cameras->CreateCamera(1);
    EXPECT_TRUE(b->IsOrthographic());
    // Destroying null or a camera the manager did not create leaves the slots as they are.
    cameras->DestroyCamera(a);
    cameras->DestroyCamera(nullptr);
    Camera stray(0);
    cameras->DestroyCamera(&stray);
    Camera* c = cameras->CreateCamera(0);
    // Slot 1, freed by a, is reused for c. That leaves three slots: the default camera, c and b.
    EXPECT_EQ(cameras->GetSlot(1), c);
    EXPECT_EQ(cameras->GetSlot(0), defaultCamera);
    EXPECT_EQ(cameras->GetSlotCount(), 3u);
}

// ---- Lights ------------------------------------------------------------------------------------

TEST_F(CameraLightManagerTest, LightsTakeTheLowestFreeIndexAndReuseFreedSlots) {
    Light* l0 = lights->CreateLight();
    Light* l1 = lights->CreateLight();
    Light* l2 = lights->CreateLight();
    EXPECT_EQ(l0->GetIndex(), 0u);
    EXPECT_EQ(l2->GetIndex(), 2u);
    lights->DestroyLight(l1);
    // Destroying a light disables its device index at once.
    EXPECT_EQ(driver.Count("LightEnable 1 0"), 1u) << "a destroyed light is switched off";
    Light* again = lights->CreateLight();
    EXPECT_EQ(again->GetIndex(), 1u);
    EXPECT_EQ(lights->GetSlot(1), again);

    driver.ClearLog();
    lights->Update();
    // Each Update sends the record and the enable for every light. The log was cleared just
    // before, so two Updates give two records for index 1.
    EXPECT_EQ(driver.Count("SetLight 0 type=1"), 1u);
    EXPECT_EQ(driver.Count("LightEnable 0 1"), 1u);
    EXPECT_EQ(driver.Count("SetLight 2 "), 1u);
    // Sent again every frame, changed or not.
    lights->Update();
    EXPECT_EQ(driver.Count("SetLight 1 "), 2u);
}

TEST_F(CameraLightManagerTest, DisabledLightIsSwitchedOffEveryFrameWithoutItsParameters) {
    Light* light = lights->CreateLight();
    light->enabled = 0;
    for (int frame = 0; frame < 2; ++frame) lights->Update();
    // A disabled light is disabled on the device every frame, and its record is never sent.
    EXPECT_EQ(driver.Count("LightEnable 0 0"), 2u);
    EXPECT_EQ(driver.Count("SetLight"), 0u);
}

TEST_F(CameraLightManagerTest, LightRecordFollowsTheLightType) {
    Light* light = lights->CreateLight();
    light->position = Vector3(1, 2, 3);
    light->direction = Vector3(0, -1, 0);
    light->attenuation1 = 0.5f;
    struct Case {
        std::uint32_t type;
        const char* record;
    } cases[] = {
        {Light::Directional, "SetLight 0 type=3 pos=(0,0,0) dir=(0,-1,0) att=(0,0,0)"},
        {Light::Spot, "SetLight 0 type=2 pos=(1,2,3) dir=(0,-1,0) att=(1,0.5,0)"},
        {Light::Point, "SetLight 0 type=1 pos=(1,2,3) dir=(0,0,0) att=(1,0.5,0)"},
    };
    for (const Case& c : cases) {
        light->type = c.type;
        driver.ClearLog();
        lights->Update();
        EXPECT_EQ(driver.Count(c.record), 1u) << c.record;
    }
    // A type outside the three leaves the record without one; the device
    // refuses it and the refusal is logged.
    light->type = 7;
    // Any other type is passed to the device, and the refusal is logged under Light_D3D7::Refresh.
    lights->Update();
    EXPECT_TRUE(LogHas(log, "Direct3D Subsystem (Light_D3D7::Refresh): A parameter passed is invalid."));
}

TEST_F(CameraLightManagerTest, AmbientAndLightingGoThroughTheCache) {
    lights->SetAmbientColor(Vector4(0.21f, 0.21f, 0.21f, 0.21f));
    lights->Update();
    // The ambient colour is unchanged on the second Update, so the cached render state sends it
    // only once.
    lights->Update();
    EXPECT_EQ(driver.Count("RS 139="), 1u);
    lights->Apply(1);
    lights->Apply(1);
    EXPECT_EQ(driver.Count("RS 137=1"), 1u);
    // With force on, every Apply reaches the device despite the cache. That is one send before
    // plus two here, three in all.
    renderSystem->SetForce(true);
    lights->Apply(1);
    lights->Apply(1);
    renderSystem->SetForce(false);
    EXPECT_EQ(driver.Count("RS 137=1"), 3u);
}

}  // namespace
