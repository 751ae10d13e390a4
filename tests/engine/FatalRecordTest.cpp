// The recorded-fatal slot: what a fault met at shutdown leaves behind once
// the engine and its log are gone.

#include "engine/FatalRecord.h"

#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D_D3D7.h"
#include "engine/render/TextureManager.h"
#include "platform/D3D7.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Brassmoth;

namespace {

class FatalRecordTest : public ::testing::Test {
protected:
    // The slot is shared by the whole process, so it is cleared before and after each test to keep
    // one test's record out of the next.
    FatalRecordTest() { ClearRecordedFatal(); }
    ~FatalRecordTest() override { ClearRecordedFatal(); }
};

TEST_F(FatalRecordTest, KeepsTheFirstTextUntilCleared) {
    EXPECT_EQ(RecordedFatal(), "");
    RecordFatal("first");
    // The first record wins; a second call while the slot is filled changes nothing.
    RecordFatal("second");
    EXPECT_EQ(RecordedFatal(), "first");

    ClearRecordedFatal();
    EXPECT_EQ(RecordedFatal(), "");
    // Clearing opens the slot again, so the next record is kept.
    RecordFatal("third");
    EXPECT_EQ(RecordedFatal(), "third");
}

TEST_F(FatalRecordTest, ThreadsRacingToRecordLeaveExactlyOneOfTheirTexts) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] {
            // Eight threads each try 200 times. The kept text must be one whole "thread N", never
            // a mix of two writes.
            for (int n = 0; n < 200; ++n) RecordFatal("thread " + std::to_string(i));
        });
    for (std::thread& thread : threads) thread.join();
    const std::string kept = RecordedFatal();
    ASSERT_EQ(kept.rfind("thread ", 0), 0u) << kept;
    // Each i is a single digit, so every whole text has the length of "thread 0".
    EXPECT_EQ(kept.size(), std::string("thread 0").size());
}

class EngineShutdownFatalTest : public TestSupport::EngineFixture {
protected:
    // Engine shutdown records into the same slot, so it is cleared around every test here too.
    EngineShutdownFatalTest() { ClearRecordedFatal(); }
    ~EngineShutdownFatalTest() override { ClearRecordedFatal(); }
};

// A reference the game kept past the engine's end: taken while the engine
// runs, given back only after it is gone.
struct Leak {
    const char* what;
    // Returns the object after adding the test's own reference, which keeps it referenced through
    // shutdown.
    std::function<Platform::D3D7::Object*(Engine&)> keep;
    // The exact text that shutdown is expected to record and log.
    const char* fatal;
};

TEST_F(EngineShutdownFatalTest, AReferenceLeftAtShutdownIsRecordedAndOutlivesTheEngine) {
    const std::vector<Leak> leaks = {
        {"a device reference",
         [](Engine& e) -> Platform::D3D7::Object* {
             Platform::D3D7::Device* device = static_cast<RenderSystem_D3D7*>(e.GetRenderSystem())->GetDevice();
             device->AddRef();
             return device;
         },
         "RenderSystem_D3D7: device object is still referenced"},
        {"a texture's surface",
         [](Engine& e) -> Platform::D3D7::Object* {
             Texture2D* texture =
                 e.GetShaderManager()->GetTextureManager()->AcquireTexture(false, "data\\missing.bmp", "");
             Platform::D3D7::Surface* surface = static_cast<Texture2D_D3D7*>(texture)->GetSurface();
             surface->AddRef();
             return surface;
         },
         "RenderSystem_D3D7: DirectDraw object is still referenced"},
    };
    for (const Leak& leak : leaks) {
        SCOPED_TRACE(leak.what);
        // The slot is cleared per case, so the second leak is not hidden behind the first one's
        // record.
        ClearRecordedFatal();
        Engine& e = Build();
        Platform::D3D7::Object* kept = leak.keep(e);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(RecordedFatal(), "");
        // Destroying the engine while the extra reference is held must record the fatal text and
        // log it as PROGRAM ABORTING.
        engine.reset();

        EXPECT_EQ(RecordedFatal(), leak.fatal);
        EXPECT_NE(dir.Read("Mossgarden.html").find(std::string("PROGRAM ABORTING: ") + leak.fatal),
                  std::string::npos);
        // Release returning 0 shows that the test's reference was the last one left.
        EXPECT_EQ(kept->Release(), 0u);
        // A later fault does not replace the first one.
        RecordFatal("a later fault");
        EXPECT_EQ(RecordedFatal(), leak.fatal);
    }
}

}  // namespace
