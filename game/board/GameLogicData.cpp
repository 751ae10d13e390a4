/*
 * Loads a level's board layout and its environment model list into a DataKeeper whose fields are
 * filled by a worker, which is why the destructor waits for it. The board file is a versioned
 * binary list of cell records, checked for grid size, layer limits, coordinates and duplicate
 * positions. The environment list is a counted text file whose entries each name a model and three
 * flags. A FileError from either read is handed to the log as fatal.
 */
#include "game/board/GameLogicData.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/render/ModelManager.h"
#include "framework/ReadRequiredWord.h"
#include "framework/VersionedFile.h"
#include "game/CountedEntries.h"
#include "game/LevelManager.h"

namespace Quillmoor {

using namespace Brassmoth;
using GameFramework::VersionedFile;

namespace {

// Three floats in x, y, z order.
Vector3 ReadVector(BinaryReader& in) {
    Vector3 v;
    v.x = in.ReadF32();
    v.y = in.ReadF32();
    v.z = in.ReadF32();
    return v;
}

}  // namespace

GameLogicData::GameLogicData(Engine* engine, const std::string& language, const StageEntry* stage,
                             const LevelEntry* level)
    : DataKeeper(engine, language, true), stageEntry(stage), levelEntry(level) {}

GameLogicData::~GameLogicData() {
    // The worker fills this object's own fields.
    WaitForWorker();
}

// Paths use fixed folders and backslashes: board "level3" reads data\boards\level3.blf.
std::string GameLogicData::GetBoardFileName(const std::string& boardName) {
    return "data\\boards\\" + boardName + ".blf";
}

std::string GameLogicData::GetEnvironmentListName(const std::string& environmentName) {
    return "data\\environments\\" + environmentName + "\\environment.ini";
}

void GameLogicData::LoadResources() {
    try {
        // The board is read before the environment list; a FileError from either stops the load
        // and reaches the log's Fatal.
        board = ReadBoardFile(*files, GetBoardFileName(levelEntry->boardName));
        ReadEnvironmentList();
    } catch (const FileError& error) {
        log->Fatal(error.GetMessage());
    }
}

BoardFile GameLogicData::ReadBoardFile(FileManager& files, const std::string& name) {
    BoardFile result;
    VersionedFile file(&files, "QVBLF", BoardVersion);
    file.ReadWhole(name, [&](FileBinary& body) {
        const std::string formatText = VersionedFile::FormatError(name).GetMessage();
        BinaryReader in(body);
        in.SetShortReadText(formatText);
        const std::uint32_t width = in.ReadU32();
        const std::uint32_t height = in.ReadU32();
        const std::uint32_t count = in.ReadCount(RecordSize, formatText);
        // The board keeps a grid entry per cell and searches groups from
        // every one of them, so the grid is bounded whatever the count.
        const std::uint64_t gridCells = std::uint64_t(width) * height;
        // The product is taken in 64 bits so that two large 32-bit sizes cannot wrap into a small
        // grid: 65536 x 65536 is 2^32, which would be 0 in 32 bits.
        if (gridCells > MaximumCells)
            throw FileError(formatText);

        // One flag per grid position at index y * width + x, used to catch two cells in one place.
        std::vector<bool> taken(static_cast<std::size_t>(gridCells), false);
        std::vector<std::unique_ptr<BoardCellDesc>> cells;
        cells.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto cell = std::make_unique<BoardCellDesc>();
            cell->layers = in.ReadU32();
            cell->closed = in.ReadU8() != 0;
            cell->blocked = in.ReadU8() != 0;
            cell->x = in.ReadU32();
            cell->y = in.ReadU32();
            cell->position = ReadVector(in);
            cell->orientation.x = in.ReadF32();
            cell->orientation.y = in.ReadF32();
            cell->orientation.z = in.ReadF32();
            cell->orientation.w = in.ReadF32();
            cell->offset = ReadVector(in);
            cell->extra = ReadVector(in);
            // Each record is checked after it is read. More layers than MaximumLayers, or a
            // coordinate outside the grid, rejects the whole file: on a 5 x 4 board, x 5 or y 4
            // fails.
            if (cell->layers > MaximumLayers || cell->x >= width || cell->y >= height)
                throw FileError(formatText);
            const std::size_t index = std::size_t(cell->y) * width + cell->x;
            // A second cell at an already taken position also rejects the file.
            if (taken[index])
                throw FileError(formatText);
            taken[index] = true;
            cells.push_back(std::move(cell));
        }
        // The result is filled only after every record has passed; a rejected file throws out of
        // ReadWhole instead.
        result.width = width;
        result.height = height;
        result.cells = std::move(cells);
    });
    return result;
}

void GameLogicData::ReadEnvironmentList() {
    const std::string& environment = levelEntry->environmentName;
    const std::string listName = GetEnvironmentListName(environment);
    std::vector<std::vector<std::string>> entries;
    {
        // The scope closes the list file before any model is loaded; each entry has four fields,
        // the model name and then three flags.
        std::unique_ptr<FileTextual> list(files->OpenTextual(listName, FileTextual::ModeRead, TextEncoding::Ansi));
        entries = ReadCountedEntries(*list, listName, 4);
    }
    // Every flag is checked before anything is kept.
    std::vector<std::array<bool, 3>> flags(entries.size(), {false, false, false});
    // A flag is set when its integer is nonzero, so "2" counts as set.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t flag = 0; flag < 3; ++flag)
            flags[i][flag] = GameFramework::RequiredIntOf(entries[i][flag + 1], listName) != 0;
    // Both lists are sized to the entry count, so index i of the models and of the flags describes
    // the same entry, as the environment's scenery pass reads them.
    environmentModels.assign(entries.size(), nullptr);
    environmentFlags.assign(flags.begin(), flags.end());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string>& entry = entries[i];
        Model* model =
            modelManager->LoadModel("environments\\" + environment + "\\models\\" + entry[0] + ".mlf", nullptr, 0);
        environmentModels[i] = model;
        AddAnonymousModel(model);
    }
}

}  // namespace Quillmoor
