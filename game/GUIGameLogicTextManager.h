#pragma once

#include "engine/Vector2.h"

#include <cstdint>
#include <vector>

namespace Brassmoth {
class Engine;
class GUIWindow;
}

// The floating "+points" texts of a level: the board adds one per scored
// cell at the cell's point on the 800 x 600 GUI screen, and the game logic
// updates them every frame, paused or not. This is the part the board and
// the game logic call; the texts themselves are drawn later without changing
// these calls. Every text asked for is recorded in order.
//
// Main thread only.
namespace Quillmoor {

struct FloatingTextRequest {
    std::uint32_t points = 0;
    Brassmoth::Vector2 centre;  // GUI units, origin bottom-left
};

class GUIGameLogicTextManager {
public:
    // The texts are printed into a window made under the given parent.
    GUIGameLogicTextManager(Brassmoth::Engine* engine, Brassmoth::GUIWindow* parent);
    GUIGameLogicTextManager(const GUIGameLogicTextManager&) = delete;
    GUIGameLogicTextManager& operator=(const GUIGameLogicTextManager&) = delete;

    // A text "+" and the points, centred on the given GUI point.
    void Add(std::uint32_t points, const Brassmoth::Vector2* centre);
    void Update();

    const std::vector<FloatingTextRequest>& GetRequests() const { return requests; }
    void ClearRequests() { requests.clear(); }

private:
    Brassmoth::Engine* engine;
    Brassmoth::GUIWindow* parent;
    std::vector<FloatingTextRequest> requests;
};

}  // namespace Quillmoor
