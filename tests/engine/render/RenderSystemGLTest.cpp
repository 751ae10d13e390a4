// The render system drawing on the GL backend under the test display: what
// reaches the back buffer, read back through CaptureScreen with tolerances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "engine/Quaternion.h"
#include "engine/TimerManager.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "tests/support/RenderSystemFixture.h"

namespace {

using namespace RenderTest;

// Colours are packed with alpha in the top byte, then red, green and blue. So 0xFF00FF00 is opaque
// green, and the rgb lambda in the rewrite test unpacks them the same way.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, White = 0xFFFFFFFF;
// Must match the clear colour set in SetUp, (0, 0, 1, 1), because FindMarker and the probes treat
// any pixel near it as untouched.
const Rgb Background{0, 0, 255};

// Each test here gets a render system, a camera manager, a light manager and a camera whose world
// units are back-buffer pixels. It runs whole frames through BeginFrame and EndFrame and reads
// each one back with Capture.
class RenderSystemPixelTest : public RenderSystemGLTest {
protected:
    void SetUp() override {
        RenderSystemGLTest::SetUp();
        // The render system has to exist before the managers are built, since both take
        // renderSystem.get().
        MakeRenderSystem();
        cameras = std::make_unique<CameraManager>(&log, window.get(), renderSystem.get());
        lights = std::make_unique<LightManager>(&log, renderSystem.get());
        // An orthographic camera over the whole back buffer: world units are
        // pixels, x right, y up.
        pixelCamera = cameras->CreateCamera(1);
        // The view is exactly as wide and high as the back buffer, so one world unit is one pixel.
        // The full-reset test updates these sizes when the mode changes.
        pixelCamera->orthographicWidth = float(Width);
        pixelCamera->orthographicHeight = float(Height);
        // The tests draw at z 0, ±100 and 40, which lie between these two planes.
        pixelCamera->nearPlane = 500;
        pixelCamera->farPlane = -500;
        renderSystem->SetClearColor(Vector4(0, 0, 1, 1));
    }
    void TearDown() override {
        // The managers were given pointers to the fixture's log, window and render system, so they
        // are released before the base TearDown.
        lights.reset();
        cameras.reset();
        RenderSystemGLTest::TearDown();
    }

    // The start of a frame as the engine runs it, drawing through camera.
    void BeginFrame(Camera* camera) {
        // The managers are updated first, then BeginScene starts the frame, and the camera is
        // applied only inside the scene.
        cameras->Update();
        lights->Update();
        renderSystem->BeginScene();
        cameras->ApplyCamera(camera, 0);
    }
    void EndFrame() {
        // Capture is called only after both calls, so every check reads a frame that has been
        // ended and presented.
        renderSystem->EndScene();
        renderSystem->SwapBuffers();
    }

    // One probe: a pixel counted from the bottom-left corner, and the colour expected there within
    // NearRgb's default tolerance.
    struct ExpectedPixel {
        std::uint32_t x, y;
        Rgb color;
    };
    void ExpectPixels(std::initializer_list<ExpectedPixel> expected) {
        // A single capture serves every probe, so all of them check the same frame.
        Image frame;
        Capture(frame);
        for (const ExpectedPixel& p : expected)
            EXPECT_TRUE(NearRgb(PixelOf(frame, p.x, p.y), p.color)) << "at " << p.x << ", " << p.y;
    }

    // The centre of the pixels that differ from the background, as a point
    // in pixel coordinates from the bottom-left corner (pixel i covers i..i+1).
    bool FindMarker(float& x, float& y) {
        Image frame;
        Capture(frame);
        double sumX = 0, sumY = 0;
        int count = 0;
        for (std::uint32_t py = 0; py < Height; ++py)
            for (std::uint32_t px = 0; px < Width; ++px)
                if (!NearRgb(PixelOf(frame, px, py), Background, 40)) {
                    // Worked example from the orthographic case: a marker of half-size 3 at x 123
                    // spans 120..126, which covers pixels 120 to 125. Their centres 120.5 to 125.5
                    // average to 123.
                    sumX += px + 0.5;
                    sumY += py + 0.5;
                    ++count;
                }
        // When no pixel differs there is no marker, and x and y keep the values the caller passed
        // in.
        if (count == 0) return false;
        x = float(sumX / count);
        y = float(sumY / count);
        return true;
    }

    std::unique_ptr<CameraManager> cameras;
    std::unique_ptr<LightManager> lights;
    // The camera belongs to cameras and stays valid until TearDown resets that manager.
    Camera* pixelCamera = nullptr;
};

// This test builds the render system without the pixel fixture's managers and draws through its
// own camera from MakePixelCamera.
TEST_F(RenderSystemGLTest, ClearsDrawsAQuadAndPresents) {
    MakeRenderSystem();
    ASSERT_TRUE(renderSystem->IsDeviceReady());
    ASSERT_NE(renderSystem->GetDevice(), nullptr);
    EXPECT_GE(renderSystem->GetTextureStages(), 1u);

    // Scaled to bytes, 0.2, 0.4 and 0.6 of 255 give 51, 102 and 153, which the background probes
    // below expect within 1.
    renderSystem->SetClearColor(Vector4(0.2f, 0.4f, 0.6f, 1.0f));
    std::unique_ptr<Camera> camera = MakePixelCamera();
    renderSystem->BeginScene();
    camera->Apply();
    // The quad spans x 100..200 and y 100..150. The probe at (150, 125) lies inside it; (150, 160)
    // and (150, 90) lie just above and below it.
    DrawRect(100, 100, 200, 150, 0, Red);
    renderSystem->EndScene();
    renderSystem->SwapBuffers();

    Image frame;
    Capture(frame);
    ASSERT_EQ(frame.GetWidth(), Width);
    ASSERT_EQ(frame.GetHeight(), Height);
    // At 32 bits each pixel has four bytes, and the fourth byte is the one checked below.
    ASSERT_EQ(frame.GetBitsPerPixel(), 32u);
    EXPECT_TRUE(NearRgb(PixelOf(frame, 20, 20), Rgb{51, 102, 153}, 1));
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 125), Rgb{255, 0, 0}));
    // Rows run from the bottom: the quad's top edge is at y 150.
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 160), Rgb{51, 102, 153}, 1));
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 90), Rgb{51, 102, 153}, 1));
    // The fourth byte is 255 minus the back buffer's (opaque) alpha.
    EXPECT_EQ(frame.GetData()[3], 0);
    // Nothing logged while the frame was made or read may contain this text.
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

// The marker's measured centre must land within one pixel of where CameraManager::Project puts the
// world point. This is checked for a turned perspective camera and for the pixel camera.
TEST_F(RenderSystemPixelTest, MarkerAtAWorldPointLandsOnTheProjectedPixel) {
    Camera* level = cameras->CreateCamera(0);
    level->nearPlane = 50;
    level->farPlane = 2000;
    level->SetPosition(Vector3(30, 40, 200));
    // A turn of 0.3 about y is combined with -0.2 about x, so the camera axes lie off every world
    // axis.
    level->orientation = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.3f).Multiply(
        Quaternion::FromAxisAngle(Vector3(1, 0, 0), -0.2f));
    struct Case {
        const char* name;
        Camera* camera;
        Vector3 point;
        float size;  // half the marker's side, world units
    } cases[] = {
        {"level camera", level, Vector3(-20, 10, -60), 1.0f},
        {"level camera, off-centre", level, Vector3(-90, 70, -150), 1.5f},
        {"orthographic", pixelCamera, Vector3(123, 321, 40), 3.0f},
    };
    // Each case draws its own frame, so the clear at BeginFrame removes the previous marker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginFrame(c.camera);
        // The marker faces the camera: its corners lie along the camera's axes.
        Vector3 right = c.camera->GetXAxis() * c.size, up = c.camera->GetYAxis() * c.size;
        Vector3 p = c.point;
        DrawQuad(p.Subtract(right).Subtract(up), p.Add(right).Subtract(up), p.Add(right).Add(up),
                 p.Subtract(right).Add(up), c.camera->GetZAxis(), Red);
        EndFrame();
        // The expected point is in the same bottom-left pixel coordinates that FindMarker returns.
        Vector2 expected = cameras->Project(c.camera, c.point);
        float x = 0, y = 0;
        ASSERT_TRUE(FindMarker(x, y));
        EXPECT_NEAR(x, expected.x, 1.0f);
        EXPECT_NEAR(y, expected.y, 1.0f);
    }
}

// Each cull mode is tested on one quad of each winding, drawn side by side in the same frame.
TEST_F(RenderSystemPixelTest, CullModesDropTheRightWinding) {
    struct Case {
        std::uint32_t cull;
        bool counterClockwiseDrawn, clockwiseDrawn;
    } cases[] = {{CullModeNone, true, true},
                 {CullModeClockwise, true, false},
                 {CullModeCounterClockwise, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        BeginFrame(pixelCamera);
        renderSystem->SetCullMode(c.cull);
        DrawRect(100, 100, 200, 200, 0, Red);  // counter-clockwise on screen
        DrawQuad(Vector3(300, 100, 0), Vector3(300, 200, 0), Vector3(400, 200, 0), Vector3(400, 100, 0),
                 Vector3(0, 0, 1), Red);  // clockwise
        EndFrame();
        Image frame;
        Capture(frame);
        // The pixel check is turned into a bool, so a single expectation covers both the drawn
        // case and the dropped case.
        EXPECT_EQ(NearRgb(PixelOf(frame, 150, 150), Rgb{255, 0, 0}) == true, c.counterClockwiseDrawn);
        EXPECT_EQ(NearRgb(PixelOf(frame, 350, 150), Rgb{255, 0, 0}) == true, c.clockwiseDrawn);
    }
}

// The quad's alpha 0x80 is 128/255, about 0.502. Source alpha with inverse source alpha gives red
// 255·0.502 = 128 and background blue 255·0.498 = 127. InvDestColor with One gives
// (255,0,0)·(1,1,0) + (0,0,255) = (255,0,255). Zero with SourceColor gives blue·0 = 0 on every
// channel.
TEST_F(RenderSystemPixelTest, BlendPairsMixTheQuadWithTheBackground) {
    struct Case {
        std::uint32_t source, destination;
        Rgb expected;
    } cases[] = {
        {BlendFactorSourceAlpha, BlendFactorInvSourceAlpha, {128, 0, 127}},
        {BlendFactorOne, BlendFactorOne, {255, 0, 255}},
        {BlendFactorZero, BlendFactorSourceColor, {0, 0, 0}},
        {BlendFactorDestColor, BlendFactorZero, {0, 0, 0}},
        {BlendFactorInvDestColor, BlendFactorOne, {255, 0, 255}},
        {BlendFactorOne, BlendFactorZero, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case is labelled by source·100 + destination, which is distinct for every row.
        SCOPED_TRACE(c.source * 100 + c.destination);
        BeginFrame(pixelCamera);
        renderSystem->SetAlphaBlend(true);
        renderSystem->SetBlend(c.source, c.destination);
        DrawRect(100, 100, 200, 200, 0, 0x80FF0000);
        // The right quad is drawn with blending off, so it must show plain red whatever the blend
        // pair is.
        renderSystem->SetAlphaBlend(false);
        DrawRect(300, 100, 400, 200, 0, 0x80FF0000);
        EndFrame();
        Image frame;
        Capture(frame);
        // The tolerance of 4 absorbs rounding in the blended channels.
        EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 150), c.expected, 4));
        EXPECT_TRUE(NearRgb(PixelOf(frame, 350, 150), Rgb{255, 0, 0}));
    }
}

TEST_F(RenderSystemPixelTest, DepthTestAndDepthWrite) {
    // Through the pixel camera, a larger z is nearer.
    BeginFrame(pixelCamera);
    renderSystem->SetZ(true);
    DrawRect(100, 100, 200, 200, 100, Green);
    // Red lies farther away and comes second, so the depth test rejects it and (150, 150) stays
    // green.
    DrawRect(100, 100, 200, 200, -100, Red);
    renderSystem->SetZ(false);
    DrawRect(300, 100, 400, 200, 100, Green);
    // With the depth test off the later red simply covers the green, so (350, 150) is red.
    DrawRect(300, 100, 400, 200, -100, Red);
    // Without depth writes the nearer quad leaves nothing to test against.
    renderSystem->SetZ(true);
    renderSystem->SetZWrite(false);
    DrawRect(100, 250, 200, 350, 100, Green);
    renderSystem->SetZWrite(true);
    // Green wrote no depth, so the buffer still holds its cleared value. The farther red passes,
    // and (150, 300) is red.
    DrawRect(100, 250, 200, 350, -100, Red);
    EndFrame();
    ExpectPixels({{150, 150, {0, 255, 0}}, {350, 150, {255, 0, 0}}, {150, 300, {255, 0, 0}}});

    // A frame that ends with depth writes off still gets its depth cleared
    // at the next frame.
    BeginFrame(pixelCamera);
    // The green quad is drawn with depth writes on, and the frame then ends with them switched
    // off.
    DrawRect(100, 100, 200, 200, 100, Green);
    renderSystem->SetZWrite(false);
    EndFrame();
    BeginFrame(pixelCamera);
    renderSystem->SetZWrite(true);
    // If green's depth at 100 had survived, this farther red would be rejected. Red at (150, 150)
    // shows the depth buffer was cleared.
    DrawRect(100, 100, 200, 200, -100, Red);
    EndFrame();
    EXPECT_TRUE(NearRgb(Pixel(150, 150), Rgb{255, 0, 0}));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(RenderSystemPixelTest, StencilDrawsEachPixelOnceUntilCleared) {
    ASSERT_TRUE(renderSystem->HasStencil());
    // The second frame would lose red at (175, 150) if the stencil marks from the first frame
    // survived into it.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        BeginFrame(pixelCamera);
        renderSystem->SetStencil(true);
        DrawRect(100, 100, 200, 200, 0, Red);
        // Green overlaps red over x 150..200 and is rejected wherever red already drew. So (175,
        // 150) stays red, while (225, 150) gets only green.
        DrawRect(150, 100, 250, 200, 0, Green);
        renderSystem->SetStencil(false);
        DrawRect(300, 100, 400, 200, 0, Red);
        // Without the stencil the later green wins in the overlap at (375, 150).
        DrawRect(350, 100, 450, 200, 0, Green);
        EndFrame();
        ExpectPixels({{175, 150, {255, 0, 0}}, {225, 150, {0, 255, 0}}, {375, 150, {0, 255, 0}}});
    }
}

TEST_F(RenderSystemPixelTest, PointLightLightsTheFaceTurnedTowardsIt) {
    Light* light = lights->CreateLight();
    light->type = Light::Point;
    // From the probe at (150, 150, 0) the light lies along (170, 90, 300), about 356 long. That
    // gives a cosine of about 0.84, roughly 215 of 255 before any attenuation.
    light->position = Vector3(320, 240, 300);
    light->ambient = Vector4(0, 0, 0, 1);
    light->diffuse = Vector4(1, 1, 1, 1);
    BeginFrame(pixelCamera);
    // Lighting is applied only around these two quads and taken off before EndFrame, so the next
    // frame draws unlit.
    lights->Apply(1);
    DrawQuad(Vector3(100, 100, 0), Vector3(200, 100, 0), Vector3(200, 200, 0), Vector3(100, 200, 0),
             Vector3(0, 0, 1), White);
    // This quad's normal points along -z, away from the light, so only the black ambient reaches
    // it.
    DrawQuad(Vector3(300, 100, 0), Vector3(400, 100, 0), Vector3(400, 200, 0), Vector3(300, 200, 0),
             Vector3(0, 0, -1), White);
    lights->Apply(0);
    EndFrame();
    Image frame;
    Capture(frame);
    // Facing: lit by the cosine of the angle to the light (well above half).
    Rgb facing = PixelOf(frame, 150, 150);
    EXPECT_GT(facing.r, 150);
    // The light is white, so a lit pixel must be grey, with all three channels equal within 2.
    EXPECT_TRUE(NearRgb(facing, Rgb{facing.r, facing.r, facing.r}, 2));
    EXPECT_TRUE(NearRgb(PixelOf(frame, 350, 150), Rgb{0, 0, 0}, 2));
    // Lighting off: the vertex colour as it stands.
    BeginFrame(pixelCamera);
    DrawRect(100, 100, 200, 200, 0, 0xFF808080);
    EndFrame();
    EXPECT_TRUE(NearRgb(Pixel(150, 150), Rgb{128, 128, 128}, 2));
}

TEST_F(RenderSystemPixelTest, DirectionalLightShinesAlongItsDirection) {
    Light* light = lights->CreateLight();
    light->type = Light::Directional;
    light->ambient = Vector4(0, 0, 0, 1);
    struct Case {
        Vector3 direction;
        bool lit;
    } cases[] = {{Vector3(0, 0, -1), true}, {Vector3(0, 0, 1), false}, {Vector3(0.6f, 0, -0.8f), true}};
    for (const Case& c : cases) {
        // Each case is labelled by the z of its light direction.
        SCOPED_TRACE(c.direction.z);
        light->direction = c.direction;
        BeginFrame(pixelCamera);
        lights->Apply(1);
        DrawRect(100, 100, 200, 200, 0, White);
        lights->Apply(0);
        EndFrame();
        Rgb p = Pixel(150, 150);
        if (c.lit)
            EXPECT_NEAR(p.g, int(-c.direction.z * 255), 4);
        else
            EXPECT_TRUE(NearRgb(p, Rgb{0, 0, 0}, 2));
    }
    // The scene's ambient colour lights every face.
    lights->SetAmbientColor(Vector4(0.5f, 0.5f, 0.5f, 1));
    // With the only light disabled, just the scene ambient of 0.5 remains: 0.5·255 = 127.5, about
    // 128 within 3.
    light->enabled = 0;
    BeginFrame(pixelCamera);
    lights->Apply(1);
    DrawRect(100, 100, 200, 200, 0, White);
    lights->Apply(0);
    EndFrame();
    EXPECT_TRUE(NearRgb(Pixel(150, 150), Rgb{128, 128, 128}, 3));
}

TEST_F(RenderSystemPixelTest, FullResetRemakesTheContextAndDrawingGoesOn) {
    BeginFrame(pixelCamera);
    DrawRect(100, 100, 200, 200, 0, Red);
    EndFrame();
    EXPECT_TRUE(NearRgb(Pixel(150, 150), Rgb{255, 0, 0}));

    config.videoMode = "800x600x32";
    // The configured mode now differs from the current one, so the check asks for a reset.
    renderSystem->CheckVideoMode();
    ASSERT_TRUE(renderSystem->IsResetNeeded());
    renderSystem->ResetDevice(3);
    EXPECT_FALSE(renderSystem->IsResetNeeded());
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
    EXPECT_FALSE(LogHas(log, "PROGRAM ABORTING"));
    EXPECT_EQ(window->GetWidth(), 800u);

    // After the reset the back buffer is 800 x 600, and the camera's size follows so that one unit
    // is still one pixel.
    pixelCamera->orthographicWidth = 800;
    pixelCamera->orthographicHeight = 600;
    BeginFrame(pixelCamera);
    DrawRect(600, 400, 700, 500, 0, Green);
    EndFrame();
    Image frame;
    Capture(frame);
    ASSERT_EQ(frame.GetWidth(), 800u);
    EXPECT_TRUE(NearRgb(PixelOf(frame, 650, 450), Rgb{0, 255, 0}));
    // The red quad drawn before the reset is gone, and the new frame's clear shows at (150, 150).
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 150), Background));
}

TEST_F(RenderSystemPixelTest, TexturesLookTheSameAfterAFullReset) {
    TimerManager timers;
    TextureManager textures(&log, &files, &config, &timers, renderSystem.get());
    // 2 x 2 texels, row 0 (v = 0, the bottom) red and green, row 1 blue and white.
    auto* image = new Image;
    image->Create(&log, 2, 2, 24);
    // Three bytes per texel, in the same order as the colours named above: red, green, blue,
    // white.
    const std::uint8_t texels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::memcpy(image->GetData(), texels, sizeof texels);
    Texture2D* texture = textures.AddTexture(true, false, "data\\quads.tga", "", image, nullptr);
    ASSERT_NE(texture, nullptr);

    auto drawTextured = [&] {
        BeginFrame(pixelCamera);
        renderSystem->SetTexture(0, texture);
        // Point filtering gives each quarter of the quad the colour of exactly one texel.
        renderSystem->SetTextureFilter(0, TextureFilterPoint);
        std::unique_ptr<VertexBuffer> vertices(renderSystem->CreateVertexBuffer(true, VertexFormatVertex, 4));
        std::unique_ptr<IndexBuffer> indices(renderSystem->CreateIndexBuffer(true, 6));
        Vertex* v = vertices->LockVertices(0, 4);
        // Each row holds x, y, u, v. The probe at (150, 150) falls at u = v = 0.25, in texel (0,
        // 0), which is red. The probe at (250, 250) falls at 0.75, in texel (1, 1), which is
        // white.
        const float corners[4][4] = {{100, 100, 0, 0}, {300, 100, 1, 0}, {300, 300, 1, 1}, {100, 300, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = Vector3(corners[i][0], corners[i][1], 0);
            v[i].normal = Vector3(0, 0, 1);
            v[i].u = corners[i][2];
            v[i].v = corners[i][3];
        }
        vertices->Unlock();
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2.
        const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        indices->SetIndices(0, 6, order);
        renderSystem->DrawIndexedPrimitive(false, indices.get(), vertices.get(), 2);
        renderSystem->SetTexture(0, nullptr);
        EndFrame();
    };
    const std::uint32_t probes[4][2] = {{150, 150}, {250, 150}, {150, 250}, {250, 250}};
    const Rgb expected[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // The second pass draws after a full reset, so it checks the textures rebuilt by that reset.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        drawTextured();
        Image frame;
        Capture(frame);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(NearRgb(PixelOf(frame, probes[i][0], probes[i][1]), expected[i]));
        renderSystem->CheckVideoMode();  // surfaces lost: the reset rebuilds the textures
        renderSystem->ResetDevice(3);
    }
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
    EXPECT_FALSE(LogHas(log, "PROGRAM ABORTING"));
    // The texture is released through its manager before the manager leaves scope.
    textures.ReleaseTexture(texture);
}

TEST_F(RenderSystemPixelTest, LostSceneIsRestoredAndDrawn) {
    // The next BeginScene reports lost surfaces. The red probe below shows the frame still
    // recovers and draws.
    Platform::D3D7::GetGLDriver().FailNextBeginScene(Platform::D3D7::ErrorSurfaceLost);
    BeginFrame(pixelCamera);
    DrawRect(100, 100, 200, 200, 0, Red);
    EndFrame();
    EXPECT_TRUE(NearRgb(Pixel(150, 150), Rgb{255, 0, 0}));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));

    // The first Refresh sees the injected loss of exclusive mode and leaves the device not ready.
    // The second Refresh brings it back.
    Platform::D3D7::GetGLDriver().InjectCooperativeResult(Platform::D3D7::ErrorNoExclusiveMode, 1);
    renderSystem->Refresh();
    EXPECT_FALSE(renderSystem->IsDeviceReady());
    renderSystem->Refresh();
    EXPECT_TRUE(renderSystem->IsDeviceReady());
}

// Three quads side by side, 100 x 100 pixels from (100, 100), each of its
// own colour: 12 coloured vertices and 18 indices (a triangle list). The
// vertices are written through Lock, and unlocked after when asked.
void WriteThreeQuads(VertexBuffer& vertices, const std::uint32_t (&colours)[3], bool unlock = true) {
    // The first 12 records are filled, four corners per quad going counter-clockwise with y up.
    ColorVertex* v = vertices.LockColorVertices(0, 12);
    for (int quad = 0; quad < 3; ++quad) {
        // For quad 2: x0 = 100 + 200 = 300 and x1 = 400, so the probe at x 350 lands inside it.
        const float x0 = 100.0f + 100.0f * float(quad), x1 = x0 + 100.0f;
        const float corners[4][2] = {{x0, 100}, {x1, 100}, {x1, 200}, {x0, 200}};
        for (int corner = 0; corner < 4; ++corner) {
            // Record quad·4 + corner; for example quad 1, corner 2 is record 6.
            ColorVertex& record = v[quad * 4 + corner];
            record.position = Vector3(corners[corner][0], corners[corner][1], 0);
            record.normal = Vector3(0, 0, 1);
            record.color = colours[quad];
        }
    }
    // When unlock is false the block is left locked, so the caller can draw while it is still
    // locked.
    if (unlock) vertices.Unlock();
}

void WriteThreeQuadIndices(IndexBuffer& indices) {
    std::uint32_t order[18];
    for (std::uint32_t quad = 0; quad < 3; ++quad) {
        const std::uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
        // Quad 1 yields indices 4, 5, 6, 4, 6, 7, which are its own four corners.
        for (std::uint32_t i = 0; i < 6; ++i) order[quad * 6 + i] = quad * 4 + corners[i];
    }
    indices.SetIndices(0, 18, order);
}

::testing::AssertionResult SamePicture(const Image& a, const Image& b) {
    // A difference in size or depth is reported before any byte is compared.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
        return ::testing::AssertionFailure() << "the pictures differ in size or depth";
    const size_t bytes = size_t(a.GetWidth()) * a.GetHeight() * a.GetBytesPerPixel();
    for (size_t i = 0; i < bytes; ++i)
        if (a.GetData()[i] != b.GetData()[i])
            return ::testing::AssertionFailure() << "the pictures differ first at byte " << i;
    return ::testing::AssertionSuccess();
}

TEST_F(RenderSystemPixelTest, UnchangedGeometryIsDrawnFromDeviceBuffersAlikeBeforeAndAfterAReset) {
    // The driver's counters only ever grow during the test, so every expectation below is a
    // running total.
    const Platform::D3D7::GLDriver& gl = Platform::D3D7::GetGLDriver();
    auto drawFrame = [&](IndexBuffer& indices, VertexBuffer& vertices, Image& picture) {
        BeginFrame(pixelCamera);
        renderSystem->DrawIndexedPrimitive(false, &indices, &vertices, 6);
        EndFrame();
        Capture(picture);
    };
    std::unique_ptr<VertexBuffer> vertices(renderSystem->CreateVertexBuffer(true, VertexFormatColorVertex, 12));
    std::unique_ptr<IndexBuffer> indices(renderSystem->CreateIndexBuffer(true, 18));
    WriteThreeQuads(*vertices, {Red, Green, White});
    WriteThreeQuadIndices(*indices);

    // The same quads drawn from memory: blocks locked while drawn stay there.
    std::unique_ptr<VertexBuffer> lockedVertices(renderSystem->CreateVertexBuffer(*vertices));
    std::unique_ptr<IndexBuffer> lockedIndices(renderSystem->CreateIndexBuffer(*indices));
    // Both blocks stay locked over their whole range while drawn, so the draw must come from
    // memory.
    lockedVertices->Lock(0, 12);
    lockedIndices->Lock(0, 18);
    Image fromMemory;
    drawFrame(*lockedIndices, *lockedVertices, fromMemory);
    EXPECT_EQ(gl.DrawsFromMemory(), 1u);
    EXPECT_EQ(gl.BufferUploads(), 0u);
    EXPECT_TRUE(NearRgb(PixelOf(fromMemory, 150, 150), Rgb{255, 0, 0}));
    EXPECT_TRUE(NearRgb(PixelOf(fromMemory, 250, 150), Rgb{0, 255, 0}));
    EXPECT_TRUE(NearRgb(PixelOf(fromMemory, 350, 150), Rgb{255, 255, 255}));
    // x 450 lies beyond the third quad, which ends at 400.
    EXPECT_TRUE(NearRgb(PixelOf(fromMemory, 450, 150), Background));

    // Both blocks go up at their first draw and stay up while unchanged.
    Image first, second;
    drawFrame(*indices, *vertices, first);
    // Two uploads: one for the vertex block and one for the index block.
    EXPECT_EQ(gl.BufferUploads(), 2u);
    drawFrame(*indices, *vertices, second);
    EXPECT_EQ(gl.BufferUploads(), 2u);
    EXPECT_EQ(gl.DrawsFromBuffers(), 2u);
    // The pictures must match byte for byte, whether the draw came from memory or from device
    // buffers.
    EXPECT_TRUE(SamePicture(fromMemory, first));
    EXPECT_TRUE(SamePicture(fromMemory, second));

    // A full reset makes a new context: the buffers of the old one are
    // released with it (nothing keeps the DirectDraw object), and the
    // blocks go up again at their next draw.
    renderSystem->CheckVideoMode();
    renderSystem->ResetDevice(3);
    EXPECT_FALSE(LogHas(log, "PROGRAM ABORTING"));
    Image afterReset;
    drawFrame(*indices, *vertices, afterReset);
    // The two blocks go up once more, giving 4 uploads in all, and the third draw from buffers is
    // counted.
    EXPECT_EQ(gl.BufferUploads(), 4u);
    EXPECT_EQ(gl.DrawsFromBuffers(), 3u);
    EXPECT_TRUE(SamePicture(fromMemory, afterReset));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(RenderSystemPixelTest, GeometryRewrittenBetweenFramesShowsEachFramesContents) {
    const Platform::D3D7::GLDriver& gl = Platform::D3D7::GetGLDriver();
    std::unique_ptr<VertexBuffer> vertices(renderSystem->CreateVertexBuffer(true, VertexFormatColorVertex, 12));
    std::unique_ptr<IndexBuffer> indices(renderSystem->CreateIndexBuffer(true, 18));
    WriteThreeQuadIndices(*indices);
    struct Step {
        bool rewrite;
        std::uint32_t colours[3];
        bool keepLocked;  // the step's writes stay locked over its draw
        bool fromBuffer;  // the vertices are drawn from their device buffer
    };
    const std::uint32_t Blue = 0xFF0000FF, Black = 0xFF000000;
    const Step steps[] = {
        {true, {Red, Green, White}, false, true},   // written once: uploaded at the first draw
        {true, {Green, White, Red}, false, false},  // written before two draws in a row
        {true, {White, Red, Green}, false, false},
        {true, {Black, Blue, Red}, true, false},    // written and drawn while locked
        {false, {Black, Blue, Red}, false, false},  // unlocked: the unlock counts as a write
        {false, {Black, Blue, Red}, false, true},   // left alone: uploaded again
        {false, {Black, Blue, Red}, false, true},
    };
    // For example 0xFF0000FF unpacks to {0, 0, 255}; the alpha byte is dropped.
    auto rgb = [](std::uint32_t argb) {
        return Rgb{int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
    };
    // This is the running total of draws from buffers that the steps expect.
    std::uint32_t drawsFromBuffers = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (step.rewrite) WriteThreeQuads(*vertices, step.colours, !step.keepLocked);
        // A step after a locked step unlocks the buffer without rewriting it.
        if (!step.keepLocked && vertices->IsLocked()) vertices->Unlock();
        BeginFrame(pixelCamera);
        renderSystem->DrawIndexedPrimitive(false, indices.get(), vertices.get(), 6);
        EndFrame();
        drawsFromBuffers += step.fromBuffer ? 1 : 0;
        // This check comes before SCOPED_TRACE, so it carries its own step label.
        EXPECT_EQ(gl.DrawsFromBuffers(), drawsFromBuffers) << "step " << i;
        SCOPED_TRACE("step " + std::to_string(i));
        ExpectPixels({{150, 150, rgb(step.colours[0])}, {250, 150, rgb(step.colours[1])},
                      {350, 150, rgb(step.colours[2])}});
    }
    EXPECT_EQ(gl.BufferUploads(), 3u);  // the indices once, the vertices twice
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(RenderSystemGLTest, FailingHardwareDeviceFallsBackToSoftwareAndDraws) {
    // Only creation of the transform-and-lighting hardware device is made to fail.
    Platform::D3D7::GetGLDriver().FailCreateDevice(Platform::D3D7::TnLHalDeviceGuid, true);
    MakeRenderSystem();
    EXPECT_FALSE(static_cast<DeviceInfo_D3D7*>(renderSystem->GetCurrentAdapter()->currentDevice)->hardware);
    EXPECT_TRUE(LogHas(log, "Switching to the software rasterizer"));
    // Nothing is drawn; the green clear alone shows that the software device presents frames.
    renderSystem->SetClearColor(Vector4(0, 1, 0, 1));
    renderSystem->BeginScene();
    renderSystem->EndScene();
    renderSystem->SwapBuffers();
    EXPECT_TRUE(NearRgb(Pixel(10, 10), Rgb{0, 255, 0}));
}

}  // namespace
