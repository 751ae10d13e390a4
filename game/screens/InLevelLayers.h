#pragma once

// The layer bands of the in-level view: which of the level's HUD, the guide
// figure, the screens a level opens and the menu background's title plaque
// stands in front of which. A child window stands LayerStep deeper than its
// parent per layer, in front of everything of its parent at a lower layer;
// so within one parent a higher layer is nearer the player. Every SetLayer of
// these windows takes its number from here, and the checks below keep the
// order the view needs.
//
// Three parents carry them, back to front:
// - the menu background's scene window: the menu frame, the title plaque
//   (its mounts, the zoom board, the message, the title pieces);
// - the menu frame: the guide figure in the menus and at the level's end,
//   and in front of it the level-complete frame;
// - the resource set's HUD layer (GameData::ChildLayer, in front of the
//   whole menu background): the HUD, the guide figure in a level, the zoom
//   board while it zooms, the front frame with the screens a level opens
//   over its HUD, and, while one of those or level complete shows, the title
//   plaque raised in front of them all.

#include <cstdint>

namespace Quillmoor::InLevelLayers {

// Under the scene window: the opening's frame, its logos (the corner logo
// among them) and the partner logos, then the menu frame.
constexpr std::uint32_t OpeningFrame = 1;
constexpr std::uint32_t OpeningLogo = 2;
constexpr std::uint32_t PartnerLogo = 3;
constexpr std::uint32_t MenuFrame = 4;
constexpr std::uint32_t PlaqueMountText = 15;
// The zoom board and the text-appear board behind the message.
constexpr std::uint32_t ZoomBoard = 16;
constexpr std::uint32_t PlaqueMessage = 17;
constexpr std::uint32_t PlaqueMountTitle = 18;
constexpr std::uint32_t PlaqueTitlePieces = 19;

// Under the menu frame.
constexpr std::uint32_t MenuFigure = 20;
constexpr std::uint32_t LevelCompleteFrame = 30;

// Under the HUD layer.
constexpr std::uint32_t Hud = 1;
constexpr std::uint32_t LevelFigure = 1;
constexpr std::uint32_t HudStatistics = 5;
constexpr std::uint32_t FrontFrame = 30;
// How far the raised plaque's pieces lie above their own layers.
constexpr std::uint32_t RaisedPlaque = 40;

// Under a screen's frame window (level complete's two upgrade pictures, one
// in front of the other), and how many layers under its parent frame a
// screen's windows reach at the most: its frame window at layer 1, the
// frame's children, their text.
constexpr std::uint32_t ScreenPictureBack = 2;
constexpr std::uint32_t ScreenPictureFront = 3;
constexpr std::uint32_t ScreenReach = 10;

static_assert(OpeningFrame < OpeningLogo && OpeningLogo < PartnerLogo && PartnerLogo < MenuFrame,
              "the menus open in front of the opening's frame and logos");
static_assert(MenuFrame < PlaqueMountText, "the plaque stands in front of the menu frame");
static_assert(PlaqueMountText < ZoomBoard && ZoomBoard < PlaqueMessage,
              "the message is typed in front of the plaque's board and the zoom board");
static_assert(PlaqueMessage < PlaqueMountTitle && PlaqueMountTitle < PlaqueTitlePieces,
              "the title pieces stand on their mount");
static_assert(MenuFigure < LevelCompleteFrame, "level complete opens in front of the figure at the level's end");
static_assert(Hud < FrontFrame && LevelFigure < FrontFrame && HudStatistics < FrontFrame,
              "the level's screens open in front of the HUD, its statistics and the figure");
static_assert(ZoomBoard < FrontFrame, "the zoom board lies behind the screen it opens");
static_assert(ScreenPictureBack < ScreenPictureFront && 1 + ScreenPictureFront < ScreenReach,
              "a screen's pictures lie within its reach");
static_assert(FrontFrame + ScreenReach < PlaqueMountText + RaisedPlaque,
              "the raised plaque stands in front of every window of the front frame's screens");

}  // namespace Quillmoor::InLevelLayers
