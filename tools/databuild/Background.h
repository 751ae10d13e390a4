#pragma once

// The menu background: the opening's models under
// "ui\\menus\\models\\background\\" (frame, studio logo, the title's mount
// and its pieces, the message board), and the scenery of
// "ui\\menus\\background\\background.ini": one thematic garden, plain mist
// and one bloom for every stage reached, each looping.

#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Meshes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuild {

// Where the opening's pieces come to rest: the flower (the logo), the
// title's mount and the plank the messages are typed on; the plank's zoom
// board swells by up to PlankZoom about its middle.
constexpr GuiRect LogoRect{20, 450, 150, 580};
constexpr GuiRect MountTitleRect{180, 556, 620, 598};
constexpr GuiRect PlankRect{110, 500, 690, 554};
constexpr float PlankZoom = 1.12f;

// The most stages the menu background has blooms for.
constexpr std::uint32_t MostBloomStages = 8;
// Where the bloom of stage (1 to MostBloomStages) stands at rest: its
// rectangle, whose bottom edge's middle is the stem's foot, on the garden's
// hills. Beside the main menu's column (x 270 to 530), clear of the frame's
// rim and the corner logo, so that every bloom a player has earned shows in
// the main menu; the first five clear of each other, the later ones with
// their stems between the heads of those and their heads above them; and
// above the guide figure's speech, so that a new one shows whole while the
// figure says the stage's upgrade line. Throws for another stage.
GuiRect BloomRect(std::uint32_t stage);

// The title in pieces.
constexpr std::uint32_t TitlePieceCount = 3;

struct SceneryEntry {
    std::string name;
    int flag;
    std::uint32_t value;
};

// The entries of background.ini, in file order.
std::vector<SceneryEntry> SceneryEntries(std::uint32_t stageCount);

// Every model (without ".mlf") and every other file the background reads.
std::vector<std::string> BackgroundModels(std::uint32_t stageCount);
std::vector<std::string> BackgroundTextures(std::uint32_t stageCount);
constexpr const char* BackgroundList = "data\\ui\\menus\\background\\background.ini";
constexpr const char* TitleCountList = "data\\ui\\menus\\models\\background\\title_en.ini";

// The flower that blooms in the menu's garden once stage `stage` (from 0)
// is done; the level map plants it along that stage's stretch of the way.
Colour StageBloomColour(std::uint32_t stage);

void WriteBackground(GameFolder& folder, std::uint32_t stageCount);

}  // namespace DataBuild
