/*
 * Checks the registry emulation, which reads values from INI-style text files, one file (a "hive")
 * per registry root. The parameterised suite passes hive text straight to FindRegistryText, so the
 * parsing rules are pinned down without touching any files: how keys and values are matched,
 * trimmed and split, and when a lookup fails. The fixture then points the two settable roots at
 * files in a temporary folder through SetRegistryHivePath and reads them with ReadRegistryText. It
 * also checks the default locations taken from the environment and which kinds of file are
 * refused. TearDown passes empty paths so later tests see the defaults again.
 */
#include "platform/Registry.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Platform::RegistryRoot;

const char* const GameKey = "SOFTWARE\\Harrowlight Games\\Mossgarden";

// One lookup: the hive text, the key path and value name asked for, and the expected text, or
// nullopt when the lookup must fail; name becomes the test's name.
struct LookupCase {
    const char* name;
    std::string hive;
    const char* key;
    const char* value;
    std::optional<std::string> expected;
};

class RegistryLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(RegistryLookup, FindsTheValueOrNone) {
    const LookupCase& c = GetParam();
    // The sentinel shows that a failed lookup leaves the output untouched, since every nullopt
    // case expects it back unchanged.
    std::string out = "unchanged";
    bool found = Platform::FindRegistryText(c.hive, c.key, c.value, out);
    EXPECT_EQ(found, c.expected.has_value());
    EXPECT_EQ(out, c.expected.value_or("unchanged"));
}

// A shared hive holding a comment line, a padded value with an inner '#' and a CRLF ending, an
// empty value, a value that contains '=', an indented '#' line and a second key.
const std::string GameHive =
    "; machine settings\n"
    "[SOFTWARE\\Harrowlight Games\\Mossgarden]\n"
    "Version=104\n"
    "  InstallPath =  /opt/games/moss#garden  \r\n"
    "Language=\n"
    "Formula=a=b\n"
    "   # Language=ru\n"
    "[SOFTWARE\\Other]\n"
    "Language=cz\n";

// The cases fix these rules. Value text is trimmed, but a '#' inside it is kept. An empty value
// counts as found. A line splits at its first '='. Key paths and value names compare without case.
// A value belongs only to the key whose header precedes it: a prefix of the key path is not a
// match, and nothing before the first header counts. The first definition wins, even across
// headers that differ only in case. A leading byte order mark is skipped. Lines without '=' and
// unclosed headers are ignored. A 4095-byte value fits, while 4096 bytes makes the lookup fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryLookup,
    ::testing::Values(
        LookupCase{"PlainValue", GameHive, GameKey, "Version", "104"},
        LookupCase{"TrimmedAndHashKept", GameHive, GameKey, "InstallPath", "/opt/games/moss#garden"},
        LookupCase{"EmptyValueIsAValue", GameHive, GameKey, "Language", ""},
        LookupCase{"SplitAtFirstEquals", GameHive, GameKey, "Formula", "a=b"},
        LookupCase{"KeyComparedWithoutCase", GameHive, "software\\HARROWLIGHT GAMES\\mossgarden", "version", "104"},
        LookupCase{"ValueOfAnotherKeyNotSeen", GameHive, "SOFTWARE\\Other", "Version", std::nullopt},
        LookupCase{"OtherKeyHasItsOwn", GameHive, "SOFTWARE\\Other", "Language", "cz"},
        LookupCase{"MissingKey", GameHive, "SOFTWARE\\Nobody", "Version", std::nullopt},
        LookupCase{"MissingValue", GameHive, GameKey, "Colour", std::nullopt},
        LookupCase{"KeyPathPrefixIsNotTheKey", GameHive, "SOFTWARE\\Harrowlight Games", "Version", std::nullopt},
        LookupCase{"ValueBeforeAnyKeyIgnored", "Version=1\n[K]\n", "K", "Version", std::nullopt},
        LookupCase{"FirstDefinitionWins", "[K]\nA=1\n[k]\na=2\n", "K", "A", "1"},
        LookupCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[K]\nA=1\n", "K", "A", "1"},
        LookupCase{"Utf8Kept", "[K]\nA=Z\xC3\xBC rich\n", "K", "A", "Z\xC3\xBC rich"},
        LookupCase{"LineWithoutEqualsIgnored", "[K]\nA\nA=2", "K", "A", "2"},
        LookupCase{"UnclosedHeaderIsNoKey", "[K\nA=1\n", "K", "A", std::nullopt},
        LookupCase{"LongestValueFits", "[K]\nA=" + std::string(4095, 'x'), "K", "A", std::string(4095, 'x')},
        LookupCase{"TooLongValueIsMissing", "[K]\nA=" + std::string(4096, 'x'), "K", "A", std::nullopt},
        LookupCase{"EmptyHive", "", "K", "A", std::nullopt}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Points both hives at files of the test and puts the defaults back afterwards.
class RegistryHives : public ::testing::Test {
protected:
    // Only LocalMachine and CurrentUser take a path here; the first test expects the other roots
    // to have none.
    void SetUp() override {
        Platform::SetRegistryHivePath(RegistryRoot::LocalMachine, folder.File("machine.ini"));
        Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, folder.File("user.ini"));
        folder.Write("machine.ini", "[K]\nWho=machine\n");
        folder.Write("user.ini", "[K]\nWho=user\n");
    }
    void TearDown() override {
        // An empty path restores the default location, which DefaultLocations relies on.
        Platform::SetRegistryHivePath(RegistryRoot::LocalMachine, "");
        Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, "");
    }

    // Reads value Who of key K from the root's hive and turns a failed read into nullopt, so tests
    // can compare straight against the expected text.
    std::optional<std::string> Read(RegistryRoot root) {
        std::string out;
        if (!Platform::ReadRegistryText(root, "K", "Who", out))
            return std::nullopt;
        return out;
    }

    TestSupport::TempDir folder;
};

TEST_F(RegistryHives, EachRootReadsItsOwnFile) {
    EXPECT_EQ(Read(RegistryRoot::LocalMachine), "machine");
    EXPECT_EQ(Read(RegistryRoot::CurrentUser), "user");
    // The remaining roots have no hive at all: no path and no values.
    for (RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::CurrentConfig, RegistryRoot::Users}) {
        EXPECT_EQ(Read(root), std::nullopt);
        EXPECT_EQ(Platform::GetRegistryHivePath(root), "");
    }
}

TEST_F(RegistryHives, AbsentFileGivesNoValue) {
    // A path into a missing folder fails only that root; the other root still reads its file.
    Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, folder.File("nothing/here.ini"));
    EXPECT_EQ(Read(RegistryRoot::CurrentUser), std::nullopt);
    EXPECT_EQ(Read(RegistryRoot::LocalMachine), "machine");
}

TEST_F(RegistryHives, DefaultLocations) {
    // Empty paths make GetRegistryHivePath report the defaults instead of the fixture's files.
    Platform::SetRegistryHivePath(RegistryRoot::LocalMachine, "");
    Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, "");

    std::string machine = Platform::GetRegistryHivePath(RegistryRoot::LocalMachine);
    // The machine default is absolute and ends in the 13-character "/registry.ini".
    ASSERT_GE(machine.size(), 13u);
    EXPECT_EQ(machine.substr(machine.size() - 13), "/registry.ini");
    EXPECT_EQ(machine.substr(0, 1), "/");

    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    std::string saved = savedConfig ? savedConfig : "";
    // The user default follows XDG_CONFIG_HOME at each lookup: with it set, the hive is
    // registry.ini in the program's folder under it, and the file written there is the one read.
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    folder.Write("brassmoth/registry.ini", "[K]\nWho=xdg\n");
    EXPECT_EQ(Platform::GetRegistryHivePath(RegistryRoot::CurrentUser), folder.File("brassmoth/registry.ini"));
    EXPECT_EQ(Read(RegistryRoot::CurrentUser), "xdg");

    // Without XDG_CONFIG_HOME the user default falls back to .config under HOME, where a missing
    // HOME counts as empty.
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(Platform::GetRegistryHivePath(RegistryRoot::CurrentUser),
              std::string(home ? home : "") + "/.config/brassmoth/registry.ini");
    // The variable is put back only if it was set before; otherwise it stays unset from above, as
    // it was when the test began.
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// A hive that is there but is no regular file of at most 1 MiB gives no values
// and one line on the standard error; none of these may block or read without
// end (ctest's timeout catches a hang).
TEST_F(RegistryHives, OnlyARegularFileUpToTheLimitIsRead) {
    const std::string key = "[K]\nWho=user\n";
    const std::string filler = "; " + std::string(60, '-') + "\n";
    // Builds a hive of exactly size bytes: the key and value, as many filler comment lines as fit,
    // then newlines for the rest. For size 200: 13 + 2 × 63 = 139, and a third filler would reach
    // 202, so 61 newlines follow.
    auto padded = [&](std::size_t size) {
        std::string text = key;
        while (text.size() + filler.size() <= size)
            text += filler;
        return text + std::string(size - text.size(), '\n');
    };
    folder.Write("hive-folder/inside.ini", key);
    // Opening a FIFO that has no writer blocks a plain open, and a link to /dev/zero reads without
    // end, so these probe the refusal paths.
    ASSERT_EQ(mkfifo(folder.File("hive.fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", folder.File("zero.ini").c_str()), 0);
    folder.Write("over.ini", padded(Platform::RegistryHiveLimit + 1));
    folder.Write("at-limit.ini", padded(Platform::RegistryHiveLimit));
    // A symbolic link to a regular file within the limit is read like the file itself.
    ASSERT_EQ(symlink(folder.File("at-limit.ini").c_str(), folder.File("link.ini").c_str()), 0);
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> value;
    } cases[] = {
        {"a folder", "hive-folder", std::nullopt},
        {"a FIFO with no writer", "hive.fifo", std::nullopt},
        {"a link to /dev/zero", "zero.ini", std::nullopt},
        {"a regular file one byte over the limit", "over.ini", std::nullopt},
        {"a regular file at the limit", "at-limit.ini", "user"},
        {"a link to a regular file", "link.ini", "user"},
    };
    // Each refused case must write exactly one line to standard error naming the file's path in
    // double quotes, and a successful read must write nothing.
    for (const Case& c : cases) {
        Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, folder.File(c.file));
        ::testing::internal::CaptureStderr();
        const std::optional<std::string> value = Read(RegistryRoot::CurrentUser);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(value, c.value) << c.what;
        if (c.value) {
            EXPECT_EQ(logged, "") << c.what;
        } else {
            EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << c.what << ": " << logged;
            EXPECT_NE(logged.find("\"" + folder.File(c.file) + "\""), std::string::npos) << c.what << ": " << logged;
        }
    }
}

}  // namespace
