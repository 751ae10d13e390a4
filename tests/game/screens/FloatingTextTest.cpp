#include "engine/gui/GUIWindow.h"
#include "framework/ScreenResult.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/GameData.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace GameAppFixtures;
using Quillmoor::GUIGameLogicTextManager;

class FloatingTextTest : public GameAppFixture {
protected:
    void SetUp() override {
        // The texts are read from their windows: nothing drawn is looked at.
        DrawThroughRecording();
        StrideThroughStartUp();
        Start();
        // The flow stays at the level map: a level loading behind the texts
        // would sleep through its load and lengthen a frame.
        ASSERT_NO_FATAL_FAILURE(ToLevelMap());
        texts = std::make_unique<GUIGameLogicTextManager>(game->GetEngine(), game->GetResourceSet()->GetRootLayer());
    }
    void TearDown() override { texts.reset(); }

    // One game frame of 1/30 s, then the texts' update (as the level's logic does).
    void Step() {
        Frame();
        texts->Update();
    }

    std::unique_ptr<GUIGameLogicTextManager> texts;
};

TEST_F(FloatingTextTest, ATextGrowsRisesFadesAndIsGoneAtOnePointSevenSeconds) {
    const Brassmoth::Vector2 centre(400.0f, 300.0f);
    texts->Add(0, &centre);
    ASSERT_EQ(texts->GetTexts().size(), 1u);
    EXPECT_EQ(texts->GetTexts()[0]->GetText(), u"+0");
    // (frames of 1/30 s, size, alpha, rise above the start)
    struct Row {
        int frame;
        float size;
        float alpha;
        float rise;
    };
    const Row rows[] = {{3, 11.0f, 0.5f, 0.0f},        {6, 22.0f, 1.0f, 0.0f},
                        {21, 22.0f, 1.0f, 0.5f * 35.0f}, {36, 22.0f, 1.0f, 1.0f * 35.0f},
                        {42, 22.0f, 0.6f, 1.2f * 35.0f}, {48, 22.0f, 0.2f, 1.4f * 35.0f}};
    int frame = 0;
    float startY = 0.0f;
    for (const Row& row : rows) {
        while (frame < row.frame) {
            Step();
            ++frame;
            if (frame == 6)
                startY = texts->GetTexts()[0]->GetPosition().y;
        }
        SCOPED_TRACE(testing::Message() << "frame " << row.frame);
        ASSERT_EQ(texts->GetTexts().size(), 1u);
        const auto& text = *texts->GetTexts()[0];
        EXPECT_NEAR(text.GetSize(), row.size, 0.01f);
        EXPECT_NEAR(text.GetAlpha(), row.alpha, 0.01f);
        // Full size from frame 6 on: the rise is the only move.
        if (row.frame >= 6) {
            EXPECT_NEAR(text.GetPosition().y - startY, row.rise, 0.6f) << "rises 35 units a second after the growth";
        }
        EXPECT_EQ(texts->GetWindow()->GetTextCount(), 1u) << "printed in this frame";
    }
    while (frame < 50) {
        Step();
        ++frame;
    }
    EXPECT_EQ(texts->GetTexts().size(), 1u) << "still there before 1.7 s";
    Step();
    Step();
    EXPECT_TRUE(texts->GetTexts().empty()) << "gone at 1.7 s";
}

TEST_F(FloatingTextTest, ATextAddedLaterIsUpdatedAfterTheOlderOnesAndStartsInvisible) {
    const Brassmoth::Vector2 a(100.0f, 100.0f);
    const Brassmoth::Vector2 b(200.0f, 200.0f);
    texts->Add(10, &a);
    Step();
    texts->Add(250, &b);
    ASSERT_EQ(texts->GetTexts().size(), 2u);
    EXPECT_FLOAT_EQ(texts->GetTexts()[1]->GetAlpha(), 0.0f) << "a new text starts invisible";
    EXPECT_FLOAT_EQ(texts->GetTexts()[1]->GetSize(), 0.0f);
    texts->Update();
    EXPECT_EQ(texts->GetTexts()[0]->GetText(), u"+10");
    EXPECT_EQ(texts->GetTexts()[1]->GetText(), u"+250");
    EXPECT_GT(texts->GetTexts()[0]->GetTime(), texts->GetTexts()[1]->GetTime());
    const auto& records = texts->GetWindow()->GetTextRecords();
    ASSERT_GE(texts->GetWindow()->GetTextCount(), 3u);
    const std::size_t last = texts->GetWindow()->GetTextCount() - 1;
    EXPECT_EQ(records[last]->text, u"+250") << "the newer text is printed after the older ones";
    EXPECT_EQ(texts->GetRequests().size(), 2u) << "every text is recorded too";
}

}  // namespace
