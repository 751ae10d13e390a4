/*
 * Runs a sliding console window over the GUI. The constructor registers its settings with Config,
 * builds the window and edit box, and pads the title and marker rows to the screen width. Each
 * Update copies log messages into output, toggles on the console key, advances the slide, and
 * while not closed prints the rows and passes a non-character key to input. The destructor
 * detaches the settings.
 */
#include "engine/Console.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"

namespace Brassmoth {

namespace {

constexpr std::uint32_t WindowFlags = 18;  // hidden, front-most depth class
constexpr std::uint32_t EditBoxFlags = 1;
constexpr std::uint32_t ShownFlag = 1;
constexpr std::size_t LongestRow = 255;

// The constructor registers these names and the destructor detaches them by this list, so the two
// must agree.
const char* const VariableNames[] = {"ui_console_alpha", "ui_console_size", "ui_console_speed", "ui_console_key",
                                     "say"};

const Vector4& ColorOfLogLine(std::uint32_t type) {
    switch (type) {
    case 1:
        return ConsoleColor::Green;
    case LogWarning:
        return ConsoleColor::Grey;
    case LogError:
        return ConsoleColor::Red;
    default:
        return ConsoleColor::White;
    }
}

}  // namespace

const char16_t* const Console::UserName = u"Player";

Console::Console(MessageManager* log, TimerManager* timers, Config* config, Controls* controls,
                 ShaderManager* shaders, GUIManager* gui, const std::string& title,
                 const ShaderDescriptor& background, std::uint32_t fontId, char16_t cursorGlyph,
                 char16_t promptGlyph, char16_t scrollMarkerGlyph, const std::string& keyName, float alpha,
                 float size, float speed)
    : log(log),
      timers(timers),
      config(config),
      controls(controls),
      shaders(shaders),
      gui(gui),
      prompt(1, promptGlyph),
      fontId(fontId),
      screenWidth(gui->GetScreenWidth()),
      screenHeight(gui->GetScreenHeight()),
      output([this](const std::u16string& text) { return Measure(text); }, gui->GetScreenWidth()),
      input(config, &output, prompt, UserName) {
    // Registration gives this argument's default text, then any value the file held for the name.
    config->RegisterVariable("ui_console_alpha", ConfigVariableType::Float, false, true, &this->alpha,
                             FloatToText(alpha, 4), false);
    config->RegisterVariable("ui_console_size", ConfigVariableType::Float, false, true, &this->size,
                             FloatToText(size, 4), false);
    config->RegisterVariable("ui_console_speed", ConfigVariableType::Float, false, true, &this->speed,
                             FloatToText(speed, 4), false);
    config->RegisterVariable("ui_console_key", ConfigVariableType::String, false, true, &this->keyName, keyName,
                             false);
    config->RegisterVariable("say", ConfigVariableType::String, false, false, &saidText, "", false);

    // Arguments out of range are taken as they are, over the registered values.
    if (alpha <= 0.0f || alpha > 1.0f)
        this->alpha = alpha;
    // An argument in range leaves the registered value, so the file's setting wins over it.
    if (size <= 0.0f || size > screenHeight)
        this->size = size;
    if (speed < 0.0f)
        this->speed = speed;

    font = gui->GetFontManager()->GetFont(fontId);
    const float fontSize = font != nullptr ? font->size : 0.0f;
    // A font size of 20 gives a margin of 4 and rows 24 apart; without a font both are 0.
    margin = 0.2f * fontSize;
    rowHeight = 1.2f * fontSize;

    // The window starts at y equal to the screen height, the closed end of the slide, and spans
    // the whole screen.
    window = gui->CreateWindow(WindowFlags, Vector2(0.0f, screenHeight), Vector2(screenWidth, screenHeight),
                               &background, nullptr, Vector2(1.0f, 1.0f));
    const float promptWidth = Measure(prompt);
    editBox = gui->CreateEditBox(EditBoxFlags, Vector2(promptWidth, margin + rowHeight), Vector2(0.0f, 0.0f), nullptr,
                                 fontId, ConsoleColor::Blue, Vector2(0.0f, 0.0f), 255, screenWidth * 4.0f,
                                 screenWidth - promptWidth, cursorGlyph, window);

    // The title ends at the right edge; the marker row fills the width.
    titleRow = ToWide(title);
    // Blanks go in front until the row outgrows the screen, and the last one is taken back; a
    // title already wider than the screen stays as it is.
    for (std::size_t blanks = titleRow.size(); blanks < LongestRow; ++blanks) {
        titleRow.insert(titleRow.begin(), u' ');
        if (Measure(titleRow) > screenWidth) {
            titleRow.erase(titleRow.begin());
            break;
        }
    }
    for (std::size_t markers = 0; markers < LongestRow; ++markers) {
        scrollMarkerRow.insert(scrollMarkerRow.begin(), scrollMarkerGlyph);
        if (Measure(scrollMarkerRow) > screenWidth) {
            scrollMarkerRow.erase(scrollMarkerRow.begin());
            break;
        }
    }
}

Console::~Console() {
    gui->DestroyEditBox(editBox);
    gui->DestroyWindow(window);
    // Detaching keeps each value as text, so Save still writes it and the next registration
    // restores it.
    for (const char* name : VariableNames)
        config->UnregisterVariable(name);
}

float Console::Measure(const std::u16string& text) const {
    // Without its font the console measures nothing: every text fits.
    return font != nullptr ? font->GetTextSize(text, 0.0f, -1.0f).x : 0.0f;
}

void Console::Print(const Vector4& color, const std::u16string& text) {
    output.Print(color, text);
}

void Console::Open() {
    // Opening reverses a close from wherever the window is; the edit box is emptied each time.
    if (state != ConsoleClosing && state != ConsoleClosed)
        return;
    state = ConsoleOpening;
    window->AddFlags(ShownFlag);
    editBox->SetText(u"");
}

void Console::Close() {
    if (state != ConsoleOpening && state != ConsoleOpen)
        return;
    state = ConsoleClosing;
    // Input stops at once; the window stays shown until Slide finishes the close.
    editBox->inputEnabled = false;
}

void Console::Update() {
    ReadLogLines();
    if (controls->IsKeyPressed(keyName)) {
        if (state == ConsoleClosing || state == ConsoleClosed)
            Open();
        else
            Close();
    }
    // Slide runs before the closed check, so the frame that ends a close still moves and hides the
    // window.
    Slide();
    if (state == ConsoleClosed)
        return;
    if (state == ConsoleOpen)
        window->position = Vector2(0.0f, screenHeight - size);
    window->SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
    PrintRows();
    HandleKey();
}

void Console::ReadLogLines() {
    const std::int32_t count = log->GetMessageCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const LogEntry entry = log->GetMessage(i);
        Print(ColorOfLogLine(entry.type), ToWide(entry.text));
    }
}

void Console::Slide() {
    // With screen height 600, size 300 and a step of 20, opening moves y from 600 until 600 - y
    // exceeds 300 at y = 280, then snaps y to 300.
    const float step = speed * timers->GetDelta();
    Vector2& position = window->position;
    if (state == ConsoleOpening) {
        position.x = 0.0f;
        position.y -= step;
        if (size < screenHeight - position.y) {
            state = ConsoleOpen;
            position.y = screenHeight - size;
            editBox->inputEnabled = true;
        }
    } else if (state == ConsoleClosing) {
        position.y += step;
        if (position.y > screenHeight) {
            state = ConsoleClosed;
            position.y = screenHeight;
            window->RemoveFlags(ShownFlag);
            scroll = 0;
        }
    }
}

void Console::PrintRows() {
    // Row n starts at margin + n * rowHeight: title on 0, prompt on 1, markers on 2 when scrolled,
    // output from the next row.
    const auto row = [this](int index) { return margin + rowHeight * static_cast<float>(index); };
    window->PrintText(0, fontId, Vector2(0.0f, row(0)), ConsoleColor::White, titleRow);
    window->PrintText(0, fontId, Vector2(0.0f, row(1)), ConsoleColor::White, prompt);
    if (scroll > 0)
        window->PrintText(0, fontId, Vector2(0.0f, row(2)), ConsoleColor::White, scrollMarkerRow);

    const float firstRowY = scroll > 0 ? row(3) : row(2);
    const std::vector<ConsoleLine>& lines = output.GetLines();
    for (const ConsolePlacement& placed : output.Layout(scroll, firstRowY, rowHeight, screenHeight - size, row(2))) {
        const ConsoleLine& line = lines[placed.line];
        window->PrintText(0, fontId, placed.position, line.color, line.text);
    }
}

void Console::HandleKey() {
    std::uint16_t key = 0;
    std::uint8_t isCharacter = 0;
    // The edit box gets the line back only when input.HandleKey returns true.
    if (!controls->GetPendingKey(key, isCharacter) || isCharacter)
        return;
    std::u16string line = editBox->GetText();
    if (input.HandleKey(key, line, scroll))
        editBox->SetText(line);
}

}  // namespace Brassmoth
