/*
 * Checks how the game loads its startup resources from a temporary data folder: the font list and
 * the fonts it names, text files by language, sound file lookup, and what happens when no audio
 * device can be made. Each test writes files through dir, calls Start() to build the game, and
 * then reads results back through the engine's GUI, text and message managers. Font faults are
 * checked for stopping at the first failure, keeping the fonts loaded before it, and leaving
 * exactly one log error that also holds GetFontLoadError().
 */
#include "engine/Config.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/framework/GameFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace FrameworkFixtures;
using namespace GameFramework;

class GameResourcesTest : public GameFixture {
protected:
    void WriteFont(const std::string& name) { dir.Write(name, GUIFixtures::FontFile(GUIFixtures::LetterGlyphs())); }
    // A font's id is the position of its line in the list, so the first font line gives id 0; the
    // result is null when no font has that id.
    Brassmoth::GUIFont* Font(std::uint32_t id) const {
        return game->GetEngine()->GetGUIManager()->GetFontManager()->GetFont(id);
    }
    std::u16string Text(const std::string& key) const {
        return game->GetEngine()->GetGUIManager()->GetTextManager()->GetText(key);
    }
    // The log's error lines about fonts (the glyph images are not written:
    // their own errors are the texture loader's).
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        Brassmoth::MessageManager* log = game->GetEngine()->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i)
            if (log->GetMessage(i).type == Brassmoth::LogError &&
                log->GetMessage(i).text.find("fonts") != std::string::npos)
                lines.push_back(log->GetMessage(i).text);
        return lines;
    }
};

TEST_F(GameResourcesTest, TheFontListLoadsItsFontsInFileOrderWithTheirParameters) {
    WriteFont("data/ui/fonts/plain.fnt");
    WriteFont("data/ui/fonts/fixed.fnt");
    // The first line holds the font count and the console font id, and the rest of that line is
    // ignored. Each following line gives the font file, a texture, an alpha texture or 32bit, then
    // size, space width and spacing, and two flags: case variants and monospace.
    dir.Write("data/ui/fonts/en.ini",
              "2 1 // fonts, console font\r\n"
              "data\\ui\\fonts\\plain.fnt plain.tga plain_alpha.tga 1.5 0.5 1.25 1 0\r\n"
              "data\\ui\\fonts\\fixed.fnt fixed.tga 32bit 2 1 0.75 0 1\r\n");
    Start();
    EXPECT_EQ(game->GetFontCount(), 2u);
    // The console font id is the header's second number, here 1 for fixed.fnt.
    EXPECT_EQ(game->GetConsoleFontId(), 1u);
    Brassmoth::GUIFont* plain = Font(0);
    Brassmoth::GUIFont* fixed = Font(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FLOAT_EQ(plain->size, 1.5f);
    EXPECT_FLOAT_EQ(plain->spaceWidth, 0.5f);
    EXPECT_FLOAT_EQ(plain->spacing, 1.25f);
    EXPECT_FALSE(plain->monospace);
    // plain's seventh field is 1, so the font also answers for 'a'. fixed has 0 there, so it does
    // not, and its eighth field of 1 sets monospace.
    EXPECT_TRUE(plain->HasGlyph(u'a')) << "case variants added";
    EXPECT_FLOAT_EQ(fixed->size, 2.0f);
    EXPECT_FLOAT_EQ(fixed->spacing, 0.75f);
    EXPECT_TRUE(fixed->monospace);
    EXPECT_FALSE(fixed->HasGlyph(u'a')) << "no case variants";
    EXPECT_TRUE(Errors().empty());
}

// A count of zero reads no font lines, yet the console id 3 is kept even though no font 3 exists,
// and this is not logged as an error.
TEST_F(GameResourcesTest, AFontCountOfZeroStillReadsTheConsoleFont) {
    dir.Write("data/ui/fonts/en.ini", "0 3\r\n");
    Start();
    EXPECT_EQ(game->GetFontCount(), 0u);
    EXPECT_EQ(game->GetConsoleFontId(), 3u);
    EXPECT_EQ(Font(0), nullptr);
    EXPECT_TRUE(Errors().empty());
}

struct FontFailureCase {
    const char* name;
    bool listMissing;
    // The number of leading ids expected to hold a font after Start.
    std::uint32_t fontsLoaded;
    // The file the single error line must name in quotes, with backslashes as the game writes it.
    const char* namedFile;
    const char* fault;
    const char* list = nullptr;  // null: three fonts, the second missing
};

void PrintTo(const FontFailureCase& c, std::ostream* os) { *os << c.name; }

class FontFailures : public GameResourcesTest, public ::testing::WithParamInterface<FontFailureCase> {};

TEST_P(FontFailures, StopTheLoadingKeepTheFontsBeforeAndLeaveOneErrorLine) {
    const FontFailureCase& c = GetParam();
    WriteFont("data/ui/fonts/first.fnt");
    WriteFont("data/ui/fonts/third.fnt");
    dir.Write("data/ui/fonts/en.ini",
              c.listMissing    ? std::string()
              : c.list != nullptr ? std::string(c.list)
                                  : "3 0\r\n"
                                    "data\\ui\\fonts\\first.fnt f.tga f.tga 1 1 1 0 0\r\n"
                                    "data\\ui\\fonts\\missing.fnt m.tga m.tga 1 1 1 0 0\r\n"
                                    "data\\ui\\fonts\\third.fnt t.tga t.tga 1 1 1 0 0\r\n");
    // Writing and then removing the list means no list file exists when Start runs, which gives
    // the Failed to open case on en.ini itself.
    if (c.listMissing)
        std::remove(dir.File("data/ui/fonts/en.ini").c_str());
    Start();
    // Ids below fontsLoaded must hold a font and the rest must not. With FontMissing, third.fnt
    // exists but id 2 stays empty, because loading stops at the missing second font.
    for (std::uint32_t id = 0; id < 3; ++id)
        EXPECT_EQ(Font(id) != nullptr, id < c.fontsLoaded) << "font " << id;
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("Failed to load fonts from \"") + c.namedFile + "\""), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
    // The game that cannot go on without its fonts reads the same line.
    EXPECT_NE(errors[0].find(game->GetFontLoadError()), std::string::npos) << game->GetFontLoadError();
    EXPECT_FALSE(game->GetFontLoadError().empty());
}

// The error text is empty only when every listed font loaded.
TEST_F(GameResourcesTest, AWholeFontListLeavesNoFontLoadError) {
    WriteFont("data/ui/fonts/first.fnt");
    dir.Write("data/ui/fonts/en.ini", "1 0\r\ndata\\ui\\fonts\\first.fnt f.tga f.tga 1 1 1 0 0\r\n");
    Start();
    EXPECT_NE(Font(0), nullptr);
    EXPECT_EQ(game->GetFontLoadError(), "");
}

// ListMissing loads nothing. FontMissing and ListEndsBeforeItsCount both keep only font 0, but the
// first names the missing font file and the second names the list.
INSTANTIATE_TEST_SUITE_P(Cases, FontFailures,
                         ::testing::Values(FontFailureCase{"ListMissing", true, 0, "data\\ui\\fonts\\en.ini", "Failed to open"},
                                           FontFailureCase{"FontMissing", false, 1, "data\\ui\\fonts\\missing.fnt",
                                                           "Failed to open"},
                                           // A list cut short is its own fault, not that of an empty name.
                                           FontFailureCase{"ListEndsBeforeItsCount", false, 1, "data\\ui\\fonts\\en.ini",
                                                           "The list ends before font 1",
                                                           "3 0\r\ndata\\ui\\fonts\\first.fnt f.tga f.tga 1 1 1 0 0\r\n"}),
                         [](const ::testing::TestParamInfo<FontFailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameResourcesTest, TextFilesLoadByLanguageGameTitleFirstThenCommon) {
    dir.Write("ui/texts/en/game_title.ini", "[GAME_TITLE]\r\nMossgarden\r\n[SHARED]\r\nfrom title\r\n");
    dir.Write("ui/texts/en/common.ini", "[SHARED]\r\nfrom common\r\n");
    dir.Write("ui/texts/en/menu.ini", "[MENU_START]\r\nStart\r\n");
    dir.Write("ui/texts/ru/menu.ini", "[MENU_START]\r\nStart ru\r\n");
    Start();
    // Both files define SHARED. common.ini is read after game_title.ini, so its value is the one
    // kept.
    EXPECT_EQ(Text("SHARED"), u"from common") << "common is read after game_title";
    // LoadTextFile takes a bare name and reads it from the current language's folder, so the ru
    // copy is never used.
    game->LoadTextFile("menu");
    EXPECT_EQ(Text("MENU_START"), u"Start") << "the current language's folder";
    EXPECT_TRUE(trace.Has("LoadTexts"));
}

TEST_F(GameResourcesTest, ASoundFilePrefersTheWavOverTheOgg) {
    dir.Write("data/audio/effects/both.wav", "w");
    dir.Write("data/audio/effects/both.ogg", "o");
    dir.Write("data/audio/effects/only.ogg", "o");
    TestGame::Options options;
    Start(options);
    // The lookup answers with a path relative to data, joined with backslashes. The wav wins when
    // both exist.
    EXPECT_EQ(game->FindSoundFile("effects", "both"), "audio\\effects\\both.wav");
    EXPECT_EQ(game->FindSoundFile("effects", "only"), "audio\\effects\\only.ogg");
    // When neither file exists, the ogg path is still returned.
    EXPECT_EQ(game->FindSoundFile("music", "missing"), "audio\\music\\missing.ogg");
}

TEST_F(GameResourcesTest, TheSoundCountIsZeroOnAMachineWithoutSound) {
    // Refusing device creation leaves the engine without a sound manager, yet the console command
    // must still report a count of zero.
    audio.Refuse(Platform::AudioStep::CreateDevice);
    Start();
    ASSERT_EQ(game->GetEngine()->GetSoundManager(), nullptr);
    // The command's output is checked only after one frame has run.
    game->config->Execute("d_get_manages_occupation");
    Frame();
    EXPECT_TRUE(LogHas("Sounds count: 0"));
}

}  // namespace
