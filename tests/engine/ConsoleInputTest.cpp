/*
 * Tests the console's line editor on its own, with no engine or window. The fixture builds a
 * config over a temporary directory, an output that measures every character as eight units on an
 * 800-unit screen, and an input with the prompt "]" and the user name "Player". Tests feed keys
 * through HandleKey and then read back the edited line, the scroll count, the history and the
 * printed pieces with their colours. The fixture registers two variables for its own lifetime, a
 * writable string and a read-only integer, so that commands have something to act on.
 */
#include "engine/ConsoleInput.h"

#include "engine/Config.h"
#include "engine/ConsoleOutput.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

// Every UTF-16 code unit counts as eight units, line breaks included, so 100 characters exactly
// fill the 800-unit screen.
float Measure(const std::u16string& text) {
    return 8.0f * static_cast<float>(text.size());
}

struct Printed {
    std::u16string text;
    Vector4 color;
};

class ConsoleInputTest : public ::testing::Test {
protected:
    ConsoleInputTest() {
        // The two registrations differ in the third argument; the read-only answer for "d_build"
        // below shows that this flag makes a variable read only. Both registrations hand the
        // config pointers to members of this fixture.
        config.RegisterVariable("say", ConfigVariableType::String, false, false, &said, "", false);
        config.RegisterVariable("d_build", ConfigVariableType::Integer, true, false, &build, "7", false);
    }
    ~ConsoleInputTest() override {
        // The variables are unregistered in the destructor body, which runs before the members
        // that the config points at are destroyed.
        config.UnregisterVariable("say");
        config.UnregisterVariable("d_build");
    }

    // Types the line and presses the key; the line as it is afterwards.
    std::u16string Press(std::uint16_t key, std::u16string line = u"") {
        // HandleKey edits the line in place and may change the scroll count. Because the line is
        // taken by value, the caller's text is left untouched.
        input.HandleKey(key, line, scroll);
        return line;
    }

    std::vector<Printed> Output(std::size_t from = 0) const {
        std::vector<Printed> printed;
        // Starting at from lets a caller skip lines that earlier cases printed.
        for (std::size_t i = from; i < output.GetLines().size(); ++i)
            printed.push_back({output.GetLines()[i].text, output.GetLines()[i].color});
        return printed;
    }

    static void ExpectColor(const Vector4& color, const Vector4& expected, const std::u16string& text) {
        // Colours are compared exactly, component by component. The failure message narrows the
        // text one code unit at a time, so it only reads well for ASCII.
        EXPECT_TRUE(color.x == expected.x && color.y == expected.y && color.z == expected.z &&
                    color.w == expected.w)
            << std::string(text.begin(), text.end());
    }

    void ExpectOutput(const std::vector<Printed>& expected, std::size_t from = 0) const {
        const std::vector<Printed> printed = Output(from);
        // Stops at a count mismatch, so the indexing below stays in range.
        ASSERT_EQ(printed.size(), expected.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(printed[i].text, expected[i].text) << i;
            ExpectColor(printed[i].color, expected[i].color, printed[i].text);
        }
    }

    TestSupport::TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), ""};
    Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    std::string said;
    std::int32_t build = 0;
    ConsoleOutput output{Measure, 800.0f};
    ConsoleInput input{&config, &output, u"]", u"Player"};
    std::uint32_t scroll = 0;
};

using namespace ConsoleColor;

}  // namespace

TEST_F(ConsoleInputTest, ExecutedLinesAreEchoedAndAnsweredByTheirResult) {
    struct Case {
        const char16_t* line;
        std::vector<Printed> answer;
    };
    const Case cases[] = {
        {u"v_gamma", {{u"\"v_gamma\" is \"1.000000\", default is \"1.0\"\n", White}}},
        {u"\\v_gamma 1.5", {}},
        {u"d_build 3", {{u"\"d_build\" is read only\n", White}}},
        {u"no_such_thing", {{u"Unknown command \"no_such_thing\"\n", White}}},
        {u"say hello", {{u"Player: \"", White}, {u"hello", Green}, {u"\"\n", White}}},
        {u"say", {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = output.GetLines().size();
        EXPECT_EQ(Press(ConsoleKey::Enter, c.line), u"");
        const std::u16string line(c.line);
        // A backslash is added unless one is already there: "v_gamma" echoes as "]\v_gamma\n",
        // while "\v_gamma 1.5" echoes unchanged.
        const std::u16string echoed = line[0] == u'\\' ? line : u"\\" + line;
        std::vector<Printed> expected = {{u"]" + echoed + u"\n", Blue}};
        expected.insert(expected.end(), c.answer.begin(), c.answer.end());
        ExpectOutput(expected, before);
        // The history keeps the echoed form, and its position is reset to one past the last entry.
        EXPECT_EQ(input.GetHistory().back(), echoed);
        EXPECT_EQ(input.GetHistoryPosition(), input.GetHistory().size());
    }
    // The second case set this value, and the config stores it with six decimals.
    EXPECT_EQ(config.GetValue("v_gamma"), "1.500000");
    // Six echoes and four answers: the three colours of a said line share one row.
    EXPECT_EQ(output.GetCompleteRowCount(), 10u);
}

TEST_F(ConsoleInputTest, EmptyLinesAreLeftOrClearedWithoutEcho) {
    // A lone backslash is left as it is, while blanks are cleared. No empty line is echoed or
    // recorded in the history.
    EXPECT_EQ(Press(ConsoleKey::Enter, u""), u"");
    EXPECT_EQ(Press(ConsoleKey::Enter, u"\\"), u"\\");
    EXPECT_EQ(Press(ConsoleKey::Enter, u"   "), u"");
    EXPECT_TRUE(output.GetLines().empty());
    EXPECT_TRUE(input.GetHistory().empty());
    EXPECT_EQ(Press(ConsoleKey::Escape, u"v_mode"), u"");
}

TEST_F(ConsoleInputTest, TabCompletesNamesAndListsSeveralMatches) {
    EXPECT_EQ(Press(ConsoleKey::Tab, u""), u"");
    // A single match is completed in lower case, with a leading backslash and a trailing space. A
    // text with no match is only lowercased and prefixed, and nothing is printed.
    EXPECT_EQ(Press(ConsoleKey::Tab, u"V_GAM"), u"\\v_gamma ");
    EXPECT_EQ(Press(ConsoleKey::Tab, u"Zz"), u"\\zz");
    EXPECT_TRUE(output.GetLines().empty());

    EXPECT_EQ(Press(ConsoleKey::Tab, u"\\v_"), u"\\v_");
    std::vector<std::string> names;
    config.GetNames(names);
    // With several matches the line stays as it was, the text is echoed in blue, and each match
    // follows in white, indented by four spaces, in the order GetNames returns.
    std::vector<Printed> expected = {{u"\\v_\n", Blue}};
    for (const std::string& name : names)
        if (name.compare(0, 2, "v_") == 0)
            expected.push_back({u"    \\" + std::u16string(name.begin(), name.end()) + u"\n", White});
    // Guards that this case really has several matches.
    ASSERT_GT(expected.size(), 3u);
    ExpectOutput(expected);

    // The common prefix of several matches may be longer than the text.
    EXPECT_EQ(Press(ConsoleKey::Tab, u"r_show_f"), u"\\r_show_faces_");
}

TEST_F(ConsoleInputTest, HistoryWalksBackAndForthWithinItsEnds) {
    std::u16string line = u"v_gamma";
    input.HandleKey(ConsoleKey::Enter, line, scroll);
    line = u"v_mode";
    input.HandleKey(ConsoleKey::Enter, line, scroll);

    EXPECT_FALSE(input.HandleKey(ConsoleKey::Down, line, scroll));  // already past the last line
    EXPECT_TRUE(input.HandleKey(ConsoleKey::Up, line, scroll));
    EXPECT_EQ(line, u"\\v_mode");
    input.HandleKey(ConsoleKey::Up, line, scroll);
    EXPECT_EQ(line, u"\\v_gamma");
    EXPECT_FALSE(input.HandleKey(ConsoleKey::Up, line, scroll));  // at the first line
    EXPECT_EQ(line, u"\\v_gamma");
    input.HandleKey(ConsoleKey::Down, line, scroll);
    EXPECT_EQ(line, u"\\v_mode");
    input.HandleKey(ConsoleKey::Down, line, scroll);  // from the last line: emptied
    EXPECT_EQ(line, u"");
}

TEST_F(ConsoleInputTest, PageKeysScrollBackAndForwardDownToZero) {
    Press(ConsoleKey::PageUp);
    Press(ConsoleKey::PageUp);
    EXPECT_EQ(scroll, 2u);
    Press(ConsoleKey::PageDown);
    Press(ConsoleKey::PageDown);
    Press(ConsoleKey::PageDown);
    // PageDown stops at zero instead of wrapping: 2 minus three steps gives 0.
    EXPECT_EQ(scroll, 0u);
}
