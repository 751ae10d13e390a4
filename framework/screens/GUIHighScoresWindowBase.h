#pragma once

// The high-score table. The origin is 2 from the main menu, 10 after the game
// was completed, 11 after a game over; the highlighted entry is the new one
// (none from the main menu).
//
// A screen base of the framework: it keeps the result the screen reports and
// the arguments the flow shows it with; the game's screen class draws and
// reads input and calls Update, Show and Hide of the base from its own.
// Main thread only.

#include "framework/HighScoresTable.h"
#include "framework/ScreenResult.h"
#include "framework/screens/ScreenBaseShape.h"

#include <cstdint>

namespace GameFramework {

class GUIHighScoresWindowBase : public ResultKeeper<GUIHighScoresWindowBase> {
public:
    explicit GUIHighScoresWindowBase(HighScoresTable* table) : table(table) {}

    virtual void Show(std::uint32_t from, const HighScoreEntry* entry) { origin = from; highlighted = entry; }

    std::uint32_t GetOrigin() const { return origin; }
    const HighScoreEntry* GetHighlightedEntry() const { return highlighted; }

protected:
    HighScoresTable* table;
    std::uint32_t origin = 0;
    const HighScoreEntry* highlighted = nullptr;
};

}  // namespace GameFramework
