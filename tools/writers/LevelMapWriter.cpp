/*
 * Writes a level map as a count and then 68-byte element records: the type, then the 16 placement
 * floats in row-major order.
 */
#include "tools/writers/LevelMapWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

// Only the translation column of the identity placement changes, at row-major indices 3, 7 and 11.
MapElementRecord MapElementAt(std::uint32_t type, float x, float y, float z) {
    MapElementRecord element;
    element.type = type;
    element.placement[3] = x;
    element.placement[7] = y;
    element.placement[11] = z;
    return element;
}

std::string LevelMapFile::Bytes() const {
    const std::uint32_t count =
        declaredCount < 0 ? static_cast<std::uint32_t>(elements.size()) : static_cast<std::uint32_t>(declaredCount);
    std::string body = U32(count);
    for (const MapElementRecord& element : elements) {
        body += U32(element.type);
        for (float value : element.placement)
            body += F32(value);
    }
    // The trailing bytes sit inside the body, so the header's length counts them.
    return Versioned("QVGMF", version, body + trailing);
}

}  // namespace DataWriters
