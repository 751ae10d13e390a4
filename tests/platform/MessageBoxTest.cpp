#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShownBox {
    std::string caption;
    std::string text;
};

class ErrorBox : public ::testing::Test {
protected:
    ErrorBox() {
        Platform::SetErrorBoxRecorder([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text});
        });
    }
    ~ErrorBox() override {
        Platform::SetErrorBoxRecorder(nullptr);
        Platform::SetCodePage(1252);
    }

    std::vector<ShownBox> boxes;
};

TEST_F(ErrorBox, ShowsTheCodePageTextAsUtf8AndWritesTheSameLineToStandardError) {
    struct Case {
        unsigned int codePage;
        std::string narrow;
        std::string utf8;
    };
    const Case cases[] = {
        {1252, "Failed to open \"data\\x.pak\" file", "Failed to open \"data\\x.pak\" file"},
        {1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Platform::SetCodePage(c.codePage));
        boxes.clear();
        ::testing::internal::CaptureStderr();
        Platform::ShowErrorBox("Fatal Error", c.narrow);
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Fatal Error");
        EXPECT_EQ(boxes[0].text, c.utf8);
        EXPECT_EQ(stderrText, "Fatal Error: " + c.utf8 + "\n");
    }
}

TEST_F(ErrorBox, ARecorderThatThrowsDoesNotEscape) {
    Platform::SetErrorBoxRecorder([](const std::string&, const std::string&) { throw 1; });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Platform::ShowErrorBox("Fatal Error", "Unhandled exception!"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fatal Error: Unhandled exception!\n");
}

}  // namespace
