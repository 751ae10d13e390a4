#include "game/board/Item.h"

namespace Quillmoor {

using namespace Brassmoth;

Item::Item(Engine* engine, GameData* gameData, std::uint32_t type)
    : engine(engine), timers(nullptr), models(nullptr), particles(nullptr), gameData(gameData), type(type) {}

Item::~Item() = default;

void Item::Reset() {}
void Item::CreateModel() {}
void Item::StartAppearance() { inUse = true; }
void Item::StartRemoval() {
    inUse = true;
    alive = false;
}
void Item::MoveTo(const Vector3& target) { moveTarget = target; }
void Item::Wiggle() {}
void Item::StartTurn() {}
void Item::StartSettle() {}
bool Item::IsReady() const { return false; }
void Item::Update() {}
float Item::ChooseTargetHeading(float heading, float, float) { return heading; }
Vector3 Item::GetRestingPoint() const { return home; }

}  // namespace Quillmoor
