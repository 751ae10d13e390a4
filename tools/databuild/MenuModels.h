#pragma once

// The menus' models, authored in place on the 800 x 600 GUI screen (origin
// bottom-left, y up): the four window frames that unroll, the windows' text
// areas, buttons, check boxes, sliders and scroll parts, the in-level HUD and
// the level-complete window. Every model draws from one sheet of looks
// ("controls\\menu_looks.jpg"), the two stage pictures from a sheet of gardens.

#include "tools/databuild/GameFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuild {

// What a menu model is for, which fixes its frames.
enum class MenuModelRole {
    Area,     // only measured: one frame, no look
    Picture,  // one still frame
    Frame,    // a window frame: unrolls over FrameFrames frames
    Opening,  // a widget's opening animation: OpeningFrames frames
    Looks4,   // a push button's looks: normal, hovered, pressed, disabled; rate 0
    Looks8,   // a check box's looks: unchecked and checked normal, hovered, pressed, then both disabled; rate 0
    Fill,     // a fill bar: frame 0 full, frame 1 empty
    Stages,   // frame 2s the garden of stage s after its stage, 2s + 1 before
};

struct MenuModel {
    std::string name;  // root-relative, without ".mlf"
    MenuModelRole role;
    float x0, y0, x1, y1;  // the model's rectangle on the GUI screen
};

constexpr std::uint32_t FrameFrames = 16;
constexpr std::uint32_t OpeningFrames = 8;

// A rectangle of a 512 x 512 sheet in its own pixels (y down).
struct SheetRect {
    double x0, y0, x1, y1;
};

std::vector<MenuModel> MenuModels();
// Where frame `look` of a push button's or check box's model (named as in
// MenuModels) lies on the sheet of looks, the first of MenuModelTextures.
// Throws for another model or a look past its frames.
SheetRect MenuModelLook(const std::string& name, std::uint32_t look);
std::vector<std::string> MenuModelTextures();
void WriteMenuModels(GameFolder& folder, std::uint32_t stageCount);

}  // namespace DataBuild
