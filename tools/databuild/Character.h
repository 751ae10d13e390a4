#pragma once

// The guide figure: a little moss sprite on the GUI screen (its body's
// vertex animation in "ui\\menus\\character\\character.mlf", its faces in a
// 16 x 16 sheet of 256 frames read row by row) and the four speech bubbles
// that grow in width from frame 0.

#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Meshes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuild {

constexpr std::uint32_t FigureFrames = 253;
constexpr std::uint32_t BubbleFrames = 26;
// The bubbles' last width: more than the widest speech line in font 2 + 75.
constexpr float BubbleWidth = 640;
constexpr float BubbleLeft = 145;
// The bubbles' foot and the tallest one's height (four lines).
constexpr float BubbleBottom = 8;
constexpr float BubbleTallest = 106;
// The figure standing, drawn for the screen's lower-left corner; the game
// moves it to its level placement in a level and scales it to its menu
// placement in the menus (Quillmoor::Character).
constexpr GuiRect FigureRect{8, 0, 152, 144};

// Models without ".mlf", and the pictures.
std::vector<std::string> CharacterModels();
std::vector<std::string> CharacterTextures();
void WriteCharacter(GameFolder& folder);

}  // namespace DataBuild
