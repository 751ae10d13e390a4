#include "game/board/CellSelection.h"

namespace Quillmoor {

using namespace Brassmoth;

CellSelection::CellSelection(Engine* engine, Cell* cell, Model* marker)
    : engine(engine), cell(cell), model(marker), animation(nullptr) {}

void CellSelection::Update() {}
void CellSelection::StartRange(std::int32_t, bool) {}
void CellSelection::SetColor(const Vector4& newColor) { color = newColor; }

CellSelectionManager::CellSelectionManager(Engine* engine, GameData* gameData)
    : engine(engine), models(nullptr), gameData(gameData) {}

CellSelectionManager::~CellSelectionManager() = default;

void CellSelectionManager::CreateMarker() {}
void CellSelectionManager::Select(Cell*) {}

}  // namespace Quillmoor
