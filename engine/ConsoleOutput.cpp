/*
 * Stores printed text as measured ConsoleLine pieces and places them on the panel. Print appends
 * pieces, while GetCompleteRowCount and Layout only read them; Layout clamps its scroll argument
 * in place.
 */
#include "engine/ConsoleOutput.h"

#include <utility>

namespace Brassmoth {

ConsoleOutput::ConsoleOutput(Measure measure, float screenWidth)
    : measure(std::move(measure)), screenWidth(screenWidth) {}

void ConsoleOutput::Print(const Vector4& color, const std::u16string& text) {
    std::u16string piece;
    float width = 0.0f;
    std::size_t next = 0;
    while (next < text.size()) {
        piece.push_back(text[next]);
        width = measure(piece);
        // Example: with screenWidth 100, "ab" at 90 and "abc" at 110, the piece closes as "ab\n"
        // and "c" opens the next one.
        if (width > screenWidth && piece.size() > 1) {
            // The character goes to the next row: it is taken again.
            piece.back() = u'\n';
            width = measure(piece);
        } else {
            ++next;
        }
        if (piece.back() == u'\n' || next == text.size()) {
            ConsoleLine line;
            line.color = color;
            line.endsRow = piece.back() == u'\n' ? 1 : 0;
            line.text = std::move(piece);
            line.width = width;
            lines.push_back(std::move(line));
            piece.clear();
        }
    }
}

std::uint32_t ConsoleOutput::GetCompleteRowCount() const {
    std::uint32_t rows = 0;
    for (const ConsoleLine& line : lines)
        rows += line.endsRow;
    return rows;
}

std::vector<ConsolePlacement> ConsoleOutput::Layout(std::uint32_t& scroll, float firstRowY, float rowHeight,
                                                    float bound, float lowestY) const {
    std::vector<ConsolePlacement> placed;
    if (lines.empty())
        return placed;

    float y = firstRowY;
    std::uint32_t skip = scroll;
    std::size_t first = 0;
    // Walks the pieces newest first and counts only the row-ending ones. If the loop runs out,
    // first stays 0 and every row is shown, with y at the oldest row's height.
    for (std::size_t index = lines.size(); index-- > 0;) {
        if (!lines[index].endsRow)
            continue;
        if (skip > 0) {
            --skip;
        } else if (y > bound) {
            // This piece ends the newest row that does not fit.
            first = index + 1;
            break;
        } else {
            y += rowHeight;
        }
    }
    // Rows still to skip mean scroll exceeded the complete rows: scroll 9 with 5 rows leaves skip
    // 4 and scroll 5.
    scroll -= skip;

    float x = 0.0f;
    for (std::size_t index = first; index < lines.size(); ++index) {
        const ConsoleLine& line = lines[index];
        placed.push_back({index, Vector2(x, y)});
        if (!line.endsRow) {
            // Pieces of one row sit side by side, each starting at the sum of the widths before
            // it.
            x += line.width;
            continue;
        }
        x = 0.0f;
        y -= rowHeight;
        if (scroll > 0 && y - 0.5f * rowHeight < lowestY)
            break;
    }
    return placed;
}

}  // namespace Brassmoth
