#pragma once

// A level's board over an engine that draws through the recording backend,
// rooted in a fresh folder that reaches the built game's data (every entry
// linked, but the board folder, which is the test's own), with the game's
// resource set loaded and the GUI's 800 x 600 screen. The test writes the
// board file, chooses the item kinds, the energy factor and relax, and may
// then set the item table from a type map. The sounds the board asks for,
// the figure's calls and the floating texts are recorded.

#include "engine/Random.h"
#include "engine/TimerManager.h"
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

class BoardFixture : public TestSupport::KeeperFixture {
protected:
    BoardFixture() {
        namespace fs = std::filesystem;
        const fs::path game = MOSSGARDEN_GAME_ROOT;
        for (const fs::directory_entry& entry : fs::directory_iterator(game))
            if (entry.path().filename() != "data")
                fs::create_directory_symlink(entry.path(), fs::path(dir.Path()) / entry.path().filename());
        fs::create_directories(fs::path(dir.Path()) / "data" / "boards");
        for (const fs::directory_entry& entry : fs::directory_iterator(game / "data"))
            if (entry.path().filename() != "boards")
                fs::create_symlink(entry.path(), fs::path(dir.Path()) / "data" / entry.path().filename());
        Build();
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
    ~BoardFixture() override {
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
        WriteData("boards/meadow.blf", TestSupport::BoardOf(width, height, cells).Bytes());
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
    // board order; every item is landed and unlocked.
    void SetTypes(const std::vector<int>& types) {
        ASSERT_EQ(types.size(), board->GetCells().size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            Quillmoor::Cell* cell = board->GetCells()[i].get();
            Quillmoor::Item* item = nullptr;
            if (types[i] != None) {
                item = itemManager->TakeItem(static_cast<std::uint32_t>(types[i]));
                item->SetLocked(false);
            }
            board->SetItem(cell, item);
        }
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

}  // namespace BoardFixtures
