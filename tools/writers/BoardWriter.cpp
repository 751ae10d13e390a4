/*
 * Serializes a board as the width, the height and a cell count, then fixed 66-byte cell records
 * (4+1+1+4+4 bytes, then 12, 16, 12 and 12 bytes of floats), all wrapped in the versioned header.
 */
#include "tools/writers/BoardWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

std::string BoardFile::Bytes() const {
    const std::uint32_t count =
        declaredCellCount < 0 ? static_cast<std::uint32_t>(cells.size()) : static_cast<std::uint32_t>(declaredCellCount);
    std::string body = U32(width) + U32(height) + U32(count);
    for (const BoardCellRecord& cell : cells) {
        body += U32(cell.layers) + U8(cell.closed ? 1 : 0) + U8(cell.blocked ? 1 : 0) + U32(cell.x) + U32(cell.y);
        body += F32s({cell.position[0], cell.position[1], cell.position[2]});
        body += F32s({cell.orientation[0], cell.orientation[1], cell.orientation[2], cell.orientation[3]});
        body += F32s({cell.offset[0], cell.offset[1], cell.offset[2]});
        body += F32s({cell.extra[0], cell.extra[1], cell.extra[2]});
    }
    // The trailing bytes go inside the body, so the header's length counts them.
    return Versioned("QVBLF", version, body + trailing);
}

}  // namespace DataWriters
