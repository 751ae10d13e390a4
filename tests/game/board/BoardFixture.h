#pragma once

// A level's board over an engine that draws through the recording backend
// (BoardFixture) or through the GL device of the test display
// (BoardFixtureOn<TestSupport::EngineFixture>), rooted in a fresh folder that
// reaches the built game's data (every entry linked, but the board folder,
// which is the test's own), with the game's resource set loaded and the
// GUI's 800 x 600 screen. The test writes the
// board file, chooses the item kinds, the energy factor and relax, and may
// then set the item table from a type map. The sounds the board asks for,
// the figure's calls and the floating texts are recorded.

#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/gui/GUIManager.h"
#include "game/GameData.h"
#include "platform/Clock.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/LevelManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/GameLogicData.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/BoardFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace BoardFixtures {

// No item on the cell in a type map.
constexpr int None = -1;

// Every (x, y) of a width x height grid with x + y even, row by row: the
// hexagonal layout the data builder writes.
inline std::vector<DataWriters::BoardCellRecord> HexCells(std::uint32_t width, std::uint32_t height,
                                                          std::uint32_t layers = 1) {
    std::vector<DataWriters::BoardCellRecord> cells;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if ((x + y) % 2 == 0)
                cells.push_back(TestSupport::BoardCell(x, y, layers));
    return cells;
}

template <class EngineBase>
class BoardFixtureOn : public EngineBase {
protected:
    using EngineBase::dir;
    using EngineBase::engine;

    BoardFixtureOn() {
        namespace fs = std::filesystem;
        const fs::path game = MOSSGARDEN_GAME_ROOT;
        for (const fs::directory_entry& entry : fs::directory_iterator(game))
            if (entry.path().filename() != "data")
                fs::create_directory_symlink(entry.path(), fs::path(dir.Path()) / entry.path().filename());
        fs::create_directories(fs::path(dir.Path()) / "data" / "boards");
        for (const fs::directory_entry& entry : fs::directory_iterator(game / "data"))
            if (entry.path().filename() != "boards")
                fs::create_symlink(entry.path(), fs::path(dir.Path()) / "data" / entry.path().filename());
        this->Build();
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
        gameData = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
        gameData->Load();
        gameData->WaitLoaded();
        level.boardName = "meadow";
        level.environmentName = "fernhollow";  // one of the built game's
        level.itemKinds = 3;
        for (std::uint32_t event = 0; event < 7; ++event)
            scoreKeeper.SetPoints(event, Points[event]);
        soundPlayer = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 1.0f, 1.0f);
        soundPlayer->SetPlayListener([this](std::uint32_t id) { sounds.push_back(id); });
    }
    ~BoardFixtureOn() override {
        board.reset();
        itemManager.reset();
        bonusManager.reset();
        textManager.reset();
        character.reset();
        data.reset();
        soundPlayer.reset();
        gameData.reset();
        engine.reset();
    }

    void MakeBoard(std::uint32_t width, std::uint32_t height, const std::vector<DataWriters::BoardCellRecord>& cells,
                   std::uint32_t kinds = 3, float energyFactor = 1.0f, bool relax = false) {
        dir.Write("data/boards/meadow.blf", TestSupport::BoardOf(width, height, cells).Bytes());
        level.itemKinds = kinds;
        data = std::make_unique<Quillmoor::GameLogicData>(engine.get(), "en", &stage, &level);
        data->Load();
        data->WaitLoaded();
        character = std::make_unique<Quillmoor::Character>(engine.get(), nullptr, nullptr, soundPlayer.get(), nullptr,
                                                           nullptr);
        textManager = std::make_unique<Quillmoor::GUIGameLogicTextManager>(engine.get(), nullptr);
        board.reset();
        itemManager.reset();
        bonusManager = std::make_unique<Quillmoor::BonusManager>(engine.get(), gameData.get());
        itemManager = std::make_unique<Quillmoor::ItemManager>(engine.get(), &level, gameData.get(), bonusManager.get());
        sounds.clear();
        board = std::make_unique<Quillmoor::Board>(engine.get(), soundPlayer.get(), gameData.get(), data.get(),
                                                   character.get(), &scoreKeeper, bonusManager.get(),
                                                   itemManager.get(), textManager.get(), relax, energyFactor);
    }

    // Puts a new item of the given type on every cell (None: no item), in
    // board order, unlocked but never shown; the items replaced are released.
    void SetTypes(const std::vector<int>& types) {
        ASSERT_EQ(types.size(), board->GetCells().size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            Quillmoor::Cell* cell = board->GetCells()[i].get();
            Quillmoor::Item* item = nullptr;
            if (types[i] != None) {
                item = itemManager->TakeItem(static_cast<std::uint32_t>(types[i]));
                item->SetLocked(false);
            }
            itemManager->ReleaseItem(board->GetItem(cell));
            board->SetItem(cell, item);
        }
    }

    // Like SetTypes, but every item is placed at its cell and starts flying
    // in (a web item on a web), as a deal places them.
    void DealTypes(const std::vector<int>& types) {
        SetTypes(types);
        for (const auto& cell : board->GetCells())
            if (Quillmoor::Item* item = board->GetItem(cell.get()))
                Redeal(cell.get(), item->GetType());
    }

    // The types on the board in board order (None where no item stands).
    std::vector<int> TypesOnBoard() const {
        std::vector<int> types;
        for (Quillmoor::Item* item : board->GetItems())
            types.push_back(item ? static_cast<int>(item->GetType()) : None);
        return types;
    }

    // A new item of the type on the cell, flying in; the old one is released.
    Quillmoor::Item* Redeal(Quillmoor::Cell* cell, std::uint32_t type) {
        Quillmoor::Item* old = board->GetItem(cell);
        Quillmoor::Item* item = itemManager->TakeItem(type);
        board->SetItem(cell, item);
        if (old && old != item)
            itemManager->ReleaseItem(old);
        item->SetHome(cell->GetPosition());
        item->StartAppearance();
        if (cell->IsBlocked())
            item->SetWebItem(true);
        return item;
    }

    // One frame of 1/30 s: the engine's begin-frame step, the item and
    // bonus managers as the game logic runs them after the board, and the
    // engine's end-frame step (animations advance, models are drawn).
    void Frame() {
        clock->Advance(1.0 / 30.0);
        engine->BeginFrame();
        itemManager->Update();
        bonusManager->Update();
        engine->EndFrame(0);
    }

    bool AllReady() const {
        for (Quillmoor::Item* item : board->GetItems())
            if (item && !item->IsReady())
                return false;
        return true;
    }

    // Frames until every item on the board is ready; false after 30 s.
    bool Settle() {
        for (int frame = 0; frame < 900 && !AllReady(); ++frame)
            Frame();
        for (const auto& cell : board->GetCells())
            if (Quillmoor::Item* item = board->GetItem(cell.get()); item && !item->IsReady())
                ADD_FAILURE() << "not ready on " << cell->GetX() << "," << cell->GetY() << ": phase " << item->GetPhase()
                              << " range " << (item->GetAnimation() ? item->GetAnimation()->GetCurrentRange() : -1)
                              << " in use " << item->IsInUse() << " alive " << item->IsAlive();
        return AllReady();
    }

    // Frames with the board's update in each until nothing is pending and
    // every item is ready; false after 60 s.
    bool PlayOut() {
        for (int frame = 0; frame < 1800; ++frame) {
            if (board->GetPendingRemovals().empty() && AllReady())
                return true;
            board->Update();
            Frame();
        }
        return false;
    }

    struct Placed {
        std::uint32_t x, y;
        int type;
    };
    // Items of the given types on the given cells, none on the others.
    void SetTypesAt(const std::vector<Placed>& placed) {
        std::vector<int> types(board->GetCells().size(), None);
        for (const Placed& p : placed) {
            Quillmoor::Cell* cell = At(p.x, p.y);
            ASSERT_NE(cell, nullptr) << p.x << "," << p.y;
            types[cell->GetIndex()] = p.type;
        }
        SetTypes(types);
    }

    Quillmoor::Cell* At(std::uint32_t x, std::uint32_t y) const { return board->GetCell(x, y); }
    Quillmoor::Cell* CellAt(std::size_t index) const { return board->GetCells()[index].get(); }
    Quillmoor::Item* ItemAt(std::uint32_t x, std::uint32_t y) const { return board->GetItem(At(x, y)); }

    // Gives the item on (x, y) a new bonus of the kind.
    Quillmoor::Bonus* GiveBonus(std::uint32_t x, std::uint32_t y, std::uint32_t kind) {
        Quillmoor::Bonus* bonus = bonusManager->CreateBonus(kind);
        ItemAt(x, y)->SetBonus(bonus);
        return bonus;
    }

    // The cells of a list as "x,y" words.
    static std::vector<std::string> Names(const std::vector<Quillmoor::Cell*>& cells) {
        std::vector<std::string> names;
        for (const Quillmoor::Cell* cell : cells)
            names.push_back(std::to_string(cell->GetX()) + "," + std::to_string(cell->GetY()));
        return names;
    }

    static constexpr std::uint32_t Points[7] = {10, 100, 200, 150, 250, 500, 1000};

    Platform::ScopedManualClock clock;  // before the engine's timers read it
    std::unique_ptr<Quillmoor::GameData> gameData;
    Quillmoor::StageEntry stage;
    Quillmoor::LevelEntry level;
    GameFramework::ScoreKeeper scoreKeeper{0};
    std::unique_ptr<GameFramework::GameSoundPlayer> soundPlayer;
    std::vector<std::uint32_t> sounds;
    std::unique_ptr<Quillmoor::GameLogicData> data;
    std::unique_ptr<Quillmoor::Character> character;
    std::unique_ptr<Quillmoor::GUIGameLogicTextManager> textManager;
    std::unique_ptr<Quillmoor::BonusManager> bonusManager;
    std::unique_ptr<Quillmoor::ItemManager> itemManager;
    std::unique_ptr<Quillmoor::Board> board;
};

using BoardFixture = BoardFixtureOn<TestSupport::KeeperFixture>;

}  // namespace BoardFixtures
