// Sections: construction and small operations; the frame, picking and input;
// groups and records; the removal step; the deal, type choice and swap list.

#include "game/board/Board.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Ray.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/RenderSystem.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/CellSelection.h"
#include "game/board/Character.h"
#include "game/board/GameLogicData.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// Score events of the level's point table.
constexpr std::uint32_t PointsRemoved = 0;
constexpr std::uint32_t PointsHit = 1;
constexpr std::uint32_t PointsOpened = 2;
constexpr std::uint32_t PointsWebCleared = 3;
constexpr std::uint32_t PointsBonus0 = 4;

// The energy constant is the single-precision 0.76.
constexpr float EnergyPerLayer = 0.76f;

bool Contains(const std::vector<Cell*>& list, const Cell* cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

}  // namespace

// ---- Construction and small operations ----

Board::Board(Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData,
             const GameLogicData* levelData, Character* character, GameFramework::ScoreKeeper* scoreKeeper,
             BonusManager* bonusManager, ItemManager* itemManager, GUIGameLogicTextManager* textManager, bool relax,
             float energyFactor)
    : engine(engine),
      renderSystem(engine->GetRenderSystem()),
      cameraManager(engine->GetCameraManager()),
      controls(engine->GetControls()),
      gui(engine->GetGUIManager()),
      character(character),
      soundPlayer(soundPlayer),
      scoreKeeper(scoreKeeper),
      bonusManager(bonusManager),
      itemManager(itemManager),
      textManager(textManager),
      selectionManager(std::make_unique<CellSelectionManager>(engine, gameData)),
      relax(relax) {
    width = levelData->GetWidth();
    height = levelData->GetHeight();
    const auto& records = levelData->GetCells();
    for (std::uint32_t i = 0; i < records.size(); ++i)
        cells.push_back(std::make_unique<Cell>(engine, gameData, *records[i], i));

    // Starting from a default box would pull the origin into the union, so
    // the first cell's box is the start; with no cell the box stays the zero
    // box. A merge grows a box's own bounds by the other's world bounds, so
    // the start takes the first cell's world bounds, not its placed box.
    if (!cells.empty()) {
        const BoundingBox& first = cells.front()->GetBoundingBox();
        boundingBox = BoundingBox(first.GetWorldMin(), first.GetWorldMax());
        for (const auto& cell : cells)
            boundingBox.Merge(cell->GetBoundingBox());
    }

    grid.assign(static_cast<std::size_t>(width) * height, nullptr);
    for (const auto& cell : cells)
        grid[static_cast<std::size_t>(cell->GetY()) * width + cell->GetX()] = cell.get();

    groupCount = 0;
    groups.resize(cells.size());
    inGroup.assign(cells.size(), 0);
    neighbourTable.assign(cells.size() * 6, -1);
    for (const auto& cell : cells)
        for (std::uint32_t d = 0; d < 6; ++d)
            if (const Cell* next = GetNeighbour(cell.get(), d))
                neighbourTable[static_cast<std::size_t>(cell->GetIndex()) * 6 + d] =
                    static_cast<std::int32_t>(next->GetIndex());
    lastDissolve.before.assign(cells.size(), -1);
    lastDissolve.after.assign(cells.size(), -1);
    lastDissolve.fresh.assign(cells.size(), 0);
    lastDissolve.joined.assign(cells.size(), DissolveReport::Unsearched);
    dissolve.Resize(neighbourTable);

    itemManager->SetShadowHeight(boundingBox.GetWorldMax().z + 0.25f);
    itemManager->CreatePool(static_cast<std::uint32_t>(cells.size()));
    Fill();

    selectedCell = nullptr;
    removedThisFrame = 0;
    descendingOrder = false;

    manaTarget = 0;
    for (const auto& cell : cells)
        manaTarget += cell->GetLayers();
    mana = 0;
    initialEnergy = ComputeInitialEnergy(manaTarget, energyFactor);
    energy = initialEnergy;
    complete = false;
    failed = false;

    maximumScore = 0;
    for (const auto& cell : cells) {
        maximumScore += scoreKeeper->GetPoints(PointsHit) * cell->GetLayers();
        if (cell->IsClosed())
            maximumScore += scoreKeeper->GetPoints(PointsOpened);
        if (cell->IsBlocked())
            maximumScore += scoreKeeper->GetPoints(PointsWebCleared);
    }
    removalsWithoutProgress = 0;
    barrenStepsAtKeptSwap = 0;
    PlaySound(SoundLevelBegin);
}

Board::~Board() = default;

std::uint32_t Board::ComputeInitialEnergy(std::uint32_t target, float energyFactor) {
    // A level file may give any finite factor; a double beyond the u32 range
    // has no defined conversion, so it saturates.
    double energyValue =
        static_cast<double>(target) * static_cast<double>(EnergyPerLayer) * static_cast<double>(energyFactor);
    if (!(energyValue > 0.0))
        return 0;
    if (energyValue >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(energyValue);
}

Cell* Board::GetCell(std::uint32_t x, std::uint32_t y) const {
    if (x >= width || y >= height)
        return nullptr;
    return grid[static_cast<std::size_t>(y) * width + x];
}

Cell* Board::GetNeighbour(const Cell* cell, std::uint32_t direction) const {
    if (!cell)
        return nullptr;
    std::uint32_t x = cell->GetX();
    std::uint32_t y = cell->GetY();
    switch (direction) {
    case 0:
        return GetCell(x, y + 2);
    case 1:
        return GetCell(x + 1, y + 1);
    case 2:
        return y > 0 ? GetCell(x + 1, y - 1) : nullptr;
    case 3:
        return y > 1 ? GetCell(x, y - 2) : nullptr;
    case 4:
        return x > 0 && y > 0 ? GetCell(x - 1, y - 1) : nullptr;
    case 5:
        return x > 0 ? GetCell(x - 1, y + 1) : nullptr;
    default:
        return nullptr;
    }
}

bool Board::AreAdjacent(const Cell* a, const Cell* b) {
    std::int64_t dx = static_cast<std::int64_t>(a->GetX()) - b->GetX();
    std::int64_t dy = static_cast<std::int64_t>(a->GetY()) - b->GetY();
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    return (dx == 0 && dy == 2) || (dx == 1 && dy == 1);
}

Item* Board::GetItem(const Cell* cell) const {
    if (!cell || cell->GetIndex() >= items.size())
        return nullptr;
    return items[cell->GetIndex()];
}

void Board::SetItem(const Cell* cell, Item* item) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].get() == cell) {
            items[i] = item;
            return;
        }
    }
}

void Board::SwapItems(const Cell* a, const Cell* b) {
    std::swap(items[a->GetIndex()], items[b->GetIndex()]);
}

Vector2 Board::GetScreenPosition(const Cell* cell) const {
    Vector2 pixel = cameraManager->Project(cameraManager->GetDefaultCamera(), cell->GetCentre());
    float renderWidth = static_cast<float>(renderSystem->GetRenderTargetWidth());
    float renderHeight = static_cast<float>(renderSystem->GetRenderTargetHeight());
    return Vector2(pixel.x * gui->GetScreenWidth() / renderWidth, pixel.y * gui->GetScreenHeight() / renderHeight);
}

Cell* Board::GetSwapFirstCell(std::uint32_t k) const {
    return 2 * static_cast<std::size_t>(k) + 1 < possibleSwaps.size() ? possibleSwaps[2 * k] : nullptr;
}

Cell* Board::GetSwapSecondCell(std::uint32_t k) const {
    return 2 * static_cast<std::size_t>(k) + 1 < possibleSwaps.size() ? possibleSwaps[2 * k + 1] : nullptr;
}

void Board::ShowHint(std::uint32_t k) {
    Item* first = GetItem(GetSwapFirstCell(k));
    Item* second = GetItem(GetSwapSecondCell(k));
    if (!first || !second)
        return;
    first->Wiggle();
    second->Wiggle();
}

void Board::PlaySound(std::uint32_t id) {
    soundPlayer->PlaySound(id);
}

// ---- The frame, picking and input ----

void Board::Update() {
    removedThisFrame = 0;
    manaEffects.clear();
    // A failed board is not dealt again either: new items would keep the
    // item manager busy and let the player play on at no energy.
    if (pendingRemovals.empty() && possibleSwaps.empty() && !complete && !failed)
        Fill();
    ProcessRemovals();

    hoveredCell = PickCell();
    if (hoveredCell)
        HandleInput(hoveredCell);

    for (const auto& cell : cells)
        cell->UpdateHighlight(cell.get() == hoveredCell, cell.get() == selectedCell);
    selectionManager->Select(selectedCell);
}

Cell* Board::PickCell() const {
    Vector2 cursor = gui->GetCursorPosition();
    float pixelX = cursor.x / gui->GetScreenWidth() * static_cast<float>(renderSystem->GetRenderTargetWidth());
    float pixelY = cursor.y / gui->GetScreenHeight() * static_cast<float>(renderSystem->GetRenderTargetHeight());
    // The default camera is the one the board is seen through; the current
    // camera is whichever drew last (the GUI's in a frame with a HUD).
    const Camera* camera = cameraManager->GetDefaultCamera();
    Vector3 nearPoint = cameraManager->Unproject(camera, Vector3(pixelX, pixelY, -1.0f));
    Vector3 farPoint = cameraManager->Unproject(camera, Vector3(pixelX, pixelY, 1.0f));
    // The ray keeps the whole length between the two points: a pick tests
    // the box against the segment from the origin to origin + direction, so a
    // direction of length 1 would end a unit past the eye and reach no cell.
    // The triangle test normalises the direction itself, so the distances
    // compared below are unchanged.
    Ray ray(nearPoint, farPoint - nearPoint);

    Cell* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const auto& cell : cells) {
        float distance = 0.0f;
        if (cell->Pick(ray, &distance) && (!nearest || distance < nearestDistance)) {
            nearest = cell.get();
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return nullptr;
    Item* item = GetItem(nearest);
    if (!item || item->IsLocked() || nearest->IsBlocked())
        return nullptr;
    return nearest;
}

void Board::HandleInput(Cell* hovered) {
    bool pressed = controls->IsKeyPressed("MOUSE1");
    if (!pressed && !(selectedCell && controls->IsKeyDown("MOUSE1")))
        return;
    if (!selectedCell) {
        selectedCell = hovered;
        PlaySound(SoundSelect);
        return;
    }
    Item* hoveredItem = GetItem(hovered);
    Item* selectedItem = GetItem(selectedCell);
    if (hovered != selectedCell && hoveredItem && selectedItem && !hoveredItem->IsLocked() &&
        !selectedItem->IsLocked()) {
        if (AreAdjacent(selectedCell, hovered) && hoveredItem->GetType() != selectedItem->GetType()) {
            Cell* first = selectedCell;
            selectedCell = nullptr;
            TrySwap(first, hovered);
        } else if (pressed) {
            selectedCell = hovered;
            PlaySound(SoundSelect);
        }
        return;
    }
    if (pressed) {
        selectedCell = nullptr;
        PlaySound(SoundDeselect);
    }
}

bool Board::TrySwap(Cell* a, Cell* b) {
    SwapItems(a, b);
    bool matchedA = IsInMatch(a);
    if (matchedA)
        RemoveGroups(a);
    bool matchedB = IsInMatch(b);
    if (matchedB)
        RemoveGroups(b);
    if (!matchedA && !matchedB) {
        GetItem(a)->Wiggle();
        GetItem(b)->Wiggle();
        SwapItems(a, b);
        PlaySound(SoundBadSwap);
        return false;
    }
    GetItem(a)->MoveTo(a->GetPosition());
    GetItem(b)->MoveTo(b->GetPosition());
    // The cascade this swap starts counts its barren steps from here.
    barrenStepsAtKeptSwap = removalsWithoutProgress;
    if (!relax && energy > 0)
        --energy;
    PlaySound(SoundSwap);
    return true;
}

// ---- Groups and records ----

void Board::GrowGroup(std::vector<Cell*>& group, std::uint32_t minimum) {
    if (group.empty())
        return;
    // The recursive growth on a stack of its own: each frame is a cell whose
    // directions are being tried and the group's size before the branch it
    // is waiting on, which is undone when the group is still below minimum.
    struct Frame {
        Cell* last;
        std::uint32_t direction;
        std::size_t mark;
    };
    for (Cell* cell : group)
        inGroup[cell->GetIndex()] = 1;
    std::vector<Frame> stack;
    stack.push_back({group.back(), 0, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.direction == 6) {
            stack.pop_back();
            if (!stack.empty() && group.size() < minimum) {
                std::size_t mark = stack.back().mark;
                for (std::size_t i = mark; i < group.size(); ++i)
                    inGroup[group[i]->GetIndex()] = 0;
                group.resize(mark);
            }
            continue;
        }
        Cell* last = frame.last;
        Cell* next = GetNeighbour(last, frame.direction++);
        if (!next || inGroup[next->GetIndex()])
            continue;
        Item* lastItem = GetItem(last);
        Item* nextItem = GetItem(next);
        if (!lastItem || !nextItem || lastItem->GetType() != nextItem->GetType())
            continue;
        frame.mark = group.size();
        group.push_back(next);
        inGroup[next->GetIndex()] = 1;
        stack.push_back({next, 0, 0});
    }
    for (Cell* cell : group)
        inGroup[cell->GetIndex()] = 0;
}

void Board::FindGroups(std::uint32_t minimum) {
    groupCount = 0;
    for (const auto& cell : cells) {
        std::vector<Cell*>& group = groups[groupCount];
        group.clear();
        group.push_back(cell.get());
        GrowGroup(group, minimum);
        if (group.size() >= minimum)
            ++groupCount;
    }
}

bool Board::IsInMatch(const Cell* cell) const {
    // The same answer as a search for groups of three.
    if (!GetItem(cell))
        return false;
    return LiesInAreaOfThree(cell->GetIndex(), [this](std::uint32_t index) {
        const Item* item = items[index];
        return item ? static_cast<std::int32_t>(item->GetType()) : -1;
    });
}

void Board::RemoveGroups(Cell* cell) {
    pendingRemovals.push_back(std::make_unique<RemovalRecord>());
    RemovalRecord& record = *pendingRemovals.back();
    std::vector<Cell*>& list = record.cells;

    FindGroups(2);
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        if (!Contains(groups[g], cell))
            continue;
        for (Cell* member : groups[g])
            if (!Contains(list, member))
                list.push_back(member);
    }
    record.baseSize = static_cast<std::uint32_t>(list.size());

    // Cells appended by a bonus are walked too; empty and closed ones stay
    // until the walk ends, so a later combination bonus spreads from them.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Item* item = GetItem(list[i]);
        if (!item || !item->GetBonus())
            continue;
        ++record.bonusItems;
        switch (item->GetBonus()->GetKind()) {
        case ItemDestruction:
            ++record.kind0Count;
            for (std::uint32_t d = 0; d < 6; ++d) {
                Cell* next = GetNeighbour(list[i], d);
                if (next && !Contains(list, next))
                    list.push_back(next);
            }
            break;
        case CombinationDestruction: {
            ++record.kind1Count;
            std::size_t present = list.size();
            for (std::size_t j = 0; j < present; ++j) {
                for (std::uint32_t d = 0; d < 6; ++d) {
                    Cell* next = GetNeighbour(list[j], d);
                    if (next && !Contains(list, next))
                        list.push_back(next);
                }
            }
            break;
        }
        case ColorDestruction:
            ++record.kind2Count;
            for (const auto& other : cells) {
                Item* otherItem = GetItem(other.get());
                if (otherItem && otherItem->GetType() == item->GetType() && !Contains(list, other.get()))
                    list.push_back(other.get());
            }
            break;
        default:
            break;
        }
    }

    list.erase(std::remove_if(list.begin(), list.end(), [&](Cell* c) { return GetItem(c) == nullptr; }), list.end());
    for (Cell* member : list) {
        Item* item = GetItem(member);
        item->SetLocked(true);
        record.items.push_back(item);
        record.counting.push_back(1);
    }
}

bool Board::IsHeldByRecord(const Cell* cell) const {
    for (const auto& record : pendingRemovals)
        for (std::size_t j = 0; j < record->cells.size(); ++j)
            if (record->cells[j] == cell && record->counting[j] && GetItem(cell) == record->items[j])
                return true;
    return false;
}

// ---- The removal step ----

std::uint32_t Board::ComputeManaGain(std::uint32_t hits, std::uint32_t removed) {
    // Fewer than three removed (a record whose other items an earlier record
    // took) earns no bonus rather than a negative or wrapped one.
    float factor = 0.0f;
    if (removed >= 3)
        factor = std::min(0.15f * static_cast<float>(removed - 3), 0.6f);
    return static_cast<std::uint32_t>(static_cast<float>(hits) * (1.0f + factor));
}

std::int32_t Board::ChoosePraise(std::uint32_t gain, std::uint32_t removed) {
    if (gain >= 7 && removed >= 7)
        return 3;
    if (gain >= 5)
        return 2;
    if (gain >= 3)
        return 1;
    if (removed >= 7)
        return 2;
    if (removed >= 6)
        return 1;
    if (removed >= 4)
        return 0;
    return -1;
}

void Board::ProcessRemovals() {
    if (pendingRemovals.empty())
        return;

    std::vector<RemovalEntry> entries;
    struct BonusRequest {
        Cell* cell;
        std::uint32_t kind;
    };
    std::vector<BonusRequest> requests;
    bool deletedRecord = false;

    // 1. Ready records are carried out, in order.
    for (std::size_t r = 0; r < pendingRemovals.size();) {
        RemovalRecord& record = *pendingRemovals[r];
        bool ready = true;
        for (std::size_t j = 0; j < record.cells.size(); ++j) {
            if (record.counting[j] && GetItem(record.cells[j]) != record.items[j])
                record.counting[j] = 0;
            if (record.counting[j] && !record.items[j]->IsReady())
                ready = false;
        }
        if (!ready) {
            ++r;
            continue;
        }
        for (std::size_t j = 0; j < record.cells.size(); ++j) {
            if (!record.counting[j])
                continue;
            Cell* cell = record.cells[j];
            Item* item = record.items[j];
            RemovalEntry entry;
            entry.cell = cell;
            if (Bonus* bonus = item->GetBonus(); bonus && bonus->GetKind() <= ColorDestruction)
                entry.bonus[bonus->GetKind()] = true;
            if (!cell->IsBlocked())
                entry.hit = cell->Hit();
            else
                entry.webCleared = cell->ClearBlocked();
            entries.push_back(entry);
            itemManager->ReleaseItem(item);
            items[cell->GetIndex()] = nullptr;
            ++removedThisFrame;
        }
        if (record.bonusItems < 2 || record.kind2Count > 0) {
            if (record.baseSize == 4)
                requests.push_back({record.cells[RandomBelow(4)], ItemDestruction});
            else if (record.baseSize == 5)
                requests.push_back({record.cells[RandomBelow(5)], CombinationDestruction});
        } else {
            std::uint32_t count = static_cast<std::uint32_t>(record.cells.size());
            requests.push_back({record.cells[RandomBelow(count)], ColorDestruction});
        }
        pendingRemovals.erase(pendingRemovals.begin() + static_cast<std::ptrdiff_t>(r));
        deletedRecord = true;
    }

    if (removedThisFrame == 0) {
        // Records deleted without an item left to take still end a step:
        // the swap list that step emptied is made again, and the level's
        // end is decided.
        if (deletedRecord && pendingRemovals.empty()) {
            FindPossibleSwaps();
            DecideLevelEnd();
            EndLevelIfOver();
            ClearAtLevelEnd();
        }
        return;
    }

    // 3. Closed cells open once every open neighbour is clear.
    for (const auto& cell : cells) {
        if (!cell->IsClosed())
            continue;
        bool anyOpen = false;
        bool allClear = true;
        for (std::uint32_t d = 0; d < 6; ++d) {
            Cell* next = GetNeighbour(cell.get(), d);
            if (!next || next->IsClosed())
                continue;
            anyOpen = true;
            if (next->GetLayers() != 0)
                allClear = false;
        }
        if (anyOpen && allClear) {
            cell->ClearClosed();
            RemovalEntry entry;
            entry.cell = cell.get();
            entry.opened = true;
            entries.push_back(entry);
        }
    }

    // 4. The swap list is made again once nothing is pending.
    possibleSwaps.clear();

    // The step is counted here, once for both rules: the rescue reads the
    // barren steps before this one, the cascade stop this cascade's barren
    // steps up to and including this one.
    std::uint32_t hits = 0;
    for (const RemovalEntry& entry : entries)
        if (entry.hit)
            ++hits;
    const std::uint32_t gain = ComputeManaGain(hits, removedThisFrame);
    const bool rescueDue = removalsWithoutProgress > RescueAfter;
    CountRemovalStep(gain);
    const bool cascadeCut = GetCascadeBarrenSteps() >= CascadeBarrenLimit;

    // 5. After ten barren steps the commonest type on cells with layers gets
    // a colour bonus.
    const std::uint32_t typeCount = itemManager->GetTypeCount();
    bool rescuePending = false;
    std::uint32_t rescueType = 0;
    if (rescueDue) {
        std::vector<std::uint32_t> counts(typeCount, 0);
        for (const auto& cell : cells) {
            Item* item = GetItem(cell.get());
            if (cell->GetLayers() >= 1 && item && item->GetType() < typeCount)
                ++counts[item->GetType()];
        }
        for (std::uint32_t t = 1; t < typeCount; ++t)
            if (counts[t] > counts[rescueType])
                rescueType = t;
        rescuePending = true;
    }

    // 6. Refill in board order.
    std::vector<std::uint32_t> types;
    std::vector<Cell*> refilled;
    for (const auto& cell : cells) {
        if (GetItem(cell.get()) || cell->IsClosed())
            continue;
        ChooseItemType(cell.get(), types, descendingOrder);
        descendingOrder = !descendingOrder;
        Item* item = DealItem(cell.get(), types);
        refilled.push_back(cell.get());
        if (rescuePending && item->GetType() == rescueType) {
            item->SetBonus(bonusManager->CreateBonus(ColorDestruction));
            rescuePending = false;
        }
        for (const BonusRequest& request : requests)
            if (request.cell == cell.get() && !item->GetBonus())
                item->SetBonus(bonusManager->CreateBonus(request.kind));
    }
    if (cascadeCut)
        DissolveMatches(refilled);

    // 7. Chains: each listed area is recorded once. The lists are copied
    // first because recording searches groups again into the same lists, and
    // an area listed from several start cells, or already waiting in a
    // record, is recorded only while some cell of it is held by none. A cut
    // cascade's refill has dissolved its matches, so it records none.
    if (!cascadeCut) {
        FindGroups(3);
        std::vector<std::vector<Cell*>> chains(groups.begin(), groups.begin() + groupCount);
        for (const std::vector<Cell*>& chain : chains) {
            bool free = std::any_of(chain.begin(), chain.end(), [&](const Cell* c) { return !IsHeldByRecord(c); });
            if (free)
                RemoveGroups(chain.front());
        }
    }

    // 8. The swap list, once nothing is pending.
    if (pendingRemovals.empty())
        FindPossibleSwaps();

    // 9. Mana (the step was counted before the refill).
    mana += gain;
    complete = false;
    if (mana > manaTarget)
        mana = manaTarget;
    if (pendingRemovals.empty())
        DecideLevelEnd();

    // 10. Consequences.
    EndLevelIfOver();

    // 11. Score and feedback.
    for (const RemovalEntry& entry : entries) {
        std::uint32_t points = scoreKeeper->GetPoints(PointsRemoved);
        Vector2 screen = GetScreenPosition(entry.cell);
        if (entry.hit) {
            points += scoreKeeper->GetPoints(PointsHit);
            manaEffects.push_back(screen);
        }
        if (entry.opened)
            points += scoreKeeper->GetPoints(PointsOpened);
        if (entry.webCleared)
            points += scoreKeeper->GetPoints(PointsWebCleared);
        for (std::uint32_t kind = 0; kind < 3; ++kind)
            if (entry.bonus[kind])
                points += scoreKeeper->GetPoints(PointsBonus0 + kind);
        scoreKeeper->AddScore(points);
        textManager->Add(points, &screen);
    }
    ClearAtLevelEnd();
    PlaySound(removedThisFrame >= 3 && removedThisFrame <= 6 ? SoundCombination0 + removedThisFrame - 3
                                                             : SoundCombination0 + 4);
    static constexpr std::uint32_t bonusSounds[3] = {SoundBonusItem, SoundBonusCombination, SoundBonusColor};
    for (std::uint32_t kind = 0; kind < 3; ++kind)
        if (std::any_of(entries.begin(), entries.end(), [&](const RemovalEntry& e) { return e.bonus[kind]; }))
            PlaySound(bonusSounds[kind]);
    if (!complete) {
        std::int32_t praise = ChoosePraise(gain, removedThisFrame);
        if (praise >= 0)
            character->Praise(praise);
    }
}

void Board::DecideLevelEnd() {
    if (mana >= manaTarget) {
        mana = manaTarget;
        complete = true;
    }
    failed = energy == 0;
}

void Board::ClearAtLevelEnd() {
    if (!complete && !failed)
        return;
    for (Item*& item : items) {
        itemManager->ReleaseItem(item);
        item = nullptr;
    }
    pendingRemovals.clear();
    PlaySound(complete ? SoundLevelEnd : SoundLevelFailed);
}

void Board::EndLevelIfOver() {
    if (!complete && failed)
        character->Leave();
    if (complete) {
        character->LevelEnd();
        for (const auto& cell : cells) {
            cell->ClearClosed();
            cell->ClearBlocked();
            while (cell->Hit()) {
            }
        }
    }
}

// ---- The deal, type choice and swap list ----

void Board::CountRemovalStep(std::uint32_t gain) {
    if (gain == 0) {
        ++removalsWithoutProgress;
        return;
    }
    removalsWithoutProgress = 0;
    barrenStepsAtKeptSwap = 0;
}

Item* Board::DealItem(Cell* cell, const std::vector<std::uint32_t>& types) {
    Item* item = nullptr;
    for (std::size_t k = 0; k < types.size(); ++k) {
        item = itemManager->TakeItem(types[k]);
        items[cell->GetIndex()] = item;
        if (!IsInMatch(cell) || k + 1 == types.size())
            break;
        itemManager->ReleaseItem(item);
        items[cell->GetIndex()] = nullptr;
    }
    item->SetHome(cell->GetPosition());
    item->StartAppearance();
    return item;
}

void Board::Fill() {
    std::vector<std::uint32_t> types(itemManager->GetTypeCount());
    std::iota(types.begin(), types.end(), 0u);
    if (items.size() == cells.size()) {
        for (Item*& item : items) {
            itemManager->ReleaseItem(item);
            item = nullptr;
        }
    } else {
        items.assign(cells.size(), nullptr);
    }
    for (const auto& cell : cells) {
        if (cell->IsClosed())
            continue;
        // The same list is shuffled again for every cell.
        for (std::uint32_t i = 1; i < types.size(); ++i)
            std::swap(types[i], types[RandomBelow(i + 1)]);
        Item* item = DealItem(cell.get(), types);
        if (cell->IsBlocked())
            item->SetWebItem(true);
    }
    FindPossibleSwaps();
}

void Board::ChooseItemType(const Cell* cell, std::vector<std::uint32_t>& types, bool descending) {
    const std::uint32_t typeCount = itemManager->GetTypeCount();
    std::vector<std::pair<std::uint32_t, float>> weights(typeCount);
    for (std::uint32_t t = 0; t < typeCount; ++t)
        weights[t] = {t, RandomRangeF(0.0f, 1.0f)};
    auto addWeight = [&](const Item* item, float amount) {
        if (item && item->GetType() < typeCount)
            weights[item->GetType()].second += amount;
    };
    for (std::uint32_t d = 0; d < 6; ++d) {
        Cell* next = GetNeighbour(cell, d);
        if (!next)
            continue;
        addWeight(GetItem(next), 2.5f);
        for (std::uint32_t e = 0; e < 6; ++e)
            addWeight(GetItem(GetNeighbour(next, e)), 1.0f);
    }
    if (descending)
        std::sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    else
        std::sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    types.clear();
    for (const auto& weight : weights)
        types.push_back(weight.first);
}

void Board::FindPossibleSwaps() {
    possibleSwaps.clear();
    std::vector<Cell*> group;
    for (const auto& owned : cells) {
        if (possibleSwaps.size() / 2 >= SwapListLimit)
            break;
        Cell* p = owned.get();
        if (!GetItem(p) || p->IsBlocked())
            continue;
        for (std::uint32_t d = 0; d < 6; ++d) {
            Cell* q = GetNeighbour(p, d);
            if (!q || !GetItem(q) || q->IsBlocked())
                continue;
            SwapItems(p, q);
            // Types and locks are not compared: a listed pair may not be playable.
            for (std::uint32_t r = 0; r <= 6; ++r) {
                Cell* start = r < 6 ? GetNeighbour(p, r) : p;
                if (!start || start == q)
                    continue;
                group.assign(1, start);
                GrowGroup(group, 3);
                if (group.size() > 2) {
                    possibleSwaps.push_back(p);
                    possibleSwaps.push_back(q);
                    break;
                }
            }
            SwapItems(p, q);
        }
    }
}

}  // namespace Quillmoor
