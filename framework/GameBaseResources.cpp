// The game base's small services that turn the current language and a few
// names into files: the font list, the text files, sound file names and the
// engine console.

#include "framework/GameBase.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "framework/LanguageManager.h"

#include <memory>

namespace GameFramework {

namespace {

constexpr char16_t ConsoleCursorGlyph = 95;
constexpr char16_t ConsolePromptGlyph = 93;
constexpr char16_t ConsoleScrollMarkerGlyph = 94;

}  // namespace

void GameBase::LoadFonts() {
    const std::string listName = LanguageManager::GetFontListName(languageManager->GetCurrentLanguage()->code);
    // The file being read when an error stops the loading: the list, or a
    // font named in it.
    std::string reading = listName;
    fontLoadError.clear();
    try {
        std::unique_ptr<Brassmoth::FileTextual> list(
            files->OpenTextual(listName, Brassmoth::FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi));
        const std::int32_t count = list->ReadInt();
        fontCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
        consoleFontId = static_cast<std::uint32_t>(list->ReadInt());
        for (std::uint32_t id = 0; id < fontCount; ++id) {
            LoadListedFont(*list, fontManager, id, reading);
            reading = listName;
        }
    } catch (const Brassmoth::FileError& error) {
        // The fonts loaded so far stay; a start-up without its fonts must not
        // look like a good one in the log.
        fontLoadError = "Failed to load fonts from \"" + reading + "\": " + error.GetMessage();
        log->Error(fontLoadError);
    }
}

Brassmoth::GUIFont* GameBase::LoadListedFont(Brassmoth::FileTextual& list, Brassmoth::GUIFontManager* fonts,
                                             std::uint32_t id, std::string& reading) {
    std::string fontFile;
    std::string diffuse;
    std::string opacity;
    // A list that ends before its count of fonts is the list's own fault.
    if (!list.ReadWord(fontFile, false))
        throw Brassmoth::FileError("The list ends before font " + std::to_string(id));
    list.ReadWord(diffuse, false);
    list.ReadWord(opacity, false);
    const float size = list.ReadFloat();
    const float spaceWidth = list.ReadFloat();
    const float spacing = list.ReadFloat();
    const bool caseVariants = list.ReadBool();
    const bool monospace = list.ReadBool();
    const Brassmoth::ShaderDescriptor material = Brassmoth::MakeTextureShader(1, 1, diffuse, opacity, true);
    reading = fontFile;
    Brassmoth::GUIFont* font = fonts->LoadFont(id, material, fontFile);
    font->size = size;
    font->spaceWidth = spaceWidth;
    font->spacing = spacing;
    font->monospace = monospace;
    if (caseVariants)
        font->AddCaseVariants();
    return font;
}

void GameBase::LoadTexts() {
    LoadTextFile("game_title");
    LoadTextFile("common");
}

void GameBase::LoadTextFile(const std::string& name) {
    textManager->LoadFile("ui\\texts\\" + languageManager->GetCurrentLanguage()->code + "\\" + name + ".ini");
}

std::string GameBase::FindSoundFile(const std::string& folder, const std::string& name) const {
    const std::string base = "audio\\" + folder + "\\" + name + ".";
    if (files->Exists("data\\" + base + "wav"))
        return base + "wav";
    return base + "ogg";
}

void GameBase::SetUpConsole() {
    const Brassmoth::ShaderDescriptor background =
        Brassmoth::MakeTextureShader(1, 1, "ui\\console\\console.jpg", "32bit", true);
    engine->CreateConsole(engine->MakeWindowTitle(), background, consoleFontId, ConsoleCursorGlyph,
                          ConsolePromptGlyph, ConsoleScrollMarkerGlyph, "~", 0.95f, 308.0f, 1000.0f);
}

}  // namespace GameFramework
