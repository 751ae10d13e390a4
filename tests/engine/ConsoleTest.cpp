/*
 * Tests the console as the engine builds it, by running real frames of an engine fixture over a
 * manual clock, a font whose characters are all ten units wide and an 800 by 600 GUI. Each frame
 * pumps window messages, advances the clock by 0.1 s, runs BeginFrame, copies the text records
 * queued on the console's window and then runs EndFrame, so the copied records belong to the last
 * frame only. The toggle key arrives as a device scancode, while editing keys arrive as window key
 * events; each is held for one frame and released after it. A derived fixture skips the engine's
 * console and writes a settings file first, so tests can build consoles of their own and compare
 * their arguments with the stored values.
 */
#include "engine/Console.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/support/EngineFixture.h"

#include <cmath>

using namespace Brassmoth;

namespace {

// The id the font is loaded under; both the engine's console and those made by MakeConsole draw
// with it.
constexpr std::uint32_t FontId = 7;
constexpr std::uint8_t TildeScancode = 0x29;

bool SameColor(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// An engine with a console as the framework makes it, over a font whose
// characters are all ten units wide (none has a glyph), on an 800 x 600 GUI.
class ConsoleTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        // The font file is written before Build so the engine can load it from the temporary
        // directory.
        dir.Write("data/ui/fonts/console.fnt", GUIFixtures::FontFile({}));
        Build();
        // Simulated platform input is reset here and again in TearDown, so no key or fault carries
        // over from another test.
        Platform::ResetInput();
        GUIManager* gui = engine->GetGUIManager();
        gui->SetScreenSize(800.0f, 600.0f);
        GUIFont* font = gui->GetFontManager()->LoadFont(FontId, ShaderDescriptor(), "data\\ui\\fonts\\console.fnt");
        // The expected sizes below, such as the ten-unit prompt and the twelve-unit rows, are
        // checked against this font size.
        font->size = 10.0f;
        if (createConsole) {
            // The prompt ']', the scroll marker '^', the key "~" and the alpha, size and speed
            // 0.95, 308 and 1000 are the values the first test reads back.
            engine->CreateConsole(engine->MakeWindowTitle(), ShaderDescriptor(), FontId, u'_', u']', u'^', "~",
                                  0.95f, 308.0f, 1000.0f);
            console = engine->GetConsole();
        }
    }

    // A console of the test's own over the engine's managers.
    std::unique_ptr<Console> MakeConsole(float alpha, float size, float speed) {
        Engine& e = *engine;
        // This console is built over the same shared config as the engine's own, so its
        // constructor meets whatever values are already registered or loaded from the settings
        // file.
        return std::make_unique<Console>(e.GetMessageManager(), e.GetTimerManager(), e.GetConfig(), e.GetControls(),
                                         e.GetShaderManager(), e.GetGUIManager(), "Title", ShaderDescriptor(), FontId,
                                         u'_', u']', u'^', "~", alpha, size, speed);
    }
    void TearDown() override { Platform::ResetInput(); }

    // One frame of the framework's loop: messages, then the two steps, a
    // tenth of a second apart. Texts queued on the console's window are
    // kept from the begin-frame step.
    void Frame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        clock->Advance(0.1);
        engine->BeginFrame();
        queued.clear();
        GUIWindow* window = console->GetWindow();
        // Records are copied by value so they can still be checked after EndFrame.
        for (std::uint32_t i = 0; i < window->GetTextCount(); ++i)
            queued.push_back(*window->GetTextRecords()[i]);
        engine->EndFrame(0);
    }

    void PressToggle() {
        // The device shows the key down for one frame and up afterwards, so the console sees a
        // single press.
        Platform::FeedKey(TildeScancode, true);
        Frame();
        Platform::FeedKey(TildeScancode, false);
    }

    // Presses a key on the window (by the window system's name) in the next frame.
    void PressKey(const std::string& name) {
        Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), name, true);
        Frame();
        Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), name, false);
    }

    // The queued text at the position, or null.
    const GUITextRecord* QueuedAt(float x, float y) const {
        for (const GUITextRecord& record : queued)
            if (record.position.x == x && std::abs(record.position.y - y) < 0.001f)
                return &record;
        return nullptr;
    }

    Platform::ScopedManualClock clock;
    bool createConsole = true;
    Console* console = nullptr;
    std::vector<GUITextRecord> queued;
};

}  // namespace

TEST_F(ConsoleTest, StartsClosedAboveTheScreenWithItsVariablesAndRows) {
    EXPECT_EQ(console->GetState(), ConsoleClosed);
    GUIWindow* window = console->GetWindow();
    EXPECT_EQ(window->GetFlags() & 1u, 0u);
    // While closed, the window sits at the screen's height, that is, just below the visible area.
    EXPECT_EQ(window->position.y, 600.0f);
    EXPECT_EQ(window->size.x, 800.0f);
    EXPECT_EQ(console->GetEditBox()->GetParent(), window);
    EXPECT_FLOAT_EQ(console->GetEditBox()->position.x, 10.0f);  // the prompt's width
    EXPECT_FLOAT_EQ(console->GetMargin(), 2.0f);
    EXPECT_FLOAT_EQ(console->GetRowHeight(), 12.0f);

    Config* config = engine->GetConfig();
    EXPECT_EQ(config->GetDefaultValue("ui_console_alpha"), "0.9500");
    EXPECT_EQ(config->GetDefaultValue("ui_console_size"), "308.0000");
    EXPECT_EQ(config->GetDefaultValue("ui_console_speed"), "1000.0000");
    EXPECT_EQ(config->GetValue("ui_console_key"), "~");

    // 80 characters fill the width: the title ends at the right edge.
    EXPECT_EQ(console->GetTitleRow(), std::u16string(80 - 15, u' ') + u"Mossgarden 1.04");
    EXPECT_EQ(console->GetScrollMarkerRow(), std::u16string(80, u'^'));
}

class ConsoleOfItsOwnTest : public ConsoleTest {
protected:
    void SetUp() override {
        createConsole = false;
        // The file gives other values than the constructor arguments, so each test can see which
        // one ends up in the config.
        dir.Write("Mossgarden.ini", "ui_console_alpha 0.5\r\nui_console_size 200\r\nui_console_speed 300\r\n");
        ConsoleTest::SetUp();
    }
};

TEST_F(ConsoleOfItsOwnTest, OutOfRangeArgumentsAreWrittenOverTheRegisteredValues) {
    Config* config = engine->GetConfig();
    // Alpha 1.5 and speed -1 are out of range and replace the file's values, whereas size 250 does
    // not.
    std::unique_ptr<Console> own = MakeConsole(1.5f, 250.0f, -1.0f);
    EXPECT_EQ(config->GetValue("ui_console_alpha"), "1.500000");
    EXPECT_EQ(config->GetValue("ui_console_size"), "200.000000");  // in range: the file's value stays
    EXPECT_EQ(config->GetValue("ui_console_speed"), "-1.000000");
    own.reset();
    std::unique_ptr<Console> inRange = MakeConsole(0.95f, 250.0f, 1000.0f);
    EXPECT_EQ(config->GetValue("ui_console_alpha"), "1.500000");  // kept from the first console
}

TEST_F(ConsoleOfItsOwnTest, AConsoleThatDiesLeavesItsValuesToBeSaved) {
    Config* config = engine->GetConfig();
    std::unique_ptr<Console> own = MakeConsole(0.95f, 250.0f, 1000.0f);
    // "say" runs but is not stored, which is why the saved file must not contain it.
    config->Execute("say hello");
    config->Execute("ui_console_size 150");
    own.reset();
    // The table no longer points into the console: reading and saving are safe.
    EXPECT_EQ(config->GetValue("ui_console_size"), "150.000000");
    config->Save();
    const std::string saved = dir.Read("Mossgarden.ini");
    EXPECT_NE(saved.find("ui_console_size 150.000000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ui_console_key ~"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("say"), std::string::npos) << saved;
}

TEST_F(ConsoleTest, SlidesOpenAndClosedOnItsKey) {
    struct Expected {
        ConsoleState state;
        float y;
    };
    PressToggle();
    GUIWindow* window = console->GetWindow();
    EXPECT_EQ(window->GetFlags() & 1u, 1u);
    // 500 is 600 minus one 100-unit step, so the opening already moves during the frame in which
    // the toggle was pressed. It then stops at 292, which is 600 minus the size of 308.
    EXPECT_TRUE(console->GetEditBox()->inputEnabled);  // typing works during the first opening
    // 1000 units a second for a tenth of a second: 100 units a frame.
    const Expected opening[] = {{ConsoleOpening, 400.0f}, {ConsoleOpening, 300.0f}, {ConsoleOpen, 292.0f}};
    EXPECT_EQ(console->GetState(), ConsoleOpening);
    EXPECT_FLOAT_EQ(window->position.y, 500.0f);
    for (const Expected& e : opening) {
        Frame();
        EXPECT_EQ(console->GetState(), e.state);
        EXPECT_FLOAT_EQ(window->position.y, e.y);
    }
    // A new size takes effect at once while open.
    engine->GetConfig()->Execute("ui_console_size 200");
    Frame();
    // 400 is 600 minus the new size of 200.
    EXPECT_FLOAT_EQ(window->position.y, 400.0f);
    engine->GetConfig()->Execute("ui_console_size 308");

    // This text is set before closing so that reopening can show the line being emptied.
    console->GetEditBox()->SetText(u"v_");
    PressKey("PageUp");
    EXPECT_EQ(console->GetScroll(), 1u);
    PressToggle();
    EXPECT_EQ(console->GetState(), ConsoleClosing);
    EXPECT_FALSE(console->GetEditBox()->inputEnabled);
    // At most three frames are allowed, so a console that never closes fails the test instead of
    // hanging it.
    for (int frame = 0; frame < 3 && console->GetState() != ConsoleClosed; ++frame)
        Frame();
    EXPECT_EQ(console->GetState(), ConsoleClosed);
    EXPECT_FLOAT_EQ(window->position.y, 600.0f);
    EXPECT_EQ(window->GetFlags() & 1u, 0u);
    // Closing resets the scroll count to zero.
    EXPECT_EQ(console->GetScroll(), 0u);

    // Opening again empties the input line.
    PressToggle();
    EXPECT_EQ(console->GetEditBox()->GetText(), u"");
}

TEST_F(ConsoleTest, ShowsLogLinesInTheirColoursOnItsRows) {
    MessageManager* log = engine->GetMessageManager();
    log->SetSpacing(false);
    // Only "plain" carries its own line break; a warning and an error each get a prefix, a "!" and
    // a line break added.
    log->Message("plain\n");
    log->Warning("careful");
    log->Error("broken");
    console->Open();
    Frame();
    const std::vector<ConsoleLine>& lines = console->GetOutput().GetLines();
    ASSERT_GE(lines.size(), 3u);
    const ConsoleLine& plain = lines[lines.size() - 3];
    const ConsoleLine& warning = lines[lines.size() - 2];
    const ConsoleLine& error = lines[lines.size() - 1];
    EXPECT_EQ(plain.text, u"plain\n");
    EXPECT_TRUE(SameColor(plain.color, ConsoleColor::White));
    EXPECT_EQ(warning.text, u"Warning: careful!\n");
    EXPECT_TRUE(SameColor(warning.color, ConsoleColor::Grey));
    EXPECT_EQ(error.text, u"Error: broken!\n");
    EXPECT_TRUE(SameColor(error.color, ConsoleColor::Red));

    // Title row, prompt, an empty row, then the newest line upwards.
    const float margin = 2.0f, row = 12.0f;
    // With a margin of 2 and rows of 12, the title sits at y 2, the prompt at 14, an empty row at
    // 26, the error at 38 and "plain" two rows further up at 62.
    ASSERT_NE(QueuedAt(0.0f, margin), nullptr);
    EXPECT_EQ(QueuedAt(0.0f, margin)->text, console->GetTitleRow());
    ASSERT_NE(QueuedAt(0.0f, margin + row), nullptr);
    EXPECT_EQ(QueuedAt(0.0f, margin + row)->text, u"]");
    EXPECT_EQ(QueuedAt(0.0f, margin + 2 * row), nullptr);
    ASSERT_NE(QueuedAt(0.0f, margin + 3 * row), nullptr);
    EXPECT_EQ(QueuedAt(0.0f, margin + 3 * row)->text, u"Error: broken!\n");
    EXPECT_TRUE(SameColor(QueuedAt(0.0f, margin + 3 * row)->color, ConsoleColor::Red));
    ASSERT_NE(QueuedAt(0.0f, margin + 5 * row), nullptr);
    EXPECT_EQ(QueuedAt(0.0f, margin + 5 * row)->text, u"plain\n");

    // Scrolled back one row: the marker row fills the empty row.
    PressKey("PageUp");
    // The extra frame queues texts laid out with the new scroll count.
    Frame();
    ASSERT_NE(QueuedAt(0.0f, margin + 2 * row), nullptr);
    EXPECT_EQ(QueuedAt(0.0f, margin + 2 * row)->text, console->GetScrollMarkerRow());
    // The first step back hides nothing and the error stays at y 38.
    EXPECT_EQ(QueuedAt(0.0f, margin + 3 * row)->text, u"Error: broken!\n");
}

TEST_F(ConsoleTest, ExecutesTypedLinesWithCompletionHistoryAndSay) {
    console->Open();
    Frame();
    GUIEditBox* line = console->GetEditBox();
    line->SetText(u"v_gam");
    PressKey("Tab");
    EXPECT_EQ(line->GetText(), u"\\v_gamma ");
    line->SetText(u"say hello");
    PressKey("Return");
    EXPECT_EQ(line->GetText(), u"");
    const std::vector<ConsoleLine>& lines = console->GetOutput().GetLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4].text, u"]\\say hello\n");
    // A said line is printed in three pieces: the user name with an opening quote, the text in
    // green, and the closing quote with the line break.
    EXPECT_EQ(lines[lines.size() - 3].text, std::u16string(Console::UserName) + u": \"");
    EXPECT_EQ(lines[lines.size() - 2].text, u"hello");
    EXPECT_TRUE(SameColor(lines[lines.size() - 2].color, ConsoleColor::Green));
    EXPECT_EQ(lines[lines.size() - 1].text, u"\"\n");
    PressKey("Up");
    // History gives back the echoed form, leading backslash included.
    EXPECT_EQ(line->GetText(), u"\\say hello");
    PressKey("Escape");
    EXPECT_EQ(line->GetText(), u"");
}
