// Pixels of the frame's one scene on the GL backend: models, sprites and
// particles drawn by their managers, read back from the presented frame.

#include "engine/render/IndexBuffer.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteGroup.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <thread>

using namespace Brassmoth;
using namespace ModelFixtures;
using SceneTest::Scene;

namespace {

struct Rect {
    float x0, y0, x1, y1;
};

class SceneGLTest : public ::testing::Test {
protected:
    Scene scene{nullptr};

    // The screen rectangle around the projections of the points.
    Rect Projected(std::initializer_list<Vector3> points) {
        Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vector3& point : points) {
            const Vector2 p = scene.cameras->Project(scene.GetCamera(), point);
            r = Rect{std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
        }
        return r;
    }

    static bool Near(Scene::Rgb a, Scene::Rgb b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    }

    // Every pixel two pixels inside the rectangle has the colour, every
    // pixel two pixels outside it the clear colour (black), sampled along
    // both borders and the diagonals.
    void ExpectCovers(const Image& image, const Rect& r, Scene::Rgb color, const char* what) {
        ASSERT_GT(r.x1 - r.x0, 8.0f) << what;
        ASSERT_GT(r.y1 - r.y0, 8.0f) << what;
        const Scene::Rgb black{0, 0, 0};
        int wrongInside = 0, wrongOutside = 0;
        for (int i = 0; i <= 16; ++i) {
            const float t = i / 16.0f;
            const float x = r.x0 + 2 + (r.x1 - r.x0 - 4) * t;
            const float y = r.y0 + 2 + (r.y1 - r.y0 - 4) * t;
            for (auto [px, py] : {std::pair<float, float>{x, r.y0 + 2}, {x, r.y1 - 2}, {r.x0 + 2, y},
                                  {r.x1 - 2, y}, {x, y}, {x, r.y1 + r.y0 - y}})
                wrongInside += !Near(Scene::PixelOf(image, std::uint32_t(px), std::uint32_t(py)), color);
            const float ox = r.x0 - 2 + (r.x1 - r.x0 + 4) * t;
            const float oy = r.y0 - 2 + (r.y1 - r.y0 + 4) * t;
            for (auto [px, py] : {std::pair<float, float>{ox, r.y0 - 2}, {ox, r.y1 + 2}, {r.x0 - 2, oy},
                                  {r.x1 + 2, oy}})
                wrongOutside += !Near(Scene::PixelOf(image, std::uint32_t(px), std::uint32_t(py)), black);
        }
        EXPECT_EQ(0, wrongInside) << what;
        EXPECT_EQ(0, wrongOutside) << what;
    }

    // data\fx\burst.psf: eight yellow particles of size 0.5 at once, each
    // living `lifetime` seconds, with a plain white material.
    void WriteBurst(float lifetime) {
        ParticleParameters burst;
        burst.interpolate = 0;
        burst.gravityOn = 0;
        burst.floorOn = 0;
        for (std::uint32_t k = 0; k < ParticleKeyCount; ++k) {
            burst.emission[k] = k == 0 ? 8.0f : 0.0f;
            burst.lifetimeCentre[k] = lifetime;
            burst.speedCentre[k] = 0.01f;
            burst.size[k] = 0.5f;
            burst.color[k] = Vector4(1, 1, 0, 1);
        }
        scene.dir.Write("data/fx/burst.psf", ParticleFileImage().Bytes(burst));
        scene.dir.Write("data/fx/burst.srf", Material(1, 1, 1, 1));
    }

    // The lit pixels in the square of half-size `half` around a point.
    static int LitAround(const Image& image, const Vector2& centre, int half) {
        int lit = 0;
        for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
            for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x)
                if (x >= 0 && y >= 0 && x < int(Scene::Width) && y < int(Scene::Height)) {
                    const Scene::Rgb p = Scene::PixelOf(image, std::uint32_t(x), std::uint32_t(y));
                    lit += (p.r + p.g + p.b) > 24;
                }
        return lit;
    }

    int LitPixels(const Image& image) {
        int lit = 0;
        for (std::uint32_t y = 0; y < Scene::Height; ++y)
            for (std::uint32_t x = 0; x < Scene::Width; ++x) {
                const Scene::Rgb p = Scene::PixelOf(image, x, y);
                lit += (p.r + p.g + p.b) > 24;
            }
        return lit;
    }
};

TEST_F(SceneGLTest, ABoxModelCoversItsProjectedRectangle) {
    std::unique_ptr<Model> box(scene.models->CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr,
                                                            ModelFlag::Colored));
    Model* model = scene.models->CreateModelInstance(box.get(), nullptr, 0);
    model->ClearFlags(ModelFlag::Lighting);
    model->SetColor(Vector4(1, 0, 0, 1));
    model->SetWorldMatrix(MatrixTranslation(Vector3(1, 0.5f, 0)));
    model->GetBox().SetMatrix(model->WorldMatrix());
    scene.Frame();
    ASSERT_EQ(1u, scene.models->GetDrawnModels());
    // The near face (z = 1) is the silhouette.
    const Rect face = Projected({Vector3(0, -0.5f, 1), Vector3(2, 1.5f, 1)});
    ExpectCovers(scene.Capture(), face, Scene::Rgb{255, 0, 0}, "box");
}

// Opaque models of the middle group go near to far; a blended one between
// them keeps its place, so it still covers what was drawn before it in slot
// order and hides what comes after it.
TEST_F(SceneGLTest, ReorderingOpaqueModelsKeepsThePictureOfTheSlotOrder) {
    auto box = [&](const Vector3& min, const Vector3& max, const Vector4& color) {
        std::unique_ptr<Model> made(scene.models->CreateBoxModel(min, max, nullptr, nullptr, ModelFlag::Colored));
        Model* model = scene.models->CreateModelInstance(made.get(), nullptr, 0);
        model->ClearFlags(ModelFlag::Lighting | ModelFlag::DrawFirst | ModelFlag::DrawLast);
        model->SetColor(color);
        return model;
    };
    // In slot order: a far red wall, a near blue block, a half-transparent
    // green block between them, and a yellow block behind the green one.
    Model* wall = box(Vector3(-3, -2, -4), Vector3(3, 2, -3), Vector4(1, 0, 0, 1));
    Model* nearBlock = box(Vector3(-1, -0.5f, 1), Vector3(1, 0.5f, 2), Vector4(0, 0, 1, 1));
    Model* glass = box(Vector3(-2.5f, -1, -1), Vector3(0, 1, 0), Vector4(0, 1, 0, 0.5f));
    ShaderDescriptor blending(ShaderDescriptor::AlphaBlend);
    blending.SetBlend(0, BlendFactorSourceAlpha);
    blending.SetBlend(1, BlendFactorInvSourceAlpha);
    glass->SetShader(blending);
    Model* hidden = box(Vector3(-2, -0.8f, -2.5f), Vector3(-1.5f, 0.8f, -2), Vector4(1, 1, 0, 1));

    scene.Frame();
    EXPECT_EQ((std::vector<Model*>{nearBlock, wall, glass, hidden}), scene.models->GetDrawList());
    const Image& picture = scene.Capture();
    auto at = [&](const Vector3& point) {
        const Vector2 p = scene.cameras->Project(scene.GetCamera(), point);
        return Scene::PixelOf(picture, std::uint32_t(p.x), std::uint32_t(p.y));
    };
    EXPECT_TRUE(Near(at(Vector3(0, 0, 2)), Scene::Rgb{0, 0, 255})) << "the near block";
    EXPECT_TRUE(Near(at(Vector3(2, 1.5f, -3)), Scene::Rgb{255, 0, 0})) << "the wall alone";
    EXPECT_TRUE(Near(at(Vector3(-2.2f, 0.9f, 0)), Scene::Rgb{128, 128, 0})) << "the glass over the wall";
    // Drawn after the glass, the yellow block fails the depth test the glass wrote.
    EXPECT_TRUE(Near(at(Vector3(-1.75f, 0, -2)), Scene::Rgb{128, 128, 0})) << "the glass over the hidden block";
    EXPECT_EQ(0, scene.ErrorCount());
}

TEST_F(SceneGLTest, ASpriteFacesTheCameraUpright) {
    // The camera off to the side, turned a quarter about Y to look along -X.
    Camera* camera = scene.GetCamera();
    camera->SetPosition(Vector3(10, 0, 0));
    const float half = std::acos(0.0f) / 2;
    camera->orientation = Quaternion(0, std::sin(half), 0, std::cos(half));
    SpriteGroup* group = scene.spriteGroups->CreateRegisteredSpriteGroup(2, nullptr, nullptr);
    group->AddSprite(Vector3(0, 0.5f, 0.5f), 1.0f, Vector4(0, 1, 0, 1));
    scene.Frame();
    ASSERT_EQ(1u, scene.models->GetDrawnModels());
    const Vector3 x = camera->GetXAxis(), y = camera->GetYAxis();
    EXPECT_NEAR(0.0f, x.x, 1e-4f);  // the sprite's plane faces the camera
    const Vector3 centre(0, 0.5f, 0.5f);
    const Rect quad = Projected({centre - x - y, centre + x + y, centre - x + y, centre + x - y});
    // Upright: the projected corners make an axis-aligned square.
    const Vector2 lowLeft = scene.cameras->Project(camera, centre - x - y);
    const Vector2 upLeft = scene.cameras->Project(camera, centre - x + y);
    EXPECT_NEAR(lowLeft.x, upLeft.x, 0.5f);
    EXPECT_NEAR(quad.x1 - quad.x0, quad.y1 - quad.y0, 1.0f);
    ExpectCovers(scene.Capture(), quad, Scene::Rgb{0, 255, 0}, "sprite");
}

TEST_F(SceneGLTest, AParticleBurstDrawsSomethingAndThenNothing) {
    WriteBurst(0.2f);
    std::unique_ptr<ParticleSystem> source(scene.particles->LoadParticleSystem("fx\\burst.psf", nullptr));
    ASSERT_EQ("fx\\burst.psf", source->GetName());
    ParticleSystem* system = scene.particles->CreateParticleSystemInstance(source.get());
    scene.Frame();
    EXPECT_EQ(0, LitPixels(scene.Capture()));

    system->Start();
    scene.Frame(1.0 / 16.0);
    EXPECT_EQ(8u, system->GetLiveCount());
    EXPECT_GT(LitPixels(scene.Capture()), 100);
    for (int i = 0; i < 4; ++i)
        scene.Frame(1.0 / 16.0);
    EXPECT_EQ(0u, system->GetLiveCount());
    EXPECT_EQ(0, LitPixels(scene.Capture()));
}

// A loading thread makes a texture, a model and a particle system while the
// main thread draws; under the GL thread check any GL call it made would end
// the process. Their upload waits for the main thread's first draw.
TEST_F(SceneGLTest, ATextureAModelAndAParticleSystemMadeOnALoadingThreadAreDrawnByTheMainThread) {
    {
        Image red;
        red.Create(&scene.log, 8, 8, 24);
        red.Fill(Vector4(1, 0, 0, 1));
        ASSERT_TRUE(red.SaveBmp(&scene.files, "data\\tex\\red.bmp"));
    }
    WriteBurst(1.0f);
    scene.Frame();  // the context is made and in use on this thread

    std::unique_ptr<Model> boxTemplate;
    Model* box = nullptr;
    std::unique_ptr<ParticleSystem> burstTemplate;
    ParticleSystem* particles = nullptr;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        const ShaderDescriptor material(false, "tex\\red.bmp", "", true);
        boxTemplate.reset(scene.models->CreateBoxModel(Vector3(1, -0.5f, -0.5f), Vector3(3, 0.5f, 0.5f), &material,
                                                       nullptr, 0));
        boxTemplate->ClearFlags(ModelFlag::Lighting);
        box = scene.models->CreateModelInstance(boxTemplate.get(), nullptr, 0);
        burstTemplate.reset(scene.particles->LoadParticleSystem("fx\\burst.psf", nullptr));
        particles = scene.particles->CreateParticleSystemInstance(burstTemplate.get());
        particles->SetPosition(Vector3(-2, 0, 0));
        done = true;
    });
    for (int frames = 0; !done || frames < 3; ++frames) scene.Frame();
    loader.join();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(particles, nullptr);

    const Vector2 boxCentre = scene.cameras->Project(scene.GetCamera(), Vector3(2, 0, 0.5f));
    const Vector2 burstCentre = scene.cameras->Project(scene.GetCamera(), Vector3(-2, 0, 0));
    scene.Frame();
    const Image& before = scene.Capture();
    const Scene::Rgb boxPixel = Scene::PixelOf(before, std::uint32_t(boxCentre.x), std::uint32_t(boxCentre.y));
    EXPECT_TRUE(Near(boxPixel, Scene::Rgb{255, 0, 0})) << "the box shows the texture made on the loading thread";
    EXPECT_EQ(0, LitAround(before, burstCentre, 40));

    particles->Start();
    scene.Frame(1.0 / 16.0);
    EXPECT_EQ(8u, particles->GetLiveCount());
    EXPECT_GT(LitAround(scene.Capture(), burstCentre, 40), 100);
    EXPECT_EQ(0, scene.ErrorCount());
}

}  // namespace
