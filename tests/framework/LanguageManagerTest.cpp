/*
 * Tests two things. The first is how registry strings are read from the game's key, using two hive
 * files that the fixture points the platform registry at. The second is how the language manager
 * picks its current language from those values and from the font lists present in the data folder,
 * setting the platform code page to match. RegistryFixture redirects both hives into its own
 * temporary folder before each test and restores the default hives and code page afterwards, so no
 * case depends on another. The parameterised cases fix the outcome for each mix of machine value,
 * user value and font lists.
 */
#include "framework/LanguageManager.h"
#include "framework/RegistryReader.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GameFramework::LanguageManager;
using Platform::RegistryRoot;

// Registry path of the game's key; Machine and User write it as the section header of each hive
// file, so every value they pass sits under this key.
const std::string GameKey = "SOFTWARE\\Harrowlight Games\\Mossgarden";

// Both hives in files of the test's own; the defaults come back at the end.
class RegistryFixture : public ::testing::Test {
protected:
    // Both hives are redirected before any test body runs, so every registry read during the test
    // sees only files written into folder.
    RegistryFixture() {
        Platform::SetRegistryHivePath(RegistryRoot::LocalMachine, folder.File("machine.ini"));
        Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, folder.File("user.ini"));
    }
    // Empty paths give the default hives back. The code page goes back to 1252 because building a
    // LanguageManager switches it, as the 1251 and 1250 cases show.
    ~RegistryFixture() override {
        Platform::SetRegistryHivePath(RegistryRoot::LocalMachine, "");
        Platform::SetRegistryHivePath(RegistryRoot::CurrentUser, "");
        Platform::SetCodePage(1252);
    }
    // Writes a hive file as one section headed by the game key, followed by the given key=value
    // lines.
    void Machine(const std::string& values) { folder.Write("machine.ini", "[" + GameKey + "]\n" + values); }
    void User(const std::string& values) { folder.Write("user.ini", "[" + GameKey + "]\n" + values); }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    // Declared after folder, so folder.Path() is already valid when the file manager is built with
    // the temporary folder as its root.
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

// Any-root reads try the machine hive first, so Version gives 104 although the user hive holds
// 200. Name lookup ignores case, surrounding spaces are trimmed and # stays part of the value. A
// missing value or key returns false and leaves the output untouched.
TEST_F(RegistryFixture, ValuesComeFromTheMachineFirstThenTheUser) {
    Machine("Version=104\n");
    User("Version=200\nInstallPath = /opt/games/moss#garden \n");
    std::string value = "unchanged";
    EXPECT_TRUE(GameFramework::ReadRegistryStringAnyRoot(GameKey, "Version", value));
    EXPECT_EQ(value, "104");
    EXPECT_TRUE(GameFramework::ReadRegistryStringAnyRoot(GameKey, "installpath", value));
    EXPECT_EQ(value, "/opt/games/moss#garden");
    value = "unchanged";
    EXPECT_FALSE(GameFramework::ReadRegistryStringAnyRoot(GameKey, "Language", value));
    EXPECT_FALSE(GameFramework::ReadRegistryStringAnyRoot("SOFTWARE\\Other", "Version", value));
    EXPECT_EQ(value, "unchanged");

    struct Root {
        std::uint32_t index;
        const char* version;  // "" when the root gives no value
    };
    // Each numbered root maps to one hive or none. Indexes 2, 5 and 1000 read the user's 200, 3
    // reads the machine's 104, and 0, 1 and 4 read nothing, returning false with the value left
    // empty.
    for (const Root& root : {Root{0, ""}, Root{1, ""}, Root{2, "200"}, Root{3, "104"}, Root{4, ""}, Root{5, "200"},
                             Root{1000, "200"}}) {
        value.clear();
        EXPECT_EQ(GameFramework::ReadRegistryString(root.index, GameKey, "Version", value), *root.version != '\0')
            << root.index;
        EXPECT_EQ(value, root.version) << root.index;
    }
    // Index 3 maps to the machine root, as in the read loop; 7 maps to the user root.
    EXPECT_EQ(GameFramework::GetRegistryRootKey(3), RegistryRoot::LocalMachine);
    EXPECT_EQ(GameFramework::GetRegistryRootKey(7), RegistryRoot::CurrentUser);
}

struct LanguageCase {
    const char* name;
    std::string machine;  // values under the game's key
    std::string user;
    std::vector<std::string> fontLists;  // codes with a font list in the data folder
    std::string chosen;
    unsigned codePage;
};

class LanguageChoice : public RegistryFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, FollowsTheRegistryAndTheFontLists) {
    const LanguageCase& c = GetParam();
    if (!c.machine.empty())
        Machine(c.machine);
    if (!c.user.empty())
        User(c.user);
    for (const std::string& code : c.fontLists)
        folder.Write("data/ui/fonts/" + code + ".ini", "fonts");
    // The manager makes its choice while being constructed, reading both hives and probing for
    // font list files, and sets the platform code page as it does.
    LanguageManager languages(&files, GameKey);
    ASSERT_NE(languages.GetCurrentLanguage(), nullptr);
    EXPECT_EQ(languages.GetCurrentLanguage()->code, c.chosen);
    EXPECT_EQ(Platform::GetCodePage(), c.codePage);
}

// UpperCaseValue shows the registry code matches in any case. MachineValueWins shows the machine
// value beats the user value even when both font lists exist. FontListOutsideTheTable shows that
// an unknown code falls back to en even though ru has a font list.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(LanguageCase{"UpperCaseValueWithItsFontList", "Language=RU\n", "", {"en", "ru"}, "ru", 1251},
                      LanguageCase{"NoValueFirstFontListInTableOrder", "", "", {"cz", "fr"}, "fr", 1252},
                      LanguageCase{"NothingAtAll", "", "", {}, "en", 1252},
                      LanguageCase{"UserValue", "Version=104\n", "Language=cz\n", {"en", "cz"}, "cz", 1250},
                      LanguageCase{"MachineValueWins", "Language=ge\n", "Language=it\n", {"ge", "it"}, "ge", 1252},
                      LanguageCase{"ValueWithoutFontList", "Language=sp\n", "", {"it", "fr"}, "fr", 1252},
                      LanguageCase{"FontListOutsideTheTable", "Language=xx\n", "", {"xx", "ru"}, "en", 1252}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryFixture, LanguagesAreFoundByCodeInAnyCase) {
    LanguageManager languages(&files, GameKey);
    ASSERT_EQ(languages.GetLanguages().size(), 7u);
    const char* codes[] = {"en", "ru", "ge", "fr", "it", "sp", "cz"};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(languages.GetLanguages()[i]->code, codes[i]);
    const GameFramework::LanguageEntry* russian = languages.FindLanguage("RU");
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(russian->languageId, 1049u);
    EXPECT_EQ(russian->name, "russian");
    EXPECT_EQ(languages.FindLanguage("xx"), nullptr);
    EXPECT_EQ(LanguageManager::GetFontListName("fr"), "data\\ui\\fonts\\fr.ini");
}

}  // namespace
