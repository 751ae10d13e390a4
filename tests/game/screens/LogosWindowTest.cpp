// The logos screen on a real engine: which splash plays when, the fades read
// back from the drawn frame, the black backdrop, the result at the end and
// nothing after Hide.

#include "game/screens/GUILogosWindow.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIWindow.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Brassmoth::GUIWindow;
using Quillmoor::GUILogosWindow;
using ScreenTest::Near;
using ScreenTest::Rgb;

// Expected colours at the screen's centre: splash1 is written blue and splash2 red, so the sampled
// pixel tells which splash is up.
const Rgb Red{255, 0, 0};
const Rgb Blue{0, 0, 255};
const Rgb Black{0, 0, 0};

class LogosWindowTest : public ScreenTest::ScreenFixture {
protected:
    // Sixteen frames per second, so a 4-second image spans 64 frames.
    static constexpr int PerSecond = 16;

    // A plain picture written through the engine's own image saver.
    void WritePicture(const std::string& name, const Brassmoth::Vector4& color) {
        Brassmoth::Image picture;
        picture.Create(engine->GetMessageManager(), 64, 64, 24);
        picture.Fill(color);
        ASSERT_TRUE(picture.Save(engine->GetFileManager(), name));
    }

    // Frames of 1/16 s (exact in binary, below the timers' longest step) with the logos updated; the
    // results seen, one per frame.
    std::vector<std::uint32_t> Run(GUILogosWindow& logos, int frames) {
        std::vector<std::uint32_t> results;
        for (int i = 0; i < frames; ++i) {
            Frame([&] { logos.Update(); }, 1.0 / PerSecond);
            // The result is read after each frame's update, so index k of the returned list
            // belongs to frame k + 1.
            results.push_back(logos.GetResult());
        }
        return results;
    }

    // A null window counts as not shown, so a missing backdrop reads as hidden.
    static bool Shown(const GUIWindow* window) {
        return window != nullptr && (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
    }
};

TEST_F(LogosWindowTest, SplashesFadeInHoldAndFadeOutOneAfterTheOther) {
    struct Case {
        const char* name;
        bool splash1, splash2;
        int images;
    };
    const std::vector<Case> cases = {
        {"both: splash2 first, then splash1", true, true, 2},
        {"splash1 alone", true, false, 1},
        {"splash2 alone", false, true, 1},
    };
    Start();
    WritePicture("data\\splash1.jpg", Brassmoth::Vector4(0, 0, 1, 1));
    WritePicture("data\\splash2.jpg", Brassmoth::Vector4(1, 0, 0, 1));
    WritePicture("data\\empty.tga", Brassmoth::Vector4(1, 1, 1, 1));
    Brassmoth::FileManager* files = engine->GetFileManager();
    const std::string folder = dir.File("data");
    // Each case moves the pictures it lacks aside under another extension and puts them back once
    // its screen is gone, so the next case starts with both.
    for (const Case& c : cases) {
        if (!c.splash1)
            std::rename((folder + "/splash1.jpg").c_str(), (folder + "/splash1.off").c_str());
        if (!c.splash2)
            std::rename((folder + "/splash2.jpg").c_str(), (folder + "/splash2.off").c_str());
        ASSERT_EQ(files->Exists("data\\splash1.jpg"), c.splash1) << c.name;

        std::vector<Rgb> order;
        if (c.splash2)
            order.push_back(Red);
        if (c.splash1)
            order.push_back(Blue);
        Brassmoth::MessageManager* log = engine->GetMessageManager();
        // Only messages logged from here on, by the constructor below, are searched for warnings.
        const std::int32_t linesBefore = log->GetMessageCount();
        {
            GUILogosWindow logos(engine.get());
            // A missing picture is one warning naming it.
            std::vector<std::string> warnings;
            for (std::int32_t i = linesBefore; i < log->GetMessageCount(); ++i)
                if (log->GetMessage(i).type == Brassmoth::LogWarning)
                    warnings.push_back(log->GetMessage(i).text);
            ASSERT_EQ(warnings.size(), c.splash1 && c.splash2 ? 0u : 1u) << c.name;
            // With one picture missing, the single warning must name that picture.
            const std::string missing = c.splash1 ? "\"data\\splash2.jpg\" not found" : "\"data\\splash1.jpg\" not found";
            if (!warnings.empty()) {
                EXPECT_NE(warnings[0].find(missing), std::string::npos) << warnings[0];
            }
            EXPECT_NE(logos.GetSecondSplash(), nullptr) << c.name << ": a lone image sits in the second field";
            EXPECT_EQ(logos.GetFirstSplash() != nullptr, c.images == 2) << c.name;
            // Not shown yet: the screen reports nothing however long it waits.
            for (std::uint32_t result : Run(logos, 8))
                EXPECT_EQ(result, 0u) << c.name;
            // Show starts the sequence; the eight frames before it all returned 0.
            logos.Show();
            std::vector<std::uint32_t> results;
            // For each image in play order (red splash2 first when both exist), the centre pixel
            // is checked at frame 8 (0.5 s, half brightness while fading in), frame 32 (2 s, full)
            // and frame 56 (3.5 s, half while fading out), within 24 per channel.
            for (int image = 0; image < c.images; ++image) {
                // Integer halving: red gives {127, 0, 0}.
                const Rgb half{order[image].r / 2, order[image].g / 2, order[image].b / 2};
                const std::vector<std::pair<int, Rgb>> checks = {{PerSecond / 2, half}, {2 * PerSecond, order[image]}, {PerSecond * 7 / 2, half}};
                int frame = 0;
                for (const auto& [at, color] : checks) {
                    // frame counts the frames of this image already run, so at − frame reaches the
                    // next check: 8, then 24, then 24 frames.
                    for (std::uint32_t result : Run(logos, at - frame))
                        results.push_back(result);
                    frame = at;
                    EXPECT_TRUE(Near(PixelAt(400, 300), color, 24))
                        << c.name << ", image " << image << " at " << double(at) / PerSecond << " s";
                }
                const bool last = image + 1 == c.images;
                // The backdrop stays shown while earlier images play; by the last image's 3.5 s
                // check it must be hidden.
                EXPECT_EQ(Shown(logos.GetBackdrop()), !last) << c.name << ": the backdrop leaves with the last fade-in";
                // 64 − 56 = 8 more frames complete this image's 4 s.
                for (std::uint32_t result : Run(logos, 4 * PerSecond - frame))
                    results.push_back(result);
            }
            // Each image takes 4 s; the answer comes in the frame its last
            // fade ends (within a step: the timers keep float seconds).
            for (std::uint32_t result : Run(logos, 2))
                results.push_back(result);
            // Index of the first frame reporting 1; if none does, it equals results.size() and the
            // range check below fails.
            const std::size_t answer =
                std::find(results.begin(), results.end(), 1u) - results.begin();
            // Two images give 128 frames, so the answer is expected at index 127, with one frame
            // either way allowed for float timer drift.
            const std::size_t expected = std::size_t(4 * PerSecond * c.images) - 1;
            EXPECT_TRUE(answer + 1 >= expected && answer <= expected + 1) << c.name << ": answer in frame " << answer;
            EXPECT_TRUE(Near(PixelAt(400, 300), Black)) << c.name;

            // Hide releases one window per image, measured against the count taken here.
            const std::uint32_t windows = engine->GetGUIManager()->GetWindows().GetCount();
            logos.Hide();
            EXPECT_EQ(logos.GetFirstSplash(), nullptr);
            EXPECT_EQ(logos.GetSecondSplash(), nullptr);
            EXPECT_EQ(engine->GetGUIManager()->GetWindows().GetCount(), windows - std::uint32_t(c.images)) << c.name;
            for (std::uint32_t result : Run(logos, 8))
                EXPECT_EQ(result, 0u) << c.name << ": a hidden logos screen reports nothing";
        }
        if (!c.splash1)
            std::rename((folder + "/splash1.off").c_str(), (folder + "/splash1.jpg").c_str());
        if (!c.splash2)
            std::rename((folder + "/splash2.off").c_str(), (folder + "/splash2.jpg").c_str());
    }
}

// Without either picture the backdrop is shown from construction, Show makes the very first frame
// answer 1 and hides the backdrop, and Hide brings results back to 0.
TEST_F(LogosWindowTest, WithoutImagesTheScreenAnswersAtOnce) {
    Start();
    GUILogosWindow logos(engine.get());
    EXPECT_EQ(logos.GetFirstSplash(), nullptr);
    EXPECT_EQ(logos.GetSecondSplash(), nullptr);
    EXPECT_TRUE(Shown(logos.GetBackdrop()));
    EXPECT_EQ(Run(logos, 2), std::vector<std::uint32_t>({0, 0}));
    logos.Show();
    EXPECT_EQ(Run(logos, 3), std::vector<std::uint32_t>({1, 1, 1}));
    EXPECT_FALSE(Shown(logos.GetBackdrop()));
    logos.Hide();
    EXPECT_EQ(Run(logos, 2), std::vector<std::uint32_t>({0, 0}));
}

}  // namespace
