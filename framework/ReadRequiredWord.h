#pragma once

#include "engine/Error.h"

#include <cstdint>
#include <string>

namespace Brassmoth {
class FileTextual;
}

namespace GameFramework {

// The next word of a text file whose every counted word must be there (the
// level catalogue, the environment lists, "background.ini"): "//" comments
// are skipped and underscores kept. A missing word throws the FileError
// 'Incorrect "<fileName>" file format', fileName being the file's name as
// it was given to the file manager.
std::string ReadRequiredWord(Brassmoth::FileTextual& file, const std::string& fileName);

// The FileError 'Incorrect "<fileName>" file format' these reads throw, for a
// reader's own checks of what it has read.
Brassmoth::FileError FileFormatError(const std::string& fileName);
// The next word as a number. The word must be there and be wholly a decimal
// number (Brassmoth::IsIntText, IsFloatText: "12abc", "nan" or a damaged
// file's bytes are none); otherwise the same FileError. An integer beyond
// the type's range is clamped, as TextToInt does; a real number beyond a
// float's range reads as infinite, as TextToFloat does.
std::int32_t ReadRequiredInt(Brassmoth::FileTextual& file, const std::string& fileName);
// A word already read (a counted list's entry) as a number, by the same rule.
std::int32_t RequiredIntOf(const std::string& word, const std::string& fileName);
float ReadRequiredFloat(Brassmoth::FileTextual& file, const std::string& fileName);

}  // namespace GameFramework
