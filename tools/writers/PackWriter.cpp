/*
 * Builds a pack file: the header, the entry count, every name as counted text, an 8-byte record
 * per entry (offset, size), then the entries' bytes back to back.
 */
#include "tools/writers/PackWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

std::string MakePack(const std::vector<PackItem>& items, std::uint32_t version) {
    std::string names;
    for (const PackItem& item : items)
        names += CountedText(item.name);
    // The first data offset counts from the start of the file. 17 is the length, magic, version
    // and count fields; one entry named "a" with 3 bytes starts at 17 + 3 + 8 = 28 in a file of 31
    // bytes.
    std::uint32_t offset = static_cast<std::uint32_t>(17 + names.size() + 8 * items.size());
    std::string records;
    std::string data;
    for (const PackItem& item : items) {
        // Each record's offset is the data start plus the bytes already written, so entries follow
        // one another in order with no padding.
        records += U32(offset + static_cast<std::uint32_t>(data.size())) + U32(static_cast<std::uint32_t>(item.bytes.size()));
        data += item.bytes;
    }
    std::string body = "QZPAK" + U32(version) + U32(static_cast<std::uint32_t>(items.size())) + names + records + data;
    return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

}  // namespace DataWriters
