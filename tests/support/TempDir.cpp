/*
 * Makes a unique folder under the system's temporary folder and reads and writes files beneath it
 * through paths joined by File. When the object is destroyed it removes the whole tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mossgarden-XXXXXX").string();
    // mkdtemp replaces XXXXXX with a unique suffix in place and creates the folder. A failure
    // throws, so a TempDir never exists without its folder.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path = pattern;
}

TempDir::~TempDir() {
    // The error-code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::File(const std::string& relative) const {
    return path + "/" + relative;
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path target(File(relative));
    std::filesystem::create_directories(target.parent_path());
    // trunc replaces any earlier content.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(File(relative), std::ios::binary);
    // A missing file leaves the stream failed, and the iterators then give an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& relative) const {
    return std::filesystem::exists(File(relative));
}

}  // namespace TestSupport
