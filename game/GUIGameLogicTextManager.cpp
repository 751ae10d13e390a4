/*
 * Animates the floating point texts. The manager creates one text per Add and drops each one once
 * its own Update marks it inactive. Each text derives its size, alpha and rise from the time it
 * has lived, then prints itself centred on its point.
 */
#include "game/GUIGameLogicTextManager.h"

#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/Vector4.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace Quillmoor {

GUIGameLogicText::GUIGameLogicText(Brassmoth::Engine* engine, const Brassmoth::Vector2* centre,
                                   const std::u16string& text, Brassmoth::GUIWindow* window)
    : timers(engine->GetTimerManager()),
      fonts(engine->GetGUIManager()->GetFontManager()),
      centre(centre ? *centre : Brassmoth::Vector2()),
      text(text),
      window(window) {}

void GUIGameLogicText::Update() {
    time += timers->GetDelta();
    float t = time;
    // At 0.1 s grown is 0.5, giving size 11 and alpha 0.5. At 1.0 s the rise is 0.8 × 35 = 28 and
    // alpha is 1. At 1.45 s the fade is halfway, alpha 0.5. At 1.7 s the remainder reaches 0 and
    // active turns false.
    const float grown = std::min(t, GrowTime) / GrowTime;
    size = grown * FullSize;
    alpha = grown;
    float rise = 0.0f;
    t -= GrowTime;
    if (t >= 0.0f) {
        rise = t * RiseSpeed;
        t -= SteadyTime;
        if (t >= 0.0f) {
            alpha = 1.0f - std::min(t, FadeTime) / FadeTime;
            t -= FadeTime;
            if (t >= 0.0f)
                active = false;
        }
    }
    Brassmoth::Vector2 extent;
    if (const Brassmoth::GUIFont* font = fonts->GetFont(Font))
        extent = font->GetTextSize(text, 0.0f, size);
    // The rise is added to y, which moves the text upward with the origin at the bottom-left.
    position = Brassmoth::Vector2(centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f + rise);
    window->PrintText(0, Font, position, Brassmoth::Vector4(1.0f, 1.0f, 1.0f, alpha), text, 0.0f, size);
}

GUIGameLogicTextManager::GUIGameLogicTextManager(Brassmoth::Engine* engine, Brassmoth::GUIWindow* parent)
    : engine(engine), parent(parent) {
    if (!engine)
        return;
    gui = engine->GetGUIManager();
    // Without an engine no window is made, and Add then only records requests.
    window = gui->CreateWindowFromModel(1, Brassmoth::Vector2(), Brassmoth::Vector2(), nullptr, parent);
}

GUIGameLogicTextManager::~GUIGameLogicTextManager() {
    // The texts are cleared before the window they print into is destroyed.
    texts.clear();
    if (gui && window)
        gui->DestroyWindow(window);
}

void GUIGameLogicTextManager::Add(std::uint32_t points, const Brassmoth::Vector2* centre) {
    // The request is recorded even when there is no window to print into.
    requests.push_back({points, centre ? *centre : Brassmoth::Vector2()});
    if (window)
        texts.push_back(
            std::make_unique<GUIGameLogicText>(engine, centre, u"+" + Brassmoth::UnsignedToTextW(points), window));
}

void GUIGameLogicTextManager::Update() {
    for (auto& text : texts) {
        text->Update();
        if (!text->IsActive())
            text.reset();
    }
    texts.erase(std::remove(texts.begin(), texts.end(), nullptr), texts.end());
}

}  // namespace Quillmoor
