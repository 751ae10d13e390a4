/*
 * Checks Quillmoor::ReadCountedEntries on the menu background's list. Each case writes its text to
 * one file in a temporary folder, opens it through the file manager as an Ansi text file, and
 * reads entries of three words each. A case expects either its entries and no error, or no entries
 * and the format error that names the file. Comments, words after the counted entries, and a count
 * written with a leading plus or zero are accepted. An empty file, too few words, the counts -1
 * and 1025, and a count that is not a whole number are refused.
 */
#include "game/CountedEntries.h"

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

using Entries = std::vector<std::vector<std::string>>;

// The menu background's list: three words an entry.
TEST(CountedEntriesTest, BackgroundListsGiveTheirEntriesOrTheFormatErrorOfTheFile) {
    // The exact message expected for every refused case: the file's backslash path in quotes.
    const std::string formatText = "Incorrect \"data\\ui\\menus\\background\\background.ini\" file format";
    struct Case {
        const char* text;
        Entries entries;
        std::string error;
    };
    const Case cases[] = {
        {"0", {}, ""},
        {"2\r\nsky 0 0\r\nold_mill 1 3 // thematic\r\n", {{"sky", "0", "0"}, {"old_mill", "1", "3"}}, ""},
        {"// comments between the words\r\n1 // count\r\nhill // name\r\n0 // flag\r\n2", {{"hill", "0", "2"}}, ""},
        {"1 a 0 0 words after the entries", {{"a", "0", "0"}}, ""},
        {"2 a 0 0 b 0", {}, formatText},
        {"", {}, formatText},
        {"-1", {}, formatText},
        {"1025", {}, formatText},
        {"+1 a 0 0", {{"a", "0", "0"}}, ""},
        {"01 a 0 0", {{"a", "0", "0"}}, ""},
        {"two a 0 0 b 0 0", {}, formatText},
        {"1x a 0 0", {}, formatText},
        {"1.0 a 0 0", {}, formatText},
        {"\x9c\xb2\x01\xfe\x80", {}, formatText},
    };
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is rewritten for each case, under the slash path the temporary folder
        // takes. The file manager opens it by the game's backslash path.
        folder.Write("data/ui/menus/background/background.ini", c.text);
        std::unique_ptr<Brassmoth::FileTextual> file(files.OpenTextual(
            "data\\ui\\menus\\background\\background.ini", Brassmoth::FileTextual::ModeRead,
            Brassmoth::TextEncoding::Ansi));
        Entries entries;
        // A case that expects success expects an empty error text. The entries are assigned only
        // when the call returns, so a throw leaves them empty, as the refused cases expect.
        std::string error = TestSupport::ErrorText<Brassmoth::FileError>([&] {
            entries = Quillmoor::ReadCountedEntries(*file, "data\\ui\\menus\\background\\background.ini", 3);
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(entries, c.entries);
    }
}

}  // namespace
