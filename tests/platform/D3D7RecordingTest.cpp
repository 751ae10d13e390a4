/*
 * Tests RecordingDriver, which logs each call made through its DirectDraw objects by name and
 * answers from failures queued with FailNext. The tests check call counts and log lines, refused
 * display modes, reference counts that tie surfaces to their DirectDraw, mip chains walked through
 * GetAttachedSurface, lock rules and Blt converting between memory formats. One test writes and
 * clears the log from two threads at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/D3D7_Recording.h"

namespace {

using namespace Platform::D3D7;

// Builds a complex mipmapped A8R8G8B8 texture description; levels goes into mipMapCount, which
// CreateSurface checks against the halvings the size allows.
SurfaceDesc TextureDesc(std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
    SurfaceDesc d;
    d.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat | DescMipMapCount;
    d.caps.caps = CapsTexture | CapsMipMap | CapsComplex;
    d.width = width;
    d.height = height;
    d.mipMapCount = levels;
    d.pixelFormat = MakeFormatA8R8G8B8();
    return d;
}

TEST(RecordingDriver, LogsCallsAndAnswersFromItsScript) {
    RecordingDriver driver;
    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    // The next two TestCooperativeLevel calls fail with ErrorNoExclusiveMode and the third returns
    // Ok; Count still counts all three, so failing calls are logged too.
    driver.FailNext("TestCooperativeLevel", ErrorNoExclusiveMode, 2);
    EXPECT_EQ(dd->TestCooperativeLevel(), ErrorNoExclusiveMode);
    EXPECT_EQ(dd->TestCooperativeLevel(), ErrorNoExclusiveMode);
    EXPECT_EQ(dd->TestCooperativeLevel(), Ok);
    EXPECT_EQ(driver.Count("TestCooperativeLevel"), 3u);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), Ok);
    // A width of 801 is refused with ErrorUnsupportedMode, yet its line is still logged, written
    // as width x height x bits.
    EXPECT_EQ(dd->SetDisplayMode(801, 600, 32, 0, 0), ErrorUnsupportedMode);
    EXPECT_EQ(driver.Lines("SetDisplayMode").back(), "SetDisplayMode 801x600x32");
    EXPECT_EQ(driver.LiveDirectDraws(), 1);
    // Release returns the references left; at zero the DirectDraw is gone, which LiveDirectDraws
    // shows.
    EXPECT_EQ(dd->Release(), 0u);
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
}

// A loader's worker makes surfaces while the main thread draws, and a
// scripted run clears the log at every frame: no line is lost, and a cleared
// log holds only what came after.
TEST(RecordingDriver, TakesLinesFromAWorkerWhileTheMainThreadLogsAndClears) {
    RecordingDriver driver;
    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    // Starts the log empty before the two threads run.
    driver.ClearLog();
    constexpr int Lines = 2000;
    const auto makeSurfaces = [&] {
        for (int i = 0; i < Lines; ++i) {
            Surface* surface = nullptr;
            SurfaceDesc desc = TextureDesc(4, 4, 1);
            // Each surface made is released at once, so the worker leaves nothing holding the
            // DirectDraw.
            if (dd->CreateSurface(desc, &surface) == Ok)
                surface->Release();
        }
    };
    std::thread worker(makeSurfaces);
    for (int i = 0; i < Lines; ++i)
        EXPECT_EQ(dd->TestCooperativeLevel(), Ok);
    worker.join();
    // Both counts equal Lines exactly, so no line from either thread was lost while they logged
    // together.
    EXPECT_EQ(driver.Count("CreateSurface"), std::size_t(Lines));
    EXPECT_EQ(driver.Count("TestCooperativeLevel"), std::size_t(Lines));

    // Second round: the main thread clears the log every tenth call while the worker is still
    // adding lines.
    std::thread clearedWorker(makeSurfaces);
    for (int i = 0; i < Lines; ++i) {
        dd->TestCooperativeLevel();
        if (i % 10 == 0)
            driver.ClearLog();
    }
    clearedWorker.join();
    // With the worker joined, one clear and one call must leave exactly that one line.
    driver.ClearLog();
    dd->TestCooperativeLevel();
    EXPECT_EQ(driver.Log(), std::vector<std::string>{"TestCooperativeLevel"});
    EXPECT_EQ(dd->Release(), 0u);
}

TEST(RecordingDriver, SurfacesHoldTheirDirectDrawUntilReleased) {
    RecordingDriver driver;
    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    Surface* texture = nullptr;
    ASSERT_EQ(dd->CreateSurface(TextureDesc(8, 2, 4), &texture), Ok);
    // Release returns 1 because the texture still holds a reference to the DirectDraw.
    EXPECT_EQ(dd->Release(), 1u);  // the leaked texture keeps it alive
    EXPECT_EQ(driver.LiveDirectDraws(), 1);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
}

TEST(RecordingDriver, MipChainsHalveToTheLastLevel) {
    RecordingDriver driver;
    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    Surface* level = nullptr;
    // Eight by two halves to 4x1, 2x1 and 1x1, a side of 1 staying 1, which is four levels; a
    // fifth would need halving past 1x1, so the create below is refused.
    ASSERT_EQ(dd->CreateSurface(TextureDesc(8, 2, 4), &level), Ok);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    SurfaceCaps mip{CapsTexture | CapsMipMap, 0};
    // Each step releases the level it stands on, so without this extra reference the walk would
    // drop the creation reference of the top level.
    level->AddRef();  // walk with one reference in hand, as the texture code does
    for (Surface* s = level; s;) {
        SurfaceDesc d;
        s->GetSurfaceDesc(&d);
        sizes.emplace_back(d.width, d.height);
        Surface* next = nullptr;
        // GetAttachedSurface hands back the next level with a reference of its own, which the next
        // pass releases.
        Result r = s->GetAttachedSurface(mip, &next);
        s->Release();
        // The smallest level has no attached mip, so ErrorNotFound ends the walk.
        if (Failed(r)) {
            EXPECT_EQ(r, ErrorNotFound);
            break;
        }
        s = next;
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{8, 2}, {4, 1}, {2, 1}, {1, 1}}));
    // The walk gave back every reference it took: the creation one is left.
    EXPECT_EQ(level->Release(), 0u);
    Surface* refused = nullptr;
    EXPECT_EQ(dd->CreateSurface(TextureDesc(8, 2, 5), &refused), ErrorInvalidParams);  // more levels than halvings
    // A refused create leaves the out pointer null.
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(dd->Release(), 0u);
}

TEST(RecordingDriver, BltCopiesAndConvertsMemorySurfaces) {
    RecordingDriver driver;
    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    SurfaceDesc d;
    d.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat;
    d.caps.caps = CapsTexture | CapsSystemMemory;
    d.width = 2;
    d.height = 1;
    d.pixelFormat = MakeFormatA8R8G8B8();
    Surface* staging = nullptr;
    Surface* target = nullptr;
    ASSERT_EQ(dd->CreateSurface(d, &staging), Ok);
    d.pixelFormat = MakeFormatR5G6B5();
    ASSERT_EQ(dd->CreateSurface(d, &target), Ok);
    SurfaceDesc locked;
    ASSERT_EQ(target->Lock(nullptr, &locked, LockWait | LockReadOnly), Ok);  // a new surface is black
    const std::uint8_t black[4] = {};
    EXPECT_EQ(std::memcmp(locked.surface, black, 4), 0);
    target->Unlock(nullptr);
    ASSERT_EQ(staging->Lock(nullptr, &locked, LockWait), Ok);
    // A surface that is already locked refuses a second Lock, and while it is locked it cannot be
    // a Blt source either.
    EXPECT_EQ(staging->Lock(nullptr, &locked, LockWait), ErrorSurfaceBusy);
    const std::uint32_t pixels[2] = {0xFFFF0000, 0xFF0000FF};
    std::memcpy(locked.surface, pixels, 8);
    EXPECT_EQ(target->Blt(nullptr, staging, nullptr, BltWait), ErrorSurfaceBusy);
    ASSERT_EQ(staging->Unlock(nullptr), Ok);
    ASSERT_EQ(target->Blt(nullptr, staging, nullptr, BltWait), Ok);
    ASSERT_EQ(target->Lock(nullptr, &locked, LockWait | LockReadOnly), Ok);
    std::uint16_t out[2];
    std::memcpy(out, locked.surface, 4);
    // Red 0xFFFF0000 becomes 0xF800 and blue 0xFF0000FF becomes 0x001F in R5G6B5.
    EXPECT_EQ(out[0], 0xF800);
    EXPECT_EQ(out[1], 0x001F);
    target->Unlock(nullptr);
    target->Release();
    staging->Release();
    EXPECT_EQ(dd->Release(), 0u);
}

}  // namespace
