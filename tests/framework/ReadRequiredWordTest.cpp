/*
 * Tests ReadRequiredWord over text files opened through FileManager. It returns the next word,
 * skipping whitespace and // comments up to the end of the line. When no word remains it throws a
 * FileError naming the file name the caller passed.
 */
#include "framework/ReadRequiredWord.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Brassmoth::FileError;
using Brassmoth::FileTextual;
using GameFramework::ReadRequiredWord;

class ReadRequiredWordTest : public ::testing::Test {
protected:
    // Rewrites data/list.ini on each call and opens it for ANSI reading by its backslash name; the
    // caller owns the returned file.
    std::unique_ptr<FileTextual> Open(const std::string& text) {
        folder.Write("data/list.ini", text);
        return std::unique_ptr<FileTextual>(
            files.OpenTextual("data\\list.ini", FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi));
    }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(ReadRequiredWordTest, GivesWordsWithUnderscoresPastComments) {
    // Underscores stay inside a word, and a comment may follow a word with no space between, so
    // stone_arch//tail gives stone_arch.
    std::unique_ptr<FileTextual> file = Open("2 // count\r\nold_oak\t1\r\n// a whole line\r\n  stone_arch//tail\r\n");
    std::vector<std::string> words;
    for (int i = 0; i < 4; ++i)
        words.push_back(ReadRequiredWord(*file, "data\\list.ini"));
    EXPECT_EQ(words, (std::vector<std::string>{"2", "old_oak", "1", "stone_arch"}));
}

TEST_F(ReadRequiredWordTest, AMissingWordIsTheFormatErrorOfTheNamedFile) {
    // Empty, comment-only and blank files all lack a word. The error names the file passed in, not
    // the file actually opened.
    for (const std::string& text : {std::string(), std::string("// only a comment\r\n"), std::string(" \r\n\t")}) {
        std::unique_ptr<FileTextual> file = Open(text);
        EXPECT_EQ(TestSupport::ErrorText<FileError>([&] { ReadRequiredWord(*file, "data\\some where.ini"); }),
                  "Incorrect \"data\\some where.ini\" file format")
            << "text: " << text;
    }
}

}  // namespace
