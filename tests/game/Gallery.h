#pragma once

// Pictures of the screens a scripted run of the whole program reaches, for
// people to look at, and the contrast of every text the GUI printed on them.
//
// A picture is asked for by name and taken in the next frame drawn: at the
// GUI's render step the queued texts of every visible widget are noted with
// the box each one is drawn in; just before the present the frame is read
// back, drawn again without the fonts' glyph models and read back again,
// then drawn once more as it was. The glyph pixels of a text are the pixels
// of its box that differ between the two readings; its surround is a ring
// of RingWidth pixels around the box on the reading without texts. The
// contrast is (L1 + 0.05) / (L2 + 0.05) of the relative luminances of the
// glyph pixels' median colour and the ring's median colour.
//
// A text whose box lies, wholly or in part, under the frame of an open
// screen drawn in front of it (the HUD's labels under the in-level menu,
// pause or a confirmation) is listed as covered and not measured: those
// screens cover the inactive HUD on purpose, and what shows of a cut text is
// not there to be read. Whether a screen's own controls are covered is the
// in-level screens' layer test's to check. The texts of the menu
// background's title plaque are always measured: the plaque belongs to the
// background, but what it shows is the open screen's title. For every open
// menu window with a title the picture notes what of it the plaque shows:
// the plaque's text that begins the title (it is typed letter by letter),
// its glyph pixels and contrast; a title hidden behind a frame has none.
//
// Pictures are written as NN-name.png into the folder (made when missing;
// older pictures there are removed when the gallery is made, unless it goes
// on from them: a later process then numbers its pictures after theirs),
// with contrast.txt listing every text measured. Main thread only; the run calls
// OnStep from its step listener.

#include "engine/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class Image;
}

namespace ScriptedPlay {
class GameRun;
}

namespace GameRunFixtures {

// A text as drawn: its box in pixels of the read-back picture (rows bottom
// first, right and top exclusive).
struct TextBox {
    std::string text;  // UTF-8
    std::uint32_t fontId = 0;
    int left = 0, bottom = 0, right = 0, top = 0;
    bool covered = false;  // under an open screen's frame drawn in front of it
    bool plaque = false;   // typed in the menu background's title plaque
};

struct TextContrast {
    std::string picture;
    std::string text;
    std::uint32_t fontId = 0;
    bool covered = false;  // not measured: glyphPixels 0, ratio 0
    bool plaque = false;   // typed in the menu background's title plaque
    std::size_t glyphPixels = 0;
    Brassmoth::Vector4 glyph;     // median colour, 0-255
    Brassmoth::Vector4 surround;  // median colour, 0-255
    double ratio = 0.0;
};

// The title of a menu window open on a picture, as the plaque shows it.
struct ScreenTitle {
    std::string picture;
    std::string title;  // UTF-8
    std::string typed;  // the plaque's text that begins the title; empty: none
    std::size_t glyphPixels = 0;
    double ratio = 0.0;
};

constexpr int RingWidth = 4;

// The contrast of each text between the frame drawn with texts and the same
// frame drawn without them (pictures of one size, 3 or 4 bytes per pixel,
// blue first). A text whose box changes no pixel, or that is covered, has no
// glyph pixels and a ratio of 0.
std::vector<TextContrast> MeasureTexts(const Brassmoth::Image& withTexts, const Brassmoth::Image& withoutTexts,
                                       const std::vector<TextBox>& boxes);

class Gallery {
public:
    enum class Start { Afresh, AfterExisting };

    explicit Gallery(std::string folder, Start start = Start::Afresh);

    // A picture of the next frame drawn, saved as NN-name.png; pictures
    // asked for together are taken one a frame, in order.
    void Shoot(const std::string& name);
    bool IsPending() const { return !pending.empty(); }
    // Called with each engine step as it starts.
    void OnStep(ScriptedPlay::GameRun& run, const std::string& step);

    const std::vector<std::string>& GetPictures() const { return pictures; }
    const std::vector<TextContrast>& GetMeasured() const { return measured; }
    const std::vector<ScreenTitle>& GetTitles() const { return titles; }
    const std::string& GetFolder() const { return folder; }

private:
    void NoteTexts(ScriptedPlay::GameRun& run);
    void Take(ScriptedPlay::GameRun& run);

    std::string folder;
    std::vector<std::string> pending;
    // Pictures of an earlier gallery in the folder, numbered before these.
    std::size_t earlier = 0;
    bool textsNoted = false;
    std::vector<TextBox> boxes;
    // The titles of the menu windows open on the picture being taken.
    std::vector<std::string> openTitles;
    std::vector<std::string> pictures;
    std::vector<TextContrast> measured;
    std::vector<ScreenTitle> titles;
};

}  // namespace GameRunFixtures
