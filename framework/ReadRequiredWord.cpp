#include "framework/ReadRequiredWord.h"

#include "engine/Error.h"
#include "engine/FileTextual.h"

namespace GameFramework {

std::string ReadRequiredWord(Brassmoth::FileTextual& file, const std::string& fileName) {
    std::string word;
    if (!file.ReadWord(word, false))
        throw Brassmoth::FileError("Incorrect \"" + fileName + "\" file format");
    return word;
}

}  // namespace GameFramework
