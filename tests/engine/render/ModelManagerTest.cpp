/*
 * Tests ModelManager through RecordedScene, a fixture whose driver records device calls by name so
 * tests can count BeginScene, DIP and present calls. Models come from files written into the
 * scene's temporary directory, from box templates that the test owns through unique_ptr, or are
 * built in code; CreateModelInstance and CreateModelFromFile register theirs in the manager's
 * slots. scene.Frame() runs one frame, after which the draw list, the counters and the driver log
 * are checked. The last test registers and destroys models from a second thread while frames run.
 */
#include "engine/render/ModelManager.h"

#include "engine/render/AnimationControl.h"
#include "engine/render/ShaderDescriptor.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

using namespace Brassmoth;
using namespace Brassmoth::ModelFlag;
using namespace ModelFixtures;
using SceneTest::RecordedScene;

namespace {

class ModelManagerTest : public RecordedScene {
protected:
    // A registered unit box with a fixed sort key.
    Model* KeyedBox(std::uint32_t flags, float key) {
        // The template is deleted when box goes out of scope at return; only the registered
        // instance is handed back.
        std::unique_ptr<Model> box(models.CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0));
        Model* model = models.CreateModelInstance(box.get(), nullptr, FixedSortDistance);
        model->ClearFlags(DrawFirst | DrawLast);  // both named: neither group
        model->SetFlags(flags);
        model->SetSortDistance(key);
        return model;
    }
};

// For each bad file the manager still returns a model, registered and carrying the requested name.
// It has the box flags plus the caller's Colored, and the unit box as its bounds, and exactly one
// error is logged with the expected text. LoadModel on the same name also falls back to a box of
// that name.
TEST_F(ModelManagerTest, AnUnreadableFileBecomesABoxNamedAfterItWithOneError) {
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;  // empty: no file
        const char* error;
    };
    ModelFile hostile = Triangle();
    hostile.declaredIndexCount = 0xFFFFFFF0u;
    const Case cases[] = {
        {"missing", "models\\absent.mlf", "", "absent.mlf"},
        {"hostile count", "models\\hostile.mlf", hostile.Bytes(), "Incorrect \"models\\hostile.mlf\" file format"},
        {"old version", "models\\old.mlf", [] {
             ModelFile f = Triangle();
             f.version = 200;
             return f.Bytes();
         }(), "format version, current is 202"},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty())
            scene.dir.Write(std::string("data/models/") + (std::strchr(c.name, '\\') + 1), c.bytes);
        // Clears the log so the error counts below cover only this case.
        scene.log.ClearMessages();
        Model* model = models.CreateModelFromFile(c.name, nullptr, Colored);
        ASSERT_NE(nullptr, model) << c.what;
        EXPECT_EQ(c.name, model->GetName()) << c.what;
        EXPECT_EQ(Model::BoxFlags | Colored, model->GetFlags()) << c.what;
        EXPECT_FALSE(model->GetBox().GetWorldMin().NotEquals(Vector3(-1, -1, -1))) << c.what;
        EXPECT_FALSE(model->GetBox().GetWorldMax().NotEquals(Vector3(1, 1, 1))) << c.what;
        EXPECT_EQ(1, scene.ErrorCount()) << c.what;
        EXPECT_EQ(1, scene.LogCount(c.error)) << c.what;
        const std::vector<Model*> registered = models.GetModels();
        EXPECT_NE(registered.end(), std::find(registered.begin(), registered.end(), model)) << c.what;

        std::unique_ptr<Model> fallback(models.LoadModel(c.name, nullptr, 0));
        EXPECT_EQ(c.name, fallback->GetName()) << c.what;
    }
}

// DestroyModel ignores nullptr and any model it did not register, such as a template or one
// already destroyed. A freed slot is reused in place, so d takes a's position ahead of b and c.
TEST_F(ModelManagerTest, DestroyDeletesRegisteredModelsOnlyAndSlotsAreReused) {
    std::unique_ptr<Model> model(models.CreateBoxModel(Vector3(), Vector3(1, 1, 1), nullptr, nullptr, 0));
    models.DestroyModel(model.get());  // a template: left alone
    models.DestroyModel(nullptr);
    EXPECT_EQ("box", model->GetName());

    Model* a = models.CreateModelInstance(model.get(), nullptr, 0);
    Model* b = models.CreateModelInstance(model.get(), nullptr, 0);
    Model* c = models.CreateModelInstance(model.get(), nullptr, 0);
    EXPECT_EQ((std::vector<Model*>{a, b, c}), models.GetModels());
    models.DestroyModel(a);
    models.DestroyModel(a);  // no longer registered
    Model* d = models.CreateModelInstance(model.get(), nullptr, 0);
    EXPECT_EQ((std::vector<Model*>{d, b, c}), models.GetModels());
}

// Ten boxes are made. The hidden one is neither visible nor drawn. The one moved behind the camera
// counts as visible but is not drawn, so 9 are visible at 12 triangles each (108) and 8 are drawn
// (96). The draw list follows the group order with the biased key 4.5 placed between 3 and 5, and
// all 8 draw calls sit inside one BeginScene/EndScene pair.
TEST_F(ModelManagerTest, ModelsInViewAreDrawnInTheDrawOrderInOneScene) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Model* neither = KeyedBox(0, 1);
    Model* last5 = KeyedBox(DrawLast, 5);
    Model* first5 = KeyedBox(DrawFirst, 5);
    Model* firstNaN = KeyedBox(DrawFirst, nan);
    Model* last3 = KeyedBox(DrawLast, 3);
    Model* first3 = KeyedBox(DrawFirst, 3);
    Model* lastNaN = KeyedBox(DrawLast, nan);
    Model* biased = KeyedBox(DrawFirst, 3);
    biased->SetSortBias(1.5f);  // key 4.5
    Model* hidden = KeyedBox(DrawFirst, 0);
    hidden->ClearFlags(Visible);
    Model* away = KeyedBox(DrawFirst, 0);
    away->SetWorldMatrix(MatrixTranslation(Vector3(0, 0, 100)));  // behind the camera
    // The box's matrix is set separately from the model's world matrix, so the test moves both.
    away->GetBox().SetMatrix(away->WorldMatrix());

    driver.ClearLog();
    scene.Frame();
    EXPECT_EQ((std::vector<Model*>{first3, biased, first5, firstNaN, neither, lastNaN, last5, last3}),
              models.GetDrawList());
    EXPECT_EQ(9u, models.GetVisibleModels());
    EXPECT_EQ(8u, models.GetDrawnModels());
    EXPECT_EQ(9u * 12u, models.GetTriangles());
    EXPECT_EQ(8u * 12u, models.GetTrianglesInView());
    EXPECT_EQ(1u, driver.Count("BeginScene"));
    EXPECT_EQ(1u, driver.Count("EndScene"));
    EXPECT_EQ(8u, driver.Count("DIP"));
    const std::vector<std::string> trace = Trace({"BeginScene", "DIP", "EndScene"});
    EXPECT_EQ("BeginScene", trace.front());
    EXPECT_EQ("EndScene", trace.back());
}

// Slot order is 9, 2, first8, 5, blended, 7, 3, noDepthWrite, noDepthTest, stencil, 4, last0, 6,
// 6Too. Group models leave the middle, and each run of opaque models between blended, no-depth or
// stencil models is sorted by key: 9, 2, 5 become 2, 5, 9, then 7, 3 become 3, 7, then 4, 6, 6
// stay 4, 6, 6, while the others keep their place.
TEST_F(ModelManagerTest, OpaqueRunsOfTheMiddleGroupAreDrawnNearToFarAndOtherModelsKeepTheirPlace) {
    ShaderDescriptor blending(ShaderDescriptor::AlphaBlend);
    Model* opaque9 = KeyedBox(0, 9);
    Model* opaque2 = KeyedBox(0, 2);
    Model* first8 = KeyedBox(DrawFirst, 8);
    Model* opaque5 = KeyedBox(0, 5);
    Model* blended = KeyedBox(0, 1);
    blended->SetShader(blending);
    Model* opaque7 = KeyedBox(0, 7);
    Model* opaque3 = KeyedBox(0, 3);
    Model* noDepthWrite = KeyedBox(NoZWrite, 0);
    Model* noDepthTest = KeyedBox(0, -1);
    noDepthTest->ClearFlags(ZTest);
    Model* stencil = KeyedBox(Stencil, -2);
    Model* opaque4 = KeyedBox(0, 4);
    Model* last0 = KeyedBox(DrawLast, 0);
    Model* opaque6 = KeyedBox(0, 6);
    Model* opaque6Too = KeyedBox(0, 6);  // equal keys keep slot order

    scene.Frame();
    EXPECT_EQ((std::vector<Model*>{first8, opaque2, opaque5, opaque9, blended, opaque3, opaque7, noDepthWrite,
                                   noDepthTest, stencil, opaque4, opaque6, opaque6Too, last0}),
              models.GetDrawList());
}

// The flags leave out Visible. Speed 8 over a 1/16-second frame moves the animation time to 0.5,
// yet nothing counts as visible or adds triangles.
TEST_F(ModelManagerTest, AHiddenModelStillAnimates) {
    Model* model = models.CreateSelfMadeModel(VertexAnimated | TriangleList, 3, 3, 4, nullptr, nullptr);
    AnimationControl& animation = *model->GetAnimationControl();
    animation.SetSpeed(8);
    animation.Play();
    scene.Frame(1.0 / 16.0);
    EXPECT_EQ(0.5f, animation.GetTime());
    EXPECT_EQ(0u, models.GetVisibleModels());
    EXPECT_EQ(0u, models.GetTriangles());
}

// After LoseDevice, Render and Present issue no device calls at all (no BeginScene, DIP, Flip or
// Blt), and both model counters read 0.
TEST_F(ModelManagerTest, NothingIsUpdatedDrawnOrPresentedWhileTheDeviceIsNotReady) {
    Model* model = KeyedBox(DrawFirst, 0);
    model->GetAnimationControl()->SetSpeed(1);
    scene.Frame();
    ASSERT_EQ(1u, models.GetDrawnModels());

    ASSERT_TRUE(LoseDevice());
    driver.ClearLog();
    models.Render();
    models.Present();
    EXPECT_EQ(0u, models.GetDrawnModels());
    EXPECT_EQ(0u, models.GetVisibleModels());
    EXPECT_EQ(0u, driver.Count("BeginScene"));
    EXPECT_EQ(0u, driver.Count("DIP"));
    EXPECT_EQ(0u, driver.Count("Flip") + driver.Count("Blt"));
}

// The loading thread registers and destroys models while the main thread
// runs frames; the registry's lock keeps the frame's walk whole.
TEST_F(ModelManagerTest, ALoadingThreadMayRegisterWhileFramesRun) {
    // Even iterations destroy the file model and the copy; the self-made model is destroyed every
    // time. That leaves the file model and the copy from each of the 30 odd iterations, 60 models
    // in all.
    scene.dir.Write("data/models/tri.mlf", Triangle().Bytes());
    scene.dir.Write("data/models/tri.srf", Material(1, 1, 1, 1));
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 60; ++i) {
            Model* file = models.CreateModelFromFile("models\\tri.mlf", nullptr, 0);
            Model* self = models.CreateSelfMadeModel(TriangleList | Visible, 3, 3, 1, nullptr, nullptr);
            std::unique_ptr<Model> box(models.CreateBoxModel(Vector3(), Vector3(1, 1, 1), nullptr, nullptr, 0));
            Model* copy = models.CreateModelInstance(box.get(), nullptr, 0);
            if (i % 2 == 0) {
                models.DestroyModel(file);
                models.DestroyModel(copy);
            }
            models.DestroyModel(self);
        }
        done = true;
    });
    int frames = 0;
    // Runs at least three frames, and keeps running them until the loader finishes.
    while (!done || frames < 3) {
        scene.Frame();
        ++frames;
    }
    loader.join();
    // One frame after join counts the settled registry.
    scene.Frame();
    EXPECT_EQ(60u, models.GetVisibleModels());
}

}  // namespace
