/*
 * Reads one word or number from a text file and turns a missing or malformed one into the same
 * FileError naming the file.
 */
#include "framework/ReadRequiredWord.h"

#include "engine/Error.h"
#include "engine/FileTextual.h"
#include "engine/StringUtils.h"

namespace GameFramework {

Brassmoth::FileError FileFormatError(const std::string& fileName) {
    return Brassmoth::FileError("Incorrect \"" + fileName + "\" file format");
}

std::string ReadRequiredWord(Brassmoth::FileTextual& file, const std::string& fileName) {
    std::string word;
    if (!file.ReadWord(word, false))
        throw FileFormatError(fileName);
    return word;
}

std::int32_t ReadRequiredInt(Brassmoth::FileTextual& file, const std::string& fileName) {
    // Delegates to RequiredIntOf, so a word read here and a word read earlier pass the same check.
    return RequiredIntOf(ReadRequiredWord(file, fileName), fileName);
}

std::int32_t RequiredIntOf(const std::string& word, const std::string& fileName) {
    if (!Brassmoth::IsIntText(word))
        throw FileFormatError(fileName);
    return Brassmoth::TextToInt(word);
}

float ReadRequiredFloat(Brassmoth::FileTextual& file, const std::string& fileName) {
    const std::string word = ReadRequiredWord(file, fileName);
    // The text is checked before TextToFloat is called, so "nan" or "12abc" throws instead of
    // converting.
    if (!Brassmoth::IsFloatText(word))
        throw FileFormatError(fileName);
    return Brassmoth::TextToFloat(word);
}

}  // namespace GameFramework
