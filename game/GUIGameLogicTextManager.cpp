#include "game/GUIGameLogicTextManager.h"

namespace Quillmoor {

GUIGameLogicTextManager::GUIGameLogicTextManager(Brassmoth::Engine* engine, Brassmoth::GUIWindow* parent)
    : engine(engine), parent(parent) {}

void GUIGameLogicTextManager::Add(std::uint32_t points, const Brassmoth::Vector2* centre) {
    requests.push_back({points, centre ? *centre : Brassmoth::Vector2()});
}

void GUIGameLogicTextManager::Update() {}

}  // namespace Quillmoor
