// Textures and shaders on the GL device: level texels read back from GL,
// and what only drawn pixels show (sampling, filtering, grid cells).

#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/Texture2D_D3D7.h"
#include "engine/render/TextureManager.h"
#include "engine/TimerManager.h"
#include "platform/D3D7_GL.h"
#include "tests/support/RenderSystemFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace RenderTest;
namespace D3D7 = Platform::D3D7;

// Exercises textures and shaders on the GL-backed device. Each test calls Start to build the
// render system, a ShaderManager sharing the fixture's log, files, timers and config, and a pixel
// camera. It then either reads mip levels back with ReadLevel, or draws a white textured quad with
// DrawTexturedFrame and inspects the resulting pixels. MakeImage and SaveSolid build test images
// in memory, or as BMP data files that shaders load by name. TearDown drops the shader manager
// before the base fixture's teardown, and most tests end by checking that no log message contains
// "Direct3D Subsystem (".
class TextureGLTest : public RenderSystemGLTest {
protected:
    // The shader manager was given the render system's pointer in Start, so it is destroyed first,
    // before the base fixture's teardown runs.
    void TearDown() override {
        shaders.reset();
        RenderSystemGLTest::TearDown();
    }

    void Start() {
        MakeRenderSystem();
        ASSERT_TRUE(renderSystem->IsDeviceReady());
        // Textures() reaches this manager's own texture manager, so textures added directly and
        // textures loaded by shaders go through the same manager.
        shaders = std::make_unique<ShaderManager>(&log, &files, &timers, &config, renderSystem.get());
        camera = MakePixelCamera();
    }

    TextureManager* Textures() { return shaders->GetTextureManager(); }

    // An image whose pixel (x, y) has the bytes pattern(x, y, channel).
    template <class Pattern>
    std::unique_ptr<Image> MakeImage(std::uint32_t width, std::uint32_t height, std::uint32_t bits, Pattern pattern) {
        auto image = std::make_unique<Image>();
        image->Create(&log, width, height, bits);
        // Pixels are packed tightly at bits / 8 bytes each, row after row with no padding. Each
        // pattern result is truncated to a byte, so patterns must stay within 0..255 to mean what
        // they say.
        const std::uint32_t bytes = bits / 8;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < bytes; ++c)
                    image->GetData()[(size_t(y) * width + x) * bytes + c] = std::uint8_t(pattern(x, y, c));
        return image;
    }

    // Assumes the texture is a Texture2D_D3D7; the static_cast performs no check.
    static D3D7::Surface* SurfaceOf(Texture2D* texture) { return static_cast<Texture2D_D3D7*>(texture)->GetSurface(); }

    std::vector<std::uint32_t> ReadLevel(Texture2D* texture, std::uint32_t level, std::uint32_t& width, std::uint32_t& height) {
        std::vector<std::uint32_t> texels;
        // A failed read is only a non-fatal test failure, and whatever texels were filled,
        // possibly none, are returned; width and height receive the level's size.
        EXPECT_TRUE(D3D7::ReadTextureLevel(SurfaceOf(texture), level, texels, width, height));
        return texels;
    }

    // A white quad from (x0, y0) to (x1, y1) in pixels, textured from (0, 0)
    // at its bottom left to (1, 1) at its top right, inside a frame.
    void DrawTexturedFrame(float x0, float y0, float x1, float y1) {
        // Each call is one whole frame, from scene begin through the camera, the quad and scene
        // end to the swap, so the quad has been presented before pixels are inspected.
        renderSystem->BeginScene();
        camera->Apply();
        DrawRect(x0, y0, x1, y1, 0, 0xFFFFFFFF);
        renderSystem->EndScene();
        renderSystem->SwapBuffers();
    }

    void SaveSolid(const std::string& name, std::uint32_t size, int red, int green, int blue) {
        // Byte 0 takes red, byte 1 green and byte 2 blue for every pixel of a size x size 24-bit
        // image. The ASSERT below stops only this helper, not the calling test.
        auto image = MakeImage(size, size, 24, [=](std::uint32_t, std::uint32_t, std::uint32_t c) {
            return c == 0 ? red : c == 1 ? green : blue;
        });
        ASSERT_TRUE(image->Save(&files, "data\\" + name));
    }

    TimerManager timers;
    std::unique_ptr<ShaderManager> shaders;
    std::unique_ptr<Camera> camera;
};

// Packs four 0..255 channels as 0xAARRGGBB; for example Argb(150, 50, 9, 200) is 0x963209C8.
std::uint32_t Argb(int a, int r, int g, int b) { return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b); }

TEST_F(TextureGLTest, GLHoldsOpacityInAlphaAndBoxFilteredLevels) {
    Start();
    // Byte 0 of the diffuse varies with both x and y, so misplaced rows or columns show. Its
    // largest value, 10 * 3 + 50 * 3 = 180, still fits in a byte.
    auto diffuse = MakeImage(4, 4, 24, [](std::uint32_t x, std::uint32_t y, std::uint32_t c) { return c == 0 ? 10 * x + 50 * y : c == 1 ? 3 * x : 200; });
    // The 8-bit opacity gives 60 * x + y, at most 183, and is expected back as each texel's alpha.
    auto opacity = MakeImage(4, 4, 8, [](std::uint32_t x, std::uint32_t y, std::uint32_t) { return 60 * x + y; });
    Texture2D* texture = Textures()->AddTexture(false, true, "d.bmp", "o.bmp", diffuse.get(), opacity.get());
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> level0 = ReadLevel(texture, 0, width, height);
    ASSERT_EQ(width, 4u);
    ASSERT_EQ(height, 4u);
    // Level 0 must equal the images texel for texel: opacity in alpha, diffuse byte 0 in red, byte
    // 1 in green and byte 2 in blue, with rows in image order.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(level0[y * 4 + x], Argb(60 * x + y, 10 * x + 50 * y, 3 * x, 200)) << x << "," << y;
    std::vector<std::uint32_t> level1 = ReadLevel(texture, 1, width, height);
    ASSERT_EQ(width, 2u);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            // Recomputes the rounded box filter of the 2 x 2 source block at (2x, 2y). For texel
            // (1, 0) the alphas 120, 180, 121 and 181 sum to 602, and (602 + 2) >> 2 gives 151.
            int a = 0, r = 0, g = 0;
            for (std::uint32_t dy = 0; dy < 2; ++dy)
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    const std::uint32_t sx = 2 * x + dx, sy = 2 * y + dy;
                    a += 60 * sx + sy;
                    r += 10 * sx + 50 * sy;
                    g += 3 * sx;
                }
            // Blue is 200 in all four source texels, so it stays 200 after averaging.
            EXPECT_EQ(level1[y * 2 + x], Argb((a + 2) >> 2, (r + 2) >> 2, (g + 2) >> 2, 200)) << x << "," << y;
        }
    }
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(TextureGLTest, MipRequestedTextureWithMipMappingOffStillSamples) {
    // Mip levels will be requested by the descriptor but are switched off in the config, which is
    // set before Start builds the managers.
    config.useMipMapping = 0;
    Start();
    SaveSolid("red.bmp", 64, 255, 0, 0);
    ShaderUser* user = shaders->CreateShaderUser(ShaderDescriptor(true, "red.bmp", "", true));
    // The texture ends up with a single level even though the descriptor asked for mip mapping.
    ASSERT_FALSE(user->GetShader()->GetTexture(0, 0)->IsMipMapping());
    user->Apply();
    // The stage filter still names mip mapping, so the draw samples a one-level texture with a mip
    // filter.
    ASSERT_EQ(renderSystem->GetTextureFilter(0), std::uint32_t(TextureFilterMipMap));
    // Drawn at half size, so the minifying filter (with mip levels) is used.
    DrawTexturedFrame(100, 100, 132, 132);
    // The 64-texel texture covers only 32 pixels, yet the centre pixel must still be the solid
    // red.
    EXPECT_TRUE(NearRgb(Pixel(116, 116), Rgb{255, 0, 0}));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(TextureGLTest, FilterFollowsTheStageAfterATextureSwitch) {
    Start();
    // Texels alternate 0 and 255 in every channel, so each 2 x 2 texture holds two black and two
    // white texels.
    auto checker = [](std::uint32_t x, std::uint32_t y, std::uint32_t) { return (x + y) % 2 ? 255 : 0; };
    auto imageA = MakeImage(2, 2, 24, checker);
    auto imageB = MakeImage(2, 2, 24, checker);
    Texture2D* a = Textures()->AddTexture(false, false, "a", "", imageA.get(), nullptr);
    Texture2D* b = Textures()->AddTexture(false, false, "b", "", imageB.get(), nullptr);

    // B is first drawn with the linear filter, A with the point filter.
    renderSystem->SetTexture(0, b);
    renderSystem->SetTextureFilter(0, TextureFilterLinear);
    DrawTexturedFrame(0, 0, 128, 128);
    // With two texels across 128 pixels, texel centres fall at x = 32 and x = 96. x = 40 lies
    // between them, so the linear filter gives a mix rather than 0 or 255.
    const Rgb blended = Pixel(40, 64);
    EXPECT_GT(blended.r, 20);
    EXPECT_LT(blended.r, 235);
    renderSystem->SetTexture(0, a);
    renderSystem->SetTextureFilter(0, TextureFilterPoint);
    // Drawing A with the point filter leaves the stage's filter at point for the next bind.
    DrawTexturedFrame(0, 0, 128, 128);

    // Only the texture changes now; B must be sampled with the stage's point filter.
    renderSystem->SetTexture(0, b);
    DrawTexturedFrame(0, 0, 128, 128);
    Image frame;
    Capture(frame);
    // Every eighth pixel across the middle row must be near pure black or white. Pixels 60 and 68
    // sit beside the texel boundary at 64, where a linear result would give intermediate values.
    for (std::uint32_t x = 4; x < 128; x += 8) {
        const Rgb p = PixelOf(frame, x, 64);
        EXPECT_TRUE(p.r < 5 || p.r > 250) << "x " << x << ": " << p.r;
    }
}

TEST_F(TextureGLTest, GridAnimatedQuadShowsTheCellOfItsFrame) {
    Start();
    // 4 x 2 cells of 16 pixels; cell (column, row from the top) has red
    // 60 * column + 10 and green 200 for the top row, 40 for the bottom one.
    auto grid = MakeImage(64, 32, 24, [](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
        // Rows with y >= 16 count as the top row, consistent with texture (0, 0) being drawn at
        // the quad's bottom left; the blue byte is 0 everywhere.
        const std::uint32_t column = x / 16, rowFromTop = y >= 16 ? 0 : 1;
        return c == 0 ? 60 * column + 10 : c == 1 ? (rowFromTop == 0 ? 200 : 40) : 0;
    });
    // Saved as a data file because the shader loads its texture by name.
    ASSERT_TRUE(grid->Save(&files, "data\\grid.bmp"));
    ShaderDescriptor descriptor(false, ShaderStage::AnimationGrid, 4, 2, 8, 8.0f, "grid.bmp", "", true);
    ShaderUser* user = shaders->CreateShaderUser(descriptor);

    struct Step {
        float seconds;
        Rgb cell;
    } steps[] = {{0.3f, Rgb{130, 200, 0}},    // frame 2: column 2, top row
                 {0.35f, Rgb{70, 40, 0}},     // frame 5: column 1, bottom row
                 {0.25f, Rgb{190, 40, 0}}};  // frame 7
    // Advance accumulates time; with the 8.0f rate, 0.3 s is 2.4, frame 2. Then 0.65 s is 5.2,
    // frame 5, column 5 - 4 = 1 of the bottom row. Finally 0.9 s is 7.2, frame 7, column 3 with
    // red 60 * 3 + 10 = 190.
    for (const Step& step : steps) {
        user->Advance(step.seconds);
        user->Apply();
        DrawTexturedFrame(200, 200, 264, 264);
        Image frame;
        Capture(frame);
        // Samples a 5 x 5 lattice with x and y from 204 to 260 in steps of 14, all inside the
        // 200..264 quad and at least 4 pixels from its edges.
        for (std::uint32_t y = 204; y < 262; y += 14)
            for (std::uint32_t x = 204; x < 262; x += 14)
                EXPECT_TRUE(NearRgb(PixelOf(frame, x, y), step.cell, 4)) << "after " << step.seconds << " at " << x << "," << y;
    }
}

TEST_F(TextureGLTest, DeviceResetRestoresEqualTexels) {
    Start();
    // A 32-bit 8 x 8 pattern whose bytes differ by pixel and channel. Values above 255 keep only
    // their low byte, which is enough since only before and after are compared.
    auto diffuse = MakeImage(8, 8, 32, [](std::uint32_t x, std::uint32_t y, std::uint32_t c) { return 17 * x + 5 * y + 40 * c; });
    SaveSolid("solid.bmp", 8, 10, 20, 30);
    // The released diffuse image is handed to the manager to keep, while the second texture is
    // loaded from the saved file. Both ask for mip levels, so each 8 x 8 texture has four: 8, 4, 2
    // and 1.
    Texture2D* kept = Textures()->AddTexture(true, true, "kept", "", diffuse.release(), nullptr);
    Texture2D* loaded = Textures()->AcquireTexture(true, "data\\solid.bmp", "");
    std::uint32_t width = 0, height = 0;
    std::vector<std::vector<std::uint32_t>> before;
    // Records all four levels of each texture in order, kept first, so the running index i below
    // lines up with before.
    for (Texture2D* texture : {kept, loaded})
        for (std::uint32_t level = 0; level < 4; ++level) before.push_back(ReadLevel(texture, level, width, height));

    renderSystem->CheckVideoMode();
    renderSystem->ResetDevice(3);
    // After the reset the device must be ready again, and every level of both textures must match
    // what was read before it.
    ASSERT_TRUE(renderSystem->IsDeviceReady());
    size_t i = 0;
    for (Texture2D* texture : {kept, loaded})
        for (std::uint32_t level = 0; level < 4; ++level, ++i) EXPECT_EQ(ReadLevel(texture, level, width, height), before[i]);
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(TextureGLTest, TexturesMadeOnALoadingThreadAreDrawnOnTheMainThread) {
    Start();
    // Six files with red 0, 40, ..., 200 and full green, plus a blue one drawn by the main thread.
    for (int i = 0; i < 6; ++i) SaveSolid("load" + std::to_string(i) + ".bmp", 16, 40 * i, 255, 0);
    SaveSolid("main.bmp", 16, 0, 0, 255);
    ShaderUser* drawn = shaders->CreateShaderUser(ShaderDescriptor(true, "main.bmp", "", true));

    std::vector<ShaderUser*> loadedUsers(6, nullptr);
    std::atomic<bool> done{false};
    // The loader thread creates six shader users, each loading its texture, while the main thread
    // keeps using the same shader manager.
    std::thread loader([&] {
        for (int i = 0; i < 6; ++i)
            loadedUsers[i] = shaders->CreateShaderUser(ShaderDescriptor(true, "load" + std::to_string(i) + ".bmp", "", true));
        // Set only after all six users are stored, so the main loop runs until the loader's work
        // is done; join then makes loadedUsers visible to this thread.
        done = true;
    });
    // The main thread keeps animating and drawing meanwhile.
    while (!done) {
        // Update, Apply and a full frame run on each pass, so device work on the main thread
        // interleaves with the loads.
        shaders->Update();
        drawn->Apply();
        DrawTexturedFrame(10, 10, 42, 42);
    }
    loader.join();
    // The main texture must still draw blue after the concurrent loads.
    EXPECT_TRUE(NearRgb(Pixel(26, 26), Rgb{0, 0, 255}));
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(loadedUsers[i], nullptr);
        loadedUsers[i]->Apply();
        DrawTexturedFrame(100, 100, 132, 132);
        // Each texture loaded on the other thread must draw its own colour here on the main
        // thread.
        EXPECT_TRUE(NearRgb(Pixel(116, 116), Rgb{40 * i, 255, 0})) << "texture " << i;
    }
    // Seven shaders: six loaded plus the main one.
    EXPECT_EQ(shaders->GetShaderCount(), 7u);
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

}  // namespace
