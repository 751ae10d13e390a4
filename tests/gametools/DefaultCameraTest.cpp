// Models made without a camera belong to the scene's camera, the camera
// manager's default one that the game camera drives, also when they are made
// right after a frame that drew a GUI window (whose orthographic camera is
// then the last one applied): drawn and picked through it, on a real engine.

#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"
#include "gametools/GameCamera.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

using namespace Brassmoth;

namespace {

struct Rgb {
    int r, g, b;
};

class DefaultCameraTest : public TestSupport::EngineFixture {
protected:
    DefaultCameraTest() {
        Build();
        cameras = engine->GetCameraManager();
        models = engine->GetModelManager();
        gui = engine->GetGUIManager();
        gui->SetScreenSize(800.0f, 600.0f);  // as the framework sets it
    }
    ~DefaultCameraTest() override { engine.reset(); }

    void Frame() {
        engine->BeginFrame();
        engine->EndFrame(0);
    }

    // The drawn pixel where the default camera shows the world point; -1s
    // when that is off the picture.
    Rgb PixelAt(const Vector3& world) {
        const Vector2 screen = cameras->Project(cameras->GetDefaultCamera(), world);
        engine->GetRenderSystem()->CaptureScreen(captured);
        if (!(screen.x >= 0 && screen.y >= 0 && screen.x < captured.GetWidth() && screen.y < captured.GetHeight()))
            return Rgb{-1, -1, -1};
        const std::uint8_t* p =
            captured.GetData() + (std::size_t(screen.y) * captured.GetWidth() + std::size_t(screen.x)) *
                                     captured.GetBytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    }

    // The pick ray through the screen point where the default camera shows
    // the world point: from the near plane to the far plane.
    Ray RayThrough(const Vector3& world) const {
        Camera* camera = cameras->GetDefaultCamera();
        const Vector2 screen = cameras->Project(camera, world);
        const Vector3 nearPoint = cameras->Unproject(camera, Vector3(screen.x, screen.y, 0.0f));
        const Vector3 farPoint = cameras->Unproject(camera, Vector3(screen.x, screen.y, 1.0f));
        return Ray{nearPoint, farPoint.Subtract(nearPoint)};
    }

    CameraManager* cameras = nullptr;
    ModelManager* models = nullptr;
    GUIManager* gui = nullptr;
    Image captured;
};

::testing::AssertionResult Near(Rgb actual, Rgb expected) {
    if (std::abs(actual.r - expected.r) > 8 || std::abs(actual.g - expected.g) > 8 ||
        std::abs(actual.b - expected.b) > 8)
        return ::testing::AssertionFailure()
               << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(DefaultCameraTest, ModelsMadeWithoutACameraAreDrawnAndPickedThroughTheDefaultCamera) {
    dir.Write("data/scene/triangle.mlf", ModelFixtures::Triangle().Bytes());
    dir.Write("data/scene/triangle.srf", ModelFixtures::Material(1, 1, 1, 1));
    GUIWindow* window =
        gui->CreateWindow(GUIWindowFlag::Shown, Vector2(10, 10), Vector2(100, 50), nullptr, nullptr, Vector2(1, 1));
    window->UpdateVisibility();
    Frame();
    Camera* const scene = cameras->GetDefaultCamera();
    ASSERT_EQ(cameras->GetCurrentCamera(), gui->GetCamera()) << "the GUI drew last " << models->GetDrawnModels() << " " << models->GetVisibleModels() << " " << window->GetModel()->HasFlags(ModelFlag::Visible) << " " << engine->GetRenderSystem()->IsDeviceReady();
    ASSERT_NE(gui->GetCamera(), scene);

    // Made now, while the GUI's camera is the current one.
    GameTools::GameCamera gameCamera(engine.get());
    EXPECT_EQ(gameCamera.GetCamera(), scene);
    std::unique_ptr<Model> box(models->CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0));
    EXPECT_EQ(box->GetCamera(), scene);
    std::unique_ptr<Model> triangle;
    std::thread loader([&] { triangle.reset(models->LoadModel("scene\\triangle.mlf", nullptr, ModelFlag::Colored)); });
    loader.join();
    ASSERT_EQ(triangle->GetName(), "scene\\triangle.mlf");
    EXPECT_EQ(triangle->GetCamera(), scene);
    std::unique_ptr<SpriteGroup> sprites(engine->GetSpriteGroupManager()->CreateSpriteGroup(1, nullptr, nullptr));
    EXPECT_EQ(sprites->GetCamera(), scene);
    std::unique_ptr<ParticleSystem> particles(
        engine->GetParticleSystemManager()->CreateSelfMadeParticleSystem(nullptr));
    EXPECT_EQ(particles->GetSpriteGroup()->GetCamera(), scene);

    // The game camera puts the scene's camera ten units up the Z axis; the
    // scene is lifted by one unit, as the level camera's transform does.
    gameCamera.targetPosition = Vector3(0, 0, 10);
    gameCamera.JumpToTarget();
    gameCamera.Update();
    scene->SetWorldTransform(MatrixTranslation(Vector3(0, 1, 0)));
    Model* shownBox = models->CreateModelInstance(box.get(), nullptr, ModelFlag::Colored);
    Model* shownTriangle = models->CreateModelInstance(triangle.get(), nullptr, 0);
    EXPECT_EQ(shownBox->GetCamera(), scene);
    EXPECT_EQ(shownTriangle->GetCamera(), scene);
    shownBox->ClearFlags(ModelFlag::Lighting);
    shownBox->SetColor(Vector4(1, 0, 0, 1));
    shownBox->SetWorldMatrix(MatrixTranslation(Vector3(-3, 0, 0)));
    shownBox->GetBox().SetMatrix(shownBox->WorldMatrix());
    shownTriangle->SetColor(Vector4(0, 1, 0, 1));
    shownTriangle->SetWorldMatrix(MatrixTranslation(Vector3(2, 0, 0)));
    Frame();
    EXPECT_EQ(cameras->GetCurrentCamera(), gui->GetCamera()) << "the GUI still draws";

    // Drawn where the scene's camera shows them, lifted with it.
    EXPECT_TRUE(Near(PixelAt(Vector3(-3, 1, 1)), Rgb{255, 0, 0})) << "box";
    EXPECT_TRUE(Near(PixelAt(Vector3(2.25f, 1.25f, 0)), Rgb{0, 255, 0})) << "triangle";
    EXPECT_TRUE(Near(PixelAt(Vector3(-3, -0.5f, 1)), Rgb{0, 0, 0})) << "below the lifted box";

    // Picked through the same camera: the lifted box spans y 0 to 2.
    float distance = 0.0f;
    EXPECT_TRUE(box->Pick(RayThrough(Vector3(0, 1.5f, 1)), &distance));
    EXPECT_GT(distance, 0.0f);
    EXPECT_FALSE(box->Pick(RayThrough(Vector3(0, -0.5f, 1)), &distance));
    EXPECT_TRUE(shownTriangle->Pick(RayThrough(Vector3(2.25f, 1.25f, 0)), &distance));
    EXPECT_FALSE(shownTriangle->Pick(RayThrough(Vector3(2.25f, 0.25f, 0)), &distance));
}

}  // namespace
