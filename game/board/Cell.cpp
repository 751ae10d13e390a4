#include "game/board/Cell.h"

#include "engine/render/BoundingBox.h"
#include "game/board/GameLogicData.h"

namespace Quillmoor {

using namespace Brassmoth;

Cell::Cell(Engine* engine, GameData* gameData, const BoardCellDesc& record, std::uint32_t index)
    : engine(engine), timers(nullptr), models(nullptr), particles(nullptr), gameData(gameData), layers(record.layers),
      closed(record.closed), blocked(record.blocked), x(record.x), y(record.y), position(record.position),
      orientation(record.orientation), offset(record.offset), extra(record.extra), index(index) {}

Cell::~Cell() = default;

void Cell::Rebuild() {}

bool Cell::Hit() {
    if (layers == 0)
        return false;
    --layers;
    return true;
}

bool Cell::ClearBlocked() {
    if (!blocked)
        return false;
    blocked = false;
    return true;
}

bool Cell::ClearClosed() {
    if (!closed)
        return false;
    closed = false;
    return true;
}

void Cell::UpdateHighlight(bool newHovered, bool newSelected) {
    hovered = newHovered;
    selected = newSelected;
}

bool Cell::Pick(const Ray&, float*) const { return false; }

const BoundingBox& Cell::GetBoundingBox() const {
    static const BoundingBox none;
    return none;
}

Vector3 Cell::GetPosition() const { return position + offset; }

Vector3 Cell::GetCentre() const { return position + offset; }

const Matrix4& Cell::GetMatrix() const { return placement; }

}  // namespace Quillmoor
