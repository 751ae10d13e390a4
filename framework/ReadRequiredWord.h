#pragma once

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

}  // namespace GameFramework
