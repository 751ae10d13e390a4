/*
 * Takes screenshots during a scripted game run and measures how well each drawn text stands out.
 * Shoot queues a name, and OnStep does the rest within a single frame. At GUIManager::Render it
 * notes every visible text's box in pixels, whether that box lies under an open screen's frame,
 * and whether it is the title plaque's. At the next ModelManager::Present it captures the frame,
 * hides the glyph models, renders and captures again, then shows them again. MeasureTexts compares
 * the two captures: pixels the text changed against a ring around its box give median colours and
 * a contrast ratio. The results go to a numbered PNG, to contrast.txt and to the measured and
 * titles lists.
 */
#include "tests/game/Gallery.h"

#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "game/Game.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIMenuWindow.h"
#include "tests/support/PictureFile.h"
#include "tools/scriptedplay/GameRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>

namespace GameRunFixtures {

namespace {

// The median of each channel (red, green, blue) of the pixels.
Brassmoth::Vector4 MedianColour(std::vector<std::uint8_t> (&channels)[3]) {
    // A channel with no pixels keeps 0. Alpha is always 255.
    float median[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        std::vector<std::uint8_t>& values = channels[c];
        if (values.empty())
            continue;
        // nth_element reorders the caller's vectors in place, which is why they are taken by
        // non-const reference. For an even count it takes the upper middle: {10, 20, 30, 40} gives
        // index 2, so 30.
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        median[c] = values[values.size() / 2];
    }
    return Brassmoth::Vector4(median[0], median[1], median[2], 255.0f);
}

// The vector's x, y and z are read as red, green and blue.
double LuminanceOf(const Brassmoth::Vector4& colour) {
    return TestSupport::RelativeLuminance(colour.x, colour.y, colour.z);
}

}  // namespace

std::vector<TextContrast> MeasureTexts(const Brassmoth::Image& withTexts, const Brassmoth::Image& withoutTexts,
                                       const std::vector<TextBox>& boxes) {
    std::vector<TextContrast> results;
    const int width = static_cast<int>(withTexts.GetWidth());
    const int height = static_cast<int>(withTexts.GetHeight());
    // Returns nothing unless both captures match in size and pixel format and hold at least three
    // bytes a pixel.
    if (withoutTexts.GetWidth() != withTexts.GetWidth() || withoutTexts.GetHeight() != withTexts.GetHeight() ||
        withoutTexts.GetBytesPerPixel() != withTexts.GetBytesPerPixel() || withTexts.GetBytesPerPixel() < 3)
        return results;
    const std::size_t bytes = withTexts.GetBytesPerPixel();
    // Rows are laid out one after another. With width 800 and 4 bytes a pixel, (10, 2) starts at
    // byte (2*800+10)*4 = 6440.
    auto pixel = [&](const Brassmoth::Image& image, int x, int y) {
        return image.GetData() + (static_cast<std::size_t>(y) * width + x) * bytes;
    };
    for (const TextBox& box : boxes) {
        TextContrast result;
        result.text = box.text;
        result.fontId = box.fontId;
        result.covered = box.covered;
        result.plaque = box.plaque;
        // A covered text is still reported, but it is not measured.
        if (box.covered) {
            results.push_back(result);
            continue;
        }
        std::vector<std::uint8_t> glyph[3];
        std::vector<std::uint8_t> ring[3];
        // Scans the box widened by RingWidth on every side and clipped to the image. Box y grows
        // with the row index, with bottom below top.
        for (int y = std::max(0, box.bottom - RingWidth); y < std::min(height, box.top + RingWidth); ++y)
            for (int x = std::max(0, box.left - RingWidth); x < std::min(width, box.right + RingWidth); ++x) {
                const bool inside = x >= box.left && x < box.right && y >= box.bottom && y < box.top;
                const std::uint8_t* drawn = pixel(withTexts, x, y);
                const std::uint8_t* bare = pixel(withoutTexts, x, y);
                // Ring pixels come from the capture without texts. Channel c reads byte 2-c, so
                // the bytes are stored blue, green, red.
                if (!inside) {
                    for (int c = 0; c < 3; ++c)
                        ring[c].push_back(bare[2 - c]);
                } else if (drawn[0] != bare[0] || drawn[1] != bare[1] || drawn[2] != bare[2]) {
                    for (int c = 0; c < 3; ++c)
                        glyph[c].push_back(drawn[2 - c]);
                }
            }
        result.glyphPixels = glyph[0].size();
        // With no glyph pixels or no ring, the colours and the ratio keep their defaults.
        if (result.glyphPixels > 0 && !ring[0].empty()) {
            result.glyph = MedianColour(glyph);
            result.surround = MedianColour(ring);
            result.ratio = TestSupport::ContrastRatio(LuminanceOf(result.glyph), LuminanceOf(result.surround));
        }
        results.push_back(result);
    }
    return results;
}

// Errors while creating or listing the folder are kept in error and not thrown.
Gallery::Gallery(std::string folderPath, Start start) : folder(std::move(folderPath)) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const bool picture = entry.path().extension() == ".png";
        const std::string name = entry.path().filename().string();
        // Continuing counts the PNGs already named with two digits and a dash, so new numbers
        // follow them: 01-a.png and 02-b.png make the next picture 03-. Otherwise every PNG and
        // the old contrast.txt are deleted.
        if (start == Start::AfterExisting)
            earlier += picture && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                               std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-'
                           ? 1
                           : 0;
        else if (picture || entry.path().filename() == "contrast.txt")
            std::filesystem::remove(entry.path(), error);
    }
}

void Gallery::Shoot(const std::string& name) {
    // Each name is taken, oldest first, by one later frame.
    pending.push_back(name);
}

void Gallery::OnStep(ScriptedPlay::GameRun& run, const std::string& step) {
    // Take runs only after NoteTexts in the same frame cycle, so the noted boxes belong to the
    // frame that is captured. Take clears textsNoted again.
    if (pending.empty() || !run.HasGame())
        return;
    if (step == "GUIManager::Render") {
        NoteTexts(run);
    } else if (step == "ModelManager::Present" && textsNoted) {
        Take(run);
    }
}

void Gallery::NoteTexts(ScriptedPlay::GameRun& run) {
    Brassmoth::Engine* engine = run.GetBase().GetEngine();
    Brassmoth::GUIManager* gui = engine->GetGUIManager();
    Brassmoth::GUIFontManager* fonts = gui->GetFontManager();
    const Brassmoth::RenderSystem* renderer = engine->GetRenderSystem();
    // Converts GUI units to render target pixels. A GUI 1024 wide drawn into a target 2048 wide
    // gives 2.
    const float scaleX = static_cast<float>(renderer->GetRenderTargetWidth()) / gui->GetScreenWidth();
    const float scaleY = static_cast<float>(renderer->GetRenderTargetHeight()) / gui->GetScreenHeight();
    boxes.clear();
    // The frames of the open screens, where they are drawn (pixels).
    struct Frame {
        const Brassmoth::GUIWindow* window;
        float left, bottom, right, top;
    };
    std::vector<Frame> frames;
    openTitles.clear();
    // Only an open GUIMenuWindow whose frame is visible and has a model counts. A null screen
    // fails the dynamic_cast and is skipped. Titles that are blank are not recorded.
    const auto addFrame = [this, &frames](auto* screen) {
        const auto* menu = dynamic_cast<const Quillmoor::GUIMenuWindow*>(screen);
        if (menu == nullptr || !menu->IsOpen())
            return;
        const Brassmoth::GUIWindow* frame = menu->GetFrameWindow();
        if (frame == nullptr || !frame->IsVisible() || frame->GetModel() == nullptr)
            return;
        if (menu->GetTitle().find_first_not_of(u" \t") != std::u16string::npos)
            openTitles.push_back(Brassmoth::ToNarrow(menu->GetTitle()));
        const Brassmoth::BoundingBox& box = frame->GetModel()->GetBox();
        frames.push_back(
            {frame, box.GetScreenMin().x, box.GetScreenMin().y, box.GetScreenMax().x, box.GetScreenMax().y});
    };
    const GameFramework::GameBase::View parts = run.GetParts();
    addFrame(parts.welcome);
    addFrame(parts.exit);
    addFrame(parts.mainMenu);
    addFrame(parts.profilesWindow);
    addFrame(parts.newProfile);
    addFrame(parts.renameProfile);
    addFrame(parts.deleteProfile);
    addFrame(parts.nameConflict);
    addFrame(parts.levelMap);
    addFrame(parts.continueGame);
    addFrame(parts.highScores);
    addFrame(parts.options);
    addFrame(parts.help);
    addFrame(parts.pause);
    addFrame(parts.levelMenu);
    addFrame(parts.menuExit);
    addFrame(parts.restart);
    addFrame(parts.gameExit);
    addFrame(parts.levelComplete);
    addFrame(parts.stageComplete);
    addFrame(parts.gameComplete);
    addFrame(parts.gameOver);
    // Walks the parent chain. A window counts as within itself.
    const auto within = [](const Brassmoth::GUIWindow* window, const Brassmoth::GUIWindow* ancestor) {
        for (; window != nullptr; window = window->GetParent())
            if (window == ancestor)
                return true;
        return false;
    };
    // Under a frame drawn in front of the text (nearer: a smaller depth) that
    // overlaps the text's box by more than the box's rounding, the text not
    // being the frame's own: a text whose box only touches the frame's edge
    // is whole in view and measured.
    constexpr float Touch = 2.0f;
    // Example: a frame whose right edge is at 100 over a box whose left edge is at 99 overlaps it
    // by 1, which is not above Touch, so the text is not covered.
    const auto covered = [&](const Brassmoth::GUIWindow& window, const TextBox& box) {
        for (const Frame& frame : frames)
            if (!within(&window, frame.window) &&
                frame.window->GetDepth() < window.GetDepth() - Brassmoth::GUIWindow::TextDepthOffset &&
                std::min(frame.right, static_cast<float>(box.right)) -
                        std::max(frame.left, static_cast<float>(box.left)) > Touch &&
                std::min(frame.top, static_cast<float>(box.top)) -
                        std::max(frame.bottom, static_cast<float>(box.bottom)) > Touch)
                return true;
        return false;
    };
    // The title plaque's message: the open screen's title, never exempt.
    const auto* game = dynamic_cast<const Quillmoor::Game*>(&run.GetBase());
    // Null when the run's base is not a Game or it has no background. Then no text is marked as
    // the plaque's.
    const Brassmoth::GUIWindow* plaque =
        game != nullptr && game->GetBackground() != nullptr ? game->GetBackground()->GetTextArea() : nullptr;
    gui->VisitWidgets([&](const Brassmoth::GUIWindow& window) {
        if (!window.IsVisible())
            return;
        const auto& records = window.GetTextRecords();
        // Reads at most GetTextCount records, and never past the records the window holds. Keyed
        // records are looked up by key and index, and blank texts are skipped.
        for (std::uint32_t i = 0; i < window.GetTextCount() && i < records.size(); ++i) {
            const Brassmoth::GUITextRecord& record = *records[i];
            Brassmoth::GUIFont* font = fonts->GetFont(record.fontId);
            if (font == nullptr)
                continue;
            const std::u16string text =
                record.byKey ? gui->GetTextManager()->GetText(record.key, record.index) : record.text;
            if (text.find_first_not_of(u" \t") == std::u16string::npos)
                continue;
            // As the window's render places it: a given size stands in for the font's.
            const float fontSize = font->size;
            if (record.size >= 0.0f)
                font->size = record.size;
            const Brassmoth::Vector2 start =
                fonts->GetAlignedPosition(record.alignment, record.fontId, &window, record.position, record.angle, text);
            const Brassmoth::Vector2 extent = font->GetTextSize(text, 0.0f, -1.0f);
            font->size = fontSize;
            // The line's box turned about its start, as the glyph quads turn.
            const float c = std::cos(record.angle), s = std::sin(record.angle);
            float x0 = start.x, x1 = start.x, y0 = start.y, y1 = start.y;
            for (const Brassmoth::Vector2& corner :
                 {Brassmoth::Vector2(extent.x, 0), Brassmoth::Vector2(0, extent.y), extent}) {
                const float x = start.x + corner.x * c - corner.y * s, y = start.y + corner.x * s + corner.y * c;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
            TextBox box;
            box.text = Brassmoth::ToNarrow(text);
            box.fontId = record.fontId;
            // Floor and ceil widen the box outward to whole pixels.
            box.left = static_cast<int>(std::floor(x0 * scaleX));
            box.bottom = static_cast<int>(std::floor(y0 * scaleY));
            box.right = static_cast<int>(std::ceil(x1 * scaleX));
            box.top = static_cast<int>(std::ceil(y1 * scaleY));
            box.plaque = plaque != nullptr && within(&window, plaque);
            // A plaque text is never marked covered.
            box.covered = !box.plaque && covered(window, box);
            boxes.push_back(box);
        }
    });
    textsNoted = true;
}

void Gallery::Take(ScriptedPlay::GameRun& run) {
    Brassmoth::Engine* engine = run.GetBase().GetEngine();
    Brassmoth::RenderSystem* renderer = engine->GetRenderSystem();
    Brassmoth::ModelManager* models = engine->GetModelManager();
    Brassmoth::GUIFontManager* fonts = engine->GetGUIManager()->GetFontManager();
    const std::string name = pending.front();
    pending.erase(pending.begin());
    textsNoted = false;

    Brassmoth::Image drawn;
    Brassmoth::Image bare;
    renderer->CaptureScreen(drawn);
    // The same frame again with every font's glyph model hidden.
    std::vector<Brassmoth::Model*> glyphModels;
    // Font ids 0 to 63 are probed, plus the depth copies. Only models that were visible are hidden
    // and shown again, so models already hidden stay hidden.
    for (std::uint32_t id = 0; id < 64; ++id)
        if (Brassmoth::GUIFont* font = fonts->GetFont(id))
            glyphModels.push_back(font->GetModel());
    for (Brassmoth::GUIFont* copy : fonts->GetDepthCopies())
        glyphModels.push_back(copy->GetModel());
    std::vector<Brassmoth::Model*> hidden;
    for (Brassmoth::Model* model : glyphModels)
        if (model != nullptr && model->HasFlags(Brassmoth::ModelFlag::Visible)) {
            model->ClearFlags(Brassmoth::ModelFlag::Visible);
            hidden.push_back(model);
        }
    models->Render();
    renderer->CaptureScreen(bare);
    for (Brassmoth::Model* model : hidden)
        model->SetFlags(Brassmoth::ModelFlag::Visible);
    // Rendering again puts the glyphs back into the frame that is about to be presented.
    models->Render();

    char number[8];
    // earlier, plus pictures already taken, plus one, in at least two digits. With earlier 2 and
    // one picture taken, the prefix is 04-. Spaces in the name become dashes.
    std::snprintf(number, sizeof number, "%02zu-", earlier + pictures.size() + 1);
    std::string fileName = number + name + ".png";
    std::replace(fileName.begin(), fileName.end(), ' ', '-');
    pictures.push_back(fileName);
    // A picture that cannot be written fails the run, but the report is still written.
    if (!TestSupport::WritePng(folder + "/" + fileName, drawn.GetData(), drawn.GetWidth(), drawn.GetHeight(),
                               drawn.GetBytesPerPixel()))
        run.Fail("the picture " + fileName + " cannot be written");

    std::ofstream report(folder + "/contrast.txt", std::ios::app);
    const std::vector<TextContrast> results = MeasureTexts(drawn, bare, boxes);
    // What the plaque shows of each open window's title: of its texts that
    // begin the title, the one with the most glyph pixels.
    for (const std::string& title : openTitles) {
        ScreenTitle shown;
        shown.picture = fileName;
        shown.title = title;
        for (const TextContrast& text : results)
            if (text.plaque && !text.text.empty() && title.compare(0, text.text.size(), text.text) == 0 &&
                (shown.typed.empty() || text.glyphPixels > shown.glyphPixels)) {
                shown.typed = text.text;
                shown.glyphPixels = text.glyphPixels;
                shown.ratio = text.ratio;
            }
        char line[200];
        std::snprintf(line, sizeof line, "%-28s title \"%s\": ", fileName.c_str(), title.c_str());
        report << line;
        // Zero also covers a title that no plaque text begins.
        if (shown.glyphPixels == 0)
            report << "not shown in the plaque\n";
        else
            report << "\"" << shown.typed << "\" " << std::fixed << std::setprecision(2) << shown.ratio
                   << ":1, " << shown.glyphPixels << " px\n" << std::defaultfloat;
        titles.push_back(shown);
    }
    for (TextContrast result : results) {
        result.picture = fileName;
        // A covered text is reported without a ratio, but it is still added to measured.
        if (result.covered) {
            report << std::left << std::setw(28) << fileName << " font " << std::right << std::setw(2)
                   << result.fontId << "  under an open screen's frame  \"" << result.text << "\"\n";
            measured.push_back(result);
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%-28s font %2u  %6.2f:1  glyphs %3.0f,%3.0f,%3.0f on %3.0f,%3.0f,%3.0f  %zu px  ",
                      fileName.c_str(), result.fontId, result.ratio, result.glyph.x, result.glyph.y, result.glyph.z,
                      result.surround.x, result.surround.y, result.surround.z, result.glyphPixels);
        report << line << '"' << result.text << "\"\n";
        measured.push_back(result);
    }
}

}  // namespace GameRunFixtures
