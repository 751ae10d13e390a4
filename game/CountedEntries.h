#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class FileTextual;
}

// The counted word lists of the game's text data (an environment's
// "environment.ini", the menu background's "background.ini"): a count, then
// that many entries of a fixed number of words, separated by blanks, with
// "//" comments skipped and underscores kept. The count must be wholly a
// number (ReadRequiredInt) within 0..MaximumCountedEntries, and every word
// of the counted entries must be there; anything else throws the FileError
// 'Incorrect "<fileName>" file format'. Words after the last entry are not
// read.
namespace Quillmoor {

constexpr std::int32_t MaximumCountedEntries = 1024;

std::vector<std::vector<std::string>> ReadCountedEntries(Brassmoth::FileTextual& file, const std::string& fileName,
                                                         std::size_t wordsPerEntry);

}  // namespace Quillmoor
