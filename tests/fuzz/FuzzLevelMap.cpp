// The level map file, read as the level map reads it. A map that does not
// hold together is refused with a FileError; one that is read holds no more
// elements than its bytes carry, numbered by stage and level in file order.

#include "game/screens/LevelMap.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/writers/LevelMapWriter.h"

#include <vector>

using DataWriters::LevelMapFile;
using DataWriters::MapElementAt;

std::vector<std::string> FuzzSupport::Seeds() {
    LevelMapFile trail;
    const std::uint32_t types[] = {0, 3, 3, 2, 3, 3, 2, 3, 1};
    for (std::uint32_t i = 0; i < sizeof types / sizeof types[0]; ++i)
        trail.elements.push_back(MapElementAt(types[i], 40.0f * float(i), 300.0f - 20.0f * float(i % 3)));
    LevelMapFile unknownType = trail;
    unknownType.elements[4].type = 7;
    LevelMapFile overCounted = trail;
    overCounted.declaredCount = 10;
    LevelMapFile trailing = trail;
    trailing.trailing = "tail";
    LevelMapFile otherVersion = trail;
    otherVersion.version = 99;
    return {trail.Bytes(), unknownType.Bytes(), overCounted.Bytes(), trailing.Bytes(), otherVersion.Bytes(),
            LevelMapFile().Bytes()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/ui/menus/map/map.gmf", data, size);
    FuzzSupport::Tolerate([&] {
        const std::vector<Quillmoor::LevelMapElement> elements =
            Quillmoor::ReadLevelMap(folder.files, Quillmoor::LevelMapFileName);
        if (17 + std::uint64_t(elements.size()) * Quillmoor::LevelMapElementSize > size)
            std::abort();
        std::uint32_t stage = 0;
        for (const Quillmoor::LevelMapElement& element : elements) {
            if (element.stage < stage || (element.type == Quillmoor::MapElementCheckPoint) != (element.level == 0 && element.stage > 0))
                std::abort();
            stage = element.stage;
        }
    });
    return 0;
}
