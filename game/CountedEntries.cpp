/*
 * Reads a count, then that many entries of wordsPerEntry words each, and returns them in file
 * order.
 */
#include "game/CountedEntries.h"

#include "engine/Error.h"
#include "framework/ReadRequiredWord.h"

namespace Quillmoor {

using GameFramework::ReadRequiredWord;

std::vector<std::vector<std::string>> ReadCountedEntries(Brassmoth::FileTextual& file, const std::string& fileName,
                                                         std::size_t wordsPerEntry) {
    const std::int32_t count = GameFramework::ReadRequiredInt(file, fileName);
    // The bound keeps a bad count from sizing a huge vector before any word is read. A count of 0
    // returns an empty list.
    if (count < 0 || count > MaximumCountedEntries)
        throw GameFramework::FileFormatError(fileName);
    std::vector<std::vector<std::string>> entries(static_cast<std::size_t>(count));
    for (std::vector<std::string>& entry : entries) {
        entry.reserve(wordsPerEntry);
        for (std::size_t word = 0; word < wordsPerEntry; ++word)
            entry.push_back(ReadRequiredWord(file, fileName));
    }
    return entries;
}

}  // namespace Quillmoor
