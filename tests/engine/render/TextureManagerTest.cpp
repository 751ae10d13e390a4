// Textures, the texture cache and shaders on the recording device: the
// surfaces' texels are read back from memory, the device calls from the
// recording's log.

#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/Texture2D_D3D7.h"
#include "engine/render/TextureManager.h"

#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "platform/D3D7_Recording.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Brassmoth;
using TestSupport::TempDir;
namespace D3D7 = Platform::D3D7;

namespace {

// Tests the texture manager, textures and shaders against a recording D3D7 driver installed in
// SetUp. Textures are built from in-memory images or from BMP files saved into a temporary data
// directory. ReadLevels reads their surface chains back level by level through Lock into Level
// records, and device calls are checked against the driver's log. Start builds a render system
// with a bare texture manager, while StartShaders builds one with a shader manager that owns its
// texture manager. TearDown destroys both managers before the render system they were given, then
// uninstalls the driver.
struct Level {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> texels;  // row 0 first (v = 0)
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return texels[std::size_t(y) * width + x]; }
};

// Every level of a texture's surface, read through Lock.
std::vector<Level> ReadLevels(Texture2D* texture) {
    std::vector<Level> levels;
    // Starts at the top level. Each later level is the surface attached with texture and mip-map
    // caps, and the walk stops when none is attached.
    D3D7::Surface* level = static_cast<Texture2D_D3D7*>(texture)->GetSurface();
    while (level != nullptr) {
        D3D7::SurfaceDesc locked;
        // A failed lock records a test failure and returns the levels read so far.
        if (D3D7::Failed(level->Lock(nullptr, &locked, D3D7::LockReadOnly))) {
            ADD_FAILURE() << "Lock failed";
            break;
        }
        Level read;
        read.width = locked.width;
        read.height = locked.height;
        // Each texel copies bits / 8 bytes into the low bytes of a zeroed uint32, so 24-bit texels
        // leave the top byte zero.
        const std::uint32_t bytes = locked.pixelFormat.rgbBitCount / 8;
        for (std::uint32_t y = 0; y < locked.height; ++y) {
            for (std::uint32_t x = 0; x < locked.width; ++x) {
                std::uint32_t texel = 0;
                // Rows are addressed by pitch, which may exceed width * bytes, so any padding at
                // row ends is skipped.
                std::memcpy(&texel, static_cast<std::uint8_t*>(locked.surface) + y * locked.pitch + x * bytes, bytes);
                read.texels.push_back(texel);
            }
        }
        level->Unlock(nullptr);
        levels.push_back(read);
        D3D7::SurfaceCaps caps;
        caps.caps = D3D7::CapsTexture | D3D7::CapsMipMap;
        D3D7::Surface* next = nullptr;
        // No attached surface ends the chain: the smallest level has been read.
        if (D3D7::Failed(level->GetAttachedSurface(caps, &next))) {
            break;
        }
        // Drops the reference GetAttachedSurface took, so the walk holds no reference of its own;
        // the texture's chain keeps the level alive while it is read.
        next->Release();
        level = next;
    }
    return levels;
}

// Each test sets any config or driver fields it needs and only then calls Start or StartShaders,
// since both construct the render system from them.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording driver must be installed before any render system is made; 640x480x32 is
        // the video mode every test starts with.
        D3D7::InstallDriver(&driver);
        config.videoMode = "640x480x32";
    }

    // Destroys in reverse dependency order: both managers hold the render system pointer, and the
    // driver is uninstalled last.
    void TearDown() override {
        shaders.reset();
        textures.reset();
        renderSystem.reset();
        D3D7::InstallDriver(nullptr);
    }

    void Start() {
        renderSystem = std::make_unique<RenderSystem_D3D7>(&log, &config, nullptr, false, false);
        // The texture manager shares the fixture's log, files, config and timers with the render
        // system made above.
        textures = std::make_unique<TextureManager>(&log, &files, &config, &timers, renderSystem.get());
    }

    void StartShaders() {
        renderSystem = std::make_unique<RenderSystem_D3D7>(&log, &config, nullptr, false, false);
        // Builds its own render system as Start does; the texture manager is then the shader
        // manager's, reached through GetTextureManager.
        shaders = std::make_unique<ShaderManager>(&log, &files, &timers, &config, renderSystem.get());
    }

    // An image of width x height whose pixel (x, y) has the bytes
    // pattern(x, y, channel).
    template <class Pattern>
    std::unique_ptr<Image> MakeImage(std::uint32_t width, std::uint32_t height, std::uint32_t bits, Pattern pattern) {
        auto image = std::make_unique<Image>();
        image->Create(&log, width, height, bits);
        // Rows are packed tightly at bits / 8 bytes per pixel, and pattern results are cut to
        // their low byte.
        const std::uint32_t bytes = bits / 8;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < bytes; ++c)
                    image->GetData()[(std::size_t(y) * width + x) * bytes + c] =
                        static_cast<std::uint8_t>(pattern(x, y, c));
        return image;
    }

    // Saves an image as a data file ("data\\" + name, BMP).
    void SaveData(const std::string& name, Image& image) { ASSERT_TRUE(image.Save(&files, "data\\" + name)); }

    void SaveSolid(const std::string& name, std::uint32_t width, std::uint32_t height, int red) {
        // A width x height 24-bit image with red in byte 0 and the other bytes zero.
        auto image = MakeImage(width, height, 24, [red](std::uint32_t, std::uint32_t, std::uint32_t c) {
            return c == 0 ? red : 0;
        });
        SaveData(name, *image);
    }

    // True when any message logged so far has the given type and contains text anywhere in it.
    bool Logged(std::uint32_t type, const std::string& text) const {
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
            LogEntry entry = log.GetMessage(i);
            if (entry.type == type && entry.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Declared first so it outlives everything below. The later members are built in declaration
    // order, so files can use dir and the config can write under dir's path.
    D3D7::RecordingDriver driver;
    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
    FileManager files{&log, dir.Path(), "data"};
    Config config{&log, &files, dir.Path() + "\\cfg", "game", false, "", false, false};
    TimerManager timers;
    std::unique_ptr<RenderSystem_D3D7> renderSystem;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<ShaderManager> shaders;
};

// Packs 0..255 channels as 0xAARRGGBB, the layout ReadLevels yields for the 32-bit texels compared
// here.
std::uint32_t PackedArgb(int a, int r, int g, int b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

TEST_F(TextureManagerTest, OpacityBecomesAlphaAndEveryLevelIsTheBoxFilterOfTheOneBefore) {
    Start();
    // Diffuse byte 0 varies in x and y, byte 1 is a constant 7 and byte 2 a constant 200, so only
    // red and alpha change between levels.
    auto red = [](std::uint32_t x, std::uint32_t y, std::uint32_t c) { return c == 0 ? 10 * x + 50 * y : c == 1 ? 7 : 200; };
    auto alpha = [](std::uint32_t x, std::uint32_t y, std::uint32_t) { return 60 * x + y; };
    auto diffuse = MakeImage(4, 4, 24, red);
    auto opacity = MakeImage(4, 4, 8, alpha);
    Texture2D* texture = textures->AddTexture(false, true, "d.bmp", "o.bmp", diffuse.get(), opacity.get());
    ASSERT_NE(texture, nullptr);
    std::vector<Level> levels = ReadLevels(texture);
    // A 4 x 4 texture with mip levels has three: 4, 2 and 1.
    ASSERT_EQ(levels.size(), 3u);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(levels[0].At(x, y), PackedArgb(60 * x + y, 10 * x + 50 * y, 7, 200)) << x << "," << y;
    // Level 1, texel (1, 0): the 2 x 2 block at (2, 0).
    EXPECT_EQ(levels[1].At(1, 0), PackedArgb((120 + 180 + 121 + 181 + 2) >> 2, (20 + 30 + 70 + 80 + 2) >> 2, 7, 200));
    EXPECT_EQ(levels[2].width, 1u);
    // Four bytes per texel over 16 + 4 + 1 texels is 84 bytes, and the manager counts the same as
    // used video memory since this is its only texture.
    EXPECT_EQ(texture->GetSizeInBytes(), 4u * (16 + 4 + 1));
    EXPECT_EQ(textures->GetUsedVideoMemory(), 4u * (16 + 4 + 1));
}

TEST_F(TextureManagerTest, ShowMipMapsPaintsLevelOneRedAndOpaque) {
    // With this setting the levels below the top are replaced, while level 0 keeps the image's own
    // texels.
    config.showMipMaps = 1;
    Start();
    // A 32-bit image with alpha 9 and 30 in the other three channels.
    auto diffuse = MakeImage(4, 4, 32, [](std::uint32_t, std::uint32_t, std::uint32_t c) { return c == 3 ? 9 : 30; });
    Texture2D* texture = textures->AddTexture(false, true, "d.tga", "", diffuse.get(), nullptr);
    std::vector<Level> levels = ReadLevels(texture);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].At(0, 0), PackedArgb(9, 30, 30, 30));
    // Levels 1 and 2 are pure red with alpha 255, not the filtered values 30 and 9.
    EXPECT_EQ(levels[1].At(1, 1), PackedArgb(255, 255, 0, 0));
    EXPECT_EQ(levels[2].At(0, 0), PackedArgb(255, 255, 0, 0));
}

TEST_F(TextureManagerTest, TexturesAreSharedByKeyAndCounted) {
    Start();
    SaveSolid("wood.bmp", 8, 8, 100);
    Texture2D* first = textures->AcquireTexture(true, "data\\wood.bmp", "");
    // Only the case differs, so the lower-case key matches and the cached texture is returned with
    // its count raised to 2.
    Texture2D* second = textures->AcquireTexture(true, "DATA\\Wood.BMP", "");
    // The mip flag is part of the key, so this is a second texture for the same file.
    Texture2D* plain = textures->AcquireTexture(false, "data\\wood.bmp", "");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, plain);
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    EXPECT_EQ(first->GetName(), "diffuse_data\\wood.bmp_with_mip_mapping");
    EXPECT_EQ(textures->GetTextureCount(), 2u);
    // GetTextures replaces the list's contents; the nullptr placed first must not remain.
    std::vector<Texture2D*> list{nullptr};
    textures->GetTextures(list);
    EXPECT_EQ(list, (std::vector<Texture2D*>{first, plain}));
    const TextureManager::Entry* entry = textures->FindEntry(first->GetName());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->diffuseName, "data\\wood.bmp");
    // Lookup needs the whole key; a prefix finds nothing.
    EXPECT_EQ(textures->FindEntry("diffuse_data\\wood.bmp_with_mip"), nullptr);

    // The first release drops the count from 2 to 1 and keeps the texture; the second release
    // removes it.
    textures->ReleaseTexture(first);
    EXPECT_EQ(textures->GetTextureCount(), 2u);
    textures->ReleaseTexture(first);
    EXPECT_EQ(textures->GetTextureCount(), 1u);
    textures->ReleaseTexture(first);  // gone: nothing happens
    textures->ReleaseTexture(nullptr);
    EXPECT_EQ(textures->GetTextureCount(), 1u);
    // Only the non-mip texture remains, so used memory is exactly its size.
    EXPECT_EQ(textures->GetUsedVideoMemory(), plain->GetSizeInBytes());
}

TEST_F(TextureManagerTest, ImagesAreBroughtToPowersOfTwoAndOpacityToTheDiffuseSize) {
    Start();
    struct Case {
        std::uint32_t width, height, expectedWidth, expectedHeight;
    } cases[] = {{96, 200, 128, 256}, {80, 80, 64, 64}, {384, 4, 512, 4}};
    for (const auto& c : cases) {
        auto image = MakeImage(c.width, c.height, 24, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1; });
        const std::string name = "size" + std::to_string(c.width) + ".bmp";
        Texture2D* texture = textures->AddTexture(false, false, name, "", image.get(), nullptr);
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
        // Every resized image logs the power-of-two warning under its own name.
        EXPECT_TRUE(Logged(LogWarning, "Texture Manager: \"" + name + "\" image size should be power of two"));
    }
    // The 4 x 4 opacity doesn't match the 16 x 16 diffuse, so it is resized in place to 16 x 16,
    // and the far corner still carries alpha 77.
    auto diffuse = MakeImage(16, 16, 24, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1; });
    auto opacity = MakeImage(4, 4, 8, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 77; });
    Texture2D* texture = textures->AddTexture(false, false, "d.bmp", "o.bmp", diffuse.get(), opacity.get());
    EXPECT_TRUE(Logged(LogWarning, "Texture Manager: \"o.bmp\" image size should be the same as \"d.bmp\""));
    EXPECT_EQ(opacity->GetWidth(), 16u);
    EXPECT_EQ(ReadLevels(texture)[0].At(15, 15) >> 24, 77u);
}

TEST_F(TextureManagerTest, DeviceLimitCapsTheSize) {
    // The recording driver's first device reports a limit of 256, set before Start so the render
    // system sees it.
    driver.adapters[0].devices[0].desc.maxTextureWidth = 256;
    driver.adapters[0].devices[0].desc.maxTextureHeight = 256;
    Start();
    ASSERT_EQ(renderSystem->GetMaxTextureWidth(), 256u);
    auto image = MakeImage(1024, 1024, 24, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1; });
    // A 1024 x 1024 image is capped at 256 on both sides.
    Texture2D* texture = textures->AddTexture(false, false, "big.bmp", "", image.get(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 256u);
    EXPECT_EQ(texture->GetHeight(), 256u);
}

TEST_F(TextureManagerTest, MissingDiffuseGivesTheCheckerboardAndMissingOpacityIsDropped) {
    Start();
    // Neither file exists, so the diffuse error is logged and a 64 x 64 checkerboard stands in.
    Texture2D* texture = textures->AcquireTexture(false, "data\\missing.bmp", "data\\missing_a.bmp");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_TRUE(Logged(LogError, "missing.bmp"));
    std::vector<Level> levels = ReadLevels(texture);
    // No opacity: an opaque format, yellow at the bottom left, black beside it.
    EXPECT_EQ(levels[0].At(0, 0) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(levels[0].At(8, 0) & 0xFFFFFF, 0u);
    // Three bytes per texel over a single level, 64 * 64 * 3 = 12288, matching the opaque format
    // with no mip levels, since none were asked for.
    EXPECT_EQ(texture->GetSizeInBytes(), 64u * 64 * 3);
}

TEST_F(TextureManagerTest, MipChainRunsDownToOneByOne) {
    Start();
    // 256 x 64 halves through 128 x 32, 64 x 16, 32 x 8, 16 x 4 and 8 x 2 to 4 x 1. After that the
    // height stays at 1, giving 2 x 1 and 1 x 1, nine levels in all.
    auto diffuse = MakeImage(256, 64, 24, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 5; });
    auto opacity = MakeImage(256, 64, 8, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 5; });
    Texture2D* texture = textures->AddTexture(false, true, "long.bmp", "long_a.bmp", diffuse.get(), opacity.get());
    std::vector<Level> levels = ReadLevels(texture);
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[7].width, 2u);
    EXPECT_EQ(levels[7].height, 1u);
    EXPECT_EQ(levels[8].width, 1u);
    // With opacity every level holds 4 bytes per texel, summed over the nine sizes.
    EXPECT_EQ(texture->GetSizeInBytes(),
              4u * (256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 * 1 + 2 * 1 + 1 * 1));

    // Changed after Start, yet the next texture follows it, so the setting takes effect when a
    // texture is made.
    config.useMipMapping = 0;
    Texture2D* single = textures->AddTexture(false, true, "other.bmp", "", diffuse.get(), nullptr);
    EXPECT_EQ(ReadLevels(single).size(), 1u);
    EXPECT_FALSE(single->IsMipMapping());
    // The key still records the request for mip mapping, not the outcome.
    EXPECT_EQ(single->GetName(), "diffuse_other.bmp_with_mip_mapping");
}

TEST_F(TextureManagerTest, DeviceResetRestoresEqualTexelsFromKeptOrReloadedImages) {
    Start();
    SaveSolid("wall.bmp", 8, 8, 150);
    // The opacity x * 30 + y differs per texel, up to 217, so any misplacement after reloading
    // shows.
    auto opacity = MakeImage(8, 8, 8, [](std::uint32_t x, std::uint32_t y, std::uint32_t) { return x * 30 + y; });
    SaveData("wall_a.bmp", *opacity);
    Texture2D* loaded = textures->AcquireTexture(true, "data\\wall.bmp", "data\\wall_a.bmp");
    // The manager keeps this released 16 x 16 32-bit image to rebuild from, while loaded is
    // rebuilt from its two files.
    Texture2D* kept = textures->AddTexture(true, true, "memory", "",
                                           MakeImage(16, 16, 32, [](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
                                               return x * 16 + y + c;
                                           }).release(),
                                           nullptr);
    const std::vector<Level> loadedBefore = ReadLevels(loaded);
    const std::vector<Level> keptBefore = ReadLevels(kept);
    // Memory in use before the reset, which must be the same afterwards.
    const std::uint32_t size = textures->GetUsedVideoMemory();

    renderSystem->CheckVideoMode();  // the surfaces go with the device
    // After ResetDevice(1) neither texture has a surface; ResetDevice(2) rebuilds them.
    renderSystem->ResetDevice(1);
    EXPECT_FALSE(static_cast<Texture2D_D3D7*>(loaded)->HasSurface());
    EXPECT_FALSE(static_cast<Texture2D_D3D7*>(kept)->HasSurface());
    renderSystem->ResetDevice(2);
    EXPECT_TRUE(static_cast<Texture2D_D3D7*>(loaded)->HasSurface());
    std::vector<Level> loadedAfter = ReadLevels(loaded);
    std::vector<Level> keptAfter = ReadLevels(kept);
    ASSERT_EQ(loadedAfter.size(), loadedBefore.size());
    ASSERT_EQ(keptAfter.size(), keptBefore.size());
    for (std::size_t i = 0; i < loadedBefore.size(); ++i) EXPECT_EQ(loadedAfter[i].texels, loadedBefore[i].texels);
    for (std::size_t i = 0; i < keptBefore.size(); ++i) EXPECT_EQ(keptAfter[i].texels, keptBefore[i].texels);
    EXPECT_EQ(textures->GetUsedVideoMemory(), size);

    // Adding kept images again shares the texture and deletes the new images.
    EXPECT_EQ(textures->AddTexture(true, true, "memory", "",
                                   MakeImage(4, 4, 24, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }).release(),
                                   MakeImage(4, 4, 8, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }).release()),
              kept);
    // The second AddTexture only raised the count.
    EXPECT_EQ(kept->GetReferenceCount(), 2u);

    // A surface dropped alone is made again at its next use.
    static_cast<Texture2D_D3D7*>(kept)->ReleaseSurface();
    // ReadLevels is that next use, and level 0 must match the texels read before the reset.
    EXPECT_EQ(ReadLevels(kept)[0].texels, keptBefore[0].texels);
}

TEST_F(TextureManagerTest, ShaderLoadsSequenceFramesAndFallsBackToOtherExtensions) {
    StartShaders();
    // Sixteen frames, fire00 to fire15 with two-digit numbers, each a solid red equal to its
    // index, saved under data\\fx.
    for (int i = 0; i < 16; ++i) SaveSolid("fx\\fire" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp", 4, 4, i);
    SaveSolid("x.bmp", 4, 4, 1);
    ShaderDescriptor fire;
    // The stage names only the first frame, in different case; the other fifteen names follow from
    // it and appear lower-cased in the keys.
    fire.AddStage(0, ShaderStage::AnimationDiffuseSequence, 1, 1, 16, 16.0f, "FX\\Fire00.bmp", "", 0);
    ShaderUser* user = shaders->CreateShaderUser(fire);
    TextureManager* textures = shaders->GetTextureManager();
    // One texture per frame, so 16 in the manager.
    EXPECT_EQ(textures->GetTextureCount(), 16u);
    EXPECT_EQ(user->GetShader()->GetTexture(0, 15)->GetName(), "diffuse_data\\fx\\fire15.bmp");

    // x.JPG doesn't exist, so the texture is loaded from x.bmp and keyed by that name.
    ShaderDescriptor jpg(false, "x.JPG", "", true);
    ShaderUser* fallback = shaders->CreateShaderUser(jpg);
    EXPECT_EQ(fallback->GetShader()->GetTexture(0, 0)->GetName(), "diffuse_data\\x.bmp");
    // No file is found for y.jpg, so the name stays y.jpg and the 64-wide checkerboard is used.
    ShaderUser* missing = shaders->CreateShaderUser(ShaderDescriptor(false, "y.jpg", "", true));
    EXPECT_EQ(missing->GetShader()->GetTexture(0, 0)->GetName(), "diffuse_data\\y.jpg");
    EXPECT_EQ(missing->GetShader()->GetTexture(0, 0)->GetWidth(), 64u);

    // Releasing the users gives every texture back.
    shaders->ReleaseShaderUser(user);
    shaders->ReleaseShaderUser(fallback);
    shaders->ReleaseShaderUser(missing);
    // After the three releases, every texture acquired for the users has been given back.
    EXPECT_EQ(textures->GetTextureCount(), 0u);
}

TEST_F(TextureManagerTest, TheNamesListedAreTheCacheKeysOfTheTexturesInUse) {
    StartShaders();
    SaveSolid("wood.bmp", 8, 8, 100);
    SaveSolid("wood_alpha.bmp", 8, 8, 200);
    // Wood with opacity is one texture. Plain and again differ only in case and share
    // diffuse_data\\wood.bmp, and gone.bmp is a missing file that still gets an entry.
    ShaderUser* wood = shaders->CreateShaderUser(ShaderDescriptor(false, "Wood.bmp", "wood_alpha.bmp", true));
    ShaderUser* plain = shaders->CreateShaderUser(ShaderDescriptor(false, "wood.bmp", "", true));
    ShaderUser* again = shaders->CreateShaderUser(ShaderDescriptor(false, "WOOD.BMP", "", true));
    ShaderUser* missing = shaders->CreateShaderUser(ShaderDescriptor(false, "gone.bmp", "", true));
    TextureManager* textures = shaders->GetTextureManager();

    // GetTextureNames replaces the list's contents, so the placeholder string must vanish.
    std::vector<std::string> names{"left over"};
    textures->GetTextureNames(names);
    // Three names for four users.
    const std::vector<std::string> expected = {"diffuse_data\\wood.bmp_plus_opacity_data\\wood_alpha.bmp",
                                               "diffuse_data\\wood.bmp", "diffuse_data\\gone.bmp"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names[0], wood->GetShader()->GetTexture(0, 0)->GetName());
    // The list holds one name per texture in the cache.
    EXPECT_EQ(names.size(), textures->GetTextureCount());

    // A texture is listed while a user holds it.
    shaders->ReleaseShaderUser(plain);
    textures->GetTextureNames(names);
    // again still holds the shared wood texture, so the list is unchanged.
    EXPECT_EQ(names, expected);
    shaders->ReleaseShaderUser(again);
    shaders->ReleaseShaderUser(wood);
    textures->GetTextureNames(names);
    // With both wood users released, only the missing texture remains.
    EXPECT_EQ(names, (std::vector<std::string>{"diffuse_data\\gone.bmp"}));
    shaders->ReleaseShaderUser(missing);
    textures->GetTextureNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(TextureManagerTest, ApplySetsTheUsersStatesAndClearsFurtherStagesOnce) {
    StartShaders();
    SaveSolid("a.bmp", 4, 4, 1);
    SaveSolid("b.bmp", 8, 8, 2);
    // The recording device offers four texture stages.
    ASSERT_EQ(renderSystem->GetTextureStages(), 4u);
    ShaderDescriptor two;
    // These two stages bind a and b to stages 0 and 1, as the null bound on stage 1 below shows.
    two.AddSimpleStage(0, "a.bmp", "", 1);
    two.AddSimpleStage(0, "b.bmp", "", 1);
    ShaderUser* twoStages = shaders->CreateShaderUser(two);
    // One stage using b.bmp for both diffuse and opacity, with a U scale of 2.
    ShaderDescriptor one(true, "b.bmp", "b.bmp", true);
    one.GetStage(0).scaleU = 2.0f;
    ShaderUser* oneStage = shaders->CreateShaderUser(one);

    twoStages->Apply();
    // Only the calls made by the second Apply are recorded.
    driver.ClearLog();
    oneStage->Apply();
    // Stage 1, left bound by twoStages, is cleared; stages 2 and 3 were never set and get no call.
    EXPECT_EQ(driver.Lines("SetTexture"), (std::vector<std::string>{"SetTexture 0 8x8", "SetTexture 1 null"}));
    EXPECT_EQ(driver.Lines("RS 27"), (std::vector<std::string>{"RS 27=1"}));  // blending on
    EXPECT_EQ(driver.Count("TSS 0 18=3"), 1u);  // linear between mip levels
    EXPECT_EQ(driver.Count("TSS 0 13=3"), 1u);  // clamp
    // The U scale of 2 is sent as one texture transform for stage 0.
    EXPECT_EQ(driver.Count("XFORM TEX0"), 1u);
    EXPECT_TRUE(renderSystem->GetAlphaBlend());
    EXPECT_EQ(renderSystem->GetBlendSource(), 4u);
    EXPECT_EQ(renderSystem->GetTexture(0), oneStage->GetShader()->GetTexture(0, 0));

    driver.ClearLog();
    oneStage->Apply();
    // Applying the same user again changes no state, so the device sees no calls at all.
    EXPECT_TRUE(driver.Log().empty());
}

TEST_F(TextureManagerTest, ApplyBindsTheCurrentFrameOfASequence) {
    StartShaders();
    for (int i = 0; i < 4; ++i) SaveSolid("s" + std::to_string(i) + ".bmp", 4, 4, i);
    ShaderDescriptor sequence;
    // With the 4.0f rate, 0.5 s advances to frame 2, as the assert requires.
    sequence.AddStage(0, ShaderStage::AnimationDiffuseSequence, 1, 1, 4, 4.0f, "s0.bmp", "", 1);
    ShaderUser* user = shaders->CreateShaderUser(sequence);
    user->Advance(0.5f);
    ASSERT_EQ(user->GetStage(0).currentFrame, 2u);
    user->Apply();
    // Apply binds the texture of the current frame, not frame 0.
    EXPECT_EQ(renderSystem->GetTexture(0), user->GetShader()->GetTexture(0, 2));
    EXPECT_EQ(renderSystem->GetTexture(0)->GetName(), "diffuse_data\\s2.bmp");
}

}  // namespace
