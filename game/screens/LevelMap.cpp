/*
 * Reads the map file through the versioned-file wrapper and numbers each element by stage and
 * level in file order.
 */
#include "game/screens/LevelMap.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "framework/VersionedFile.h"

namespace Quillmoor {

using Brassmoth::BinaryReader;
using Brassmoth::FileBinary;
using GameFramework::VersionedFile;

std::vector<LevelMapElement> ReadLevelMap(Brassmoth::FileManager& files, const std::string& name) {
    std::vector<LevelMapElement> elements;
    VersionedFile file(&files, "QVGMF", LevelMapVersion);
    file.ReadWhole(name, [&](FileBinary& body) {
        // One message serves short reads and a count the file cannot hold, so both throw the same
        // format error.
        const std::string formatText = VersionedFile::FormatError(name).GetMessage();
        BinaryReader in(body);
        in.SetShortReadText(formatText);
        // The count is checked against LevelMapElementSize before reserve uses it.
        const std::uint32_t count = in.ReadCount(LevelMapElementSize, formatText);
        elements.reserve(count);
        std::uint32_t stage = 0;
        std::uint32_t level = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            LevelMapElement element;
            element.type = in.ReadU32();
            for (float& value : element.placement.m)
                value = in.ReadF32();
            // For example, types start, path, check point, path are numbered (0,0), (0,1), (1,0)
            // and (1,1).
            if (element.type == MapElementCheckPoint) {
                ++stage;
                level = 0;
            }
            element.stage = stage;
            // The post-increment gives this element the current level and moves the next one on.
            element.level = level++;
            elements.push_back(element);
        }
    });
    return elements;
}

}  // namespace Quillmoor
