#pragma once

// The console's output: every printed piece of text, oldest first, cut into
// rows no wider than the GUI screen, and the walk that places the rows that
// fit on the console panel. Free of any drawing: the console measures text
// through the font it is given and prints the placed pieces itself.
//
// A piece is one print's text on one row, or part of it; a row is one or
// more pieces, the last of which ends with a line break. Text without a line
// break leaves its row open for the next print. Units are GUI units, y up.
// Main thread only; nothing throws.

#include "engine/Vector2.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brassmoth {

struct ConsoleLine {
    Vector4 color;          // RGBA
    std::u16string text;    // may end with a line break
    std::uint8_t endsRow = 0;
    float width = 0.0f;     // as measured when printed
};

// A piece and where its text starts on the panel.
struct ConsolePlacement {
    std::size_t line;  // index into the output
    Vector2 position;
};

class ConsoleOutput {
public:
    // The width of a text in GUI units, in the console's font.
    using Measure = std::function<float(const std::u16string& text)>;

    ConsoleOutput(Measure measure, float screenWidth);

    // Appends text, one character at a time to the current piece. A piece is
    // closed by a line break or by the text's end. A character that makes
    // its piece wider than the screen becomes a line break and starts the
    // next piece; one that is alone in its piece stays there however wide,
    // so every character is placed. An empty text adds nothing.
    void Print(const Vector4& color, const std::u16string& text);

    const std::vector<ConsoleLine>& GetLines() const { return lines; }
    // Pieces that end a row.
    std::uint32_t GetCompleteRowCount() const;

    // Places the rows above the console's fixed rows. The walk starts at
    // firstRowY and goes from the newest complete row to the oldest, one
    // rowHeight up per row, until y exceeds bound; that row and the older
    // ones are left out. The newest scroll rows are skipped first (scroll is
    // lowered to the number of complete rows when it is larger). Rows are
    // then placed from the oldest shown at the walk's last y down by
    // rowHeight each, so the newest complete row lands one row above
    // firstRowY and an open row at it; while scrolled back, placing stops
    // once a row would fall below lowestY + rowHeight / 2.
    std::vector<ConsolePlacement> Layout(std::uint32_t& scroll, float firstRowY, float rowHeight, float bound,
                                         float lowestY) const;

private:
    Measure measure;
    float screenWidth;
    std::vector<ConsoleLine> lines;
};

}  // namespace Brassmoth
