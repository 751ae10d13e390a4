#pragma once

#include "engine/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Engine;
class GUIFontManager;
class GUIManager;
class GUIWindow;
class TimerManager;
}

// The floating "+points" texts of a level: the board adds one per scored
// cell at the cell's point on the 800 x 600 GUI screen, and the game logic
// updates them every frame, paused or not. A text grows to size 22 in 0.2 s,
// rises 35 GUI units a second from then on, fades over 0.5 s from 1.2 s and
// is gone at 1.7 s (printed in the frame it expires). Every text asked for is
// also recorded in order, for the rules that ask for them.
//
// The manager owns its texts and its window (made under the given parent
// through the GUI manager, destroyed with it); without an engine it only
// records. Main thread only.
namespace Quillmoor {

struct FloatingTextRequest {
    std::uint32_t points = 0;
    Brassmoth::Vector2 centre;  // GUI units, origin bottom-left
};

// One floating text.
class GUIGameLogicText {
public:
    static constexpr std::uint32_t Font = 10;
    static constexpr float GrowTime = 0.2f;
    static constexpr float FullSize = 22.0f;
    static constexpr float RiseSpeed = 35.0f;
    static constexpr float SteadyTime = 1.0f;  // after the growth, before the fade
    static constexpr float FadeTime = 0.5f;

    GUIGameLogicText(Brassmoth::Engine* engine, const Brassmoth::Vector2* centre, const std::u16string& text,
                     Brassmoth::GUIWindow* window);

    // One frame: grows, rises, fades, and prints itself into the window.
    void Update();

    bool IsActive() const { return active; }
    float GetTime() const { return time; }
    // The size, alpha and position printed last.
    float GetSize() const { return size; }
    float GetAlpha() const { return alpha; }
    const Brassmoth::Vector2& GetPosition() const { return position; }
    const std::u16string& GetText() const { return text; }

private:
    Brassmoth::TimerManager* timers;
    Brassmoth::GUIFontManager* fonts;
    Brassmoth::Vector2 centre;
    std::u16string text;
    Brassmoth::GUIWindow* window;
    float time = 0.0f;
    bool active = true;
    float size = 0.0f;
    float alpha = 0.0f;
    Brassmoth::Vector2 position;
};

class GUIGameLogicTextManager {
public:
    // The texts are printed into a window made under the given parent.
    GUIGameLogicTextManager(Brassmoth::Engine* engine, Brassmoth::GUIWindow* parent);
    ~GUIGameLogicTextManager();
    GUIGameLogicTextManager(const GUIGameLogicTextManager&) = delete;
    GUIGameLogicTextManager& operator=(const GUIGameLogicTextManager&) = delete;

    // A text "+" and the points, centred on the given GUI point.
    void Add(std::uint32_t points, const Brassmoth::Vector2* centre);
    // Every text in the order added; the expired ones are deleted.
    void Update();

    const std::vector<FloatingTextRequest>& GetRequests() const { return requests; }
    void ClearRequests() { requests.clear(); }
    const std::vector<std::unique_ptr<GUIGameLogicText>>& GetTexts() const { return texts; }
    Brassmoth::GUIWindow* GetWindow() const { return window; }

private:
    Brassmoth::Engine* engine;
    Brassmoth::GUIManager* gui = nullptr;
    Brassmoth::GUIWindow* parent;
    Brassmoth::GUIWindow* window = nullptr;
    std::vector<std::unique_ptr<GUIGameLogicText>> texts;
    std::vector<FloatingTextRequest> requests;
};

}  // namespace Quillmoor
