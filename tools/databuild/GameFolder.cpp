#include "tools/databuild/GameFolder.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileTextual.h"
#include "engine/render/Image.h"
#include "tools/databuild/Manifest.h"
#include "tools/writers/PackWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace DataBuild {

using namespace Brassmoth;

GameFolder::GameFolder(const std::string& rootFolder)
    : root(rootFolder), log("Data builder", false, false, "", ""), files(&log, rootFolder, "") {}

void GameFolder::Remember(const std::string& name) {
    for (char c : name)
        if (c == '/' || (c >= 'A' && c <= 'Z'))
            throw std::runtime_error("not a root-relative lower-case name: " + name);
    written.push_back(name);
}

void GameFolder::WriteBinary(const std::string& name, const std::string& bytes) {
    Remember(name);
    try {
        std::unique_ptr<FileBinary> file(files.Open(name, true, false));
        file->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::WriteTable(const std::string& name, const std::vector<TextEntry>& entries) {
    Remember(name);
    try {
        std::unique_ptr<FileTextual> file(
            files.OpenTextual(name, FileTextual::ModeWrite, TextEncoding::Utf16LittleEndian));
        for (const TextEntry& entry : entries) {
            file->WriteString("[" + entry.first + "]");
            file->WriteNewLine();
            for (char16_t c : entry.second)
                file->WriteCharW(c);
            file->WriteNewLine();
        }
        file->Flush();
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    Remember(name);
    try {
        std::unique_ptr<FileTextual> file(files.OpenTextual(name, FileTextual::ModeWrite, TextEncoding::Ansi));
        for (const std::string& line : lines) {
            file->WriteString(line);
            file->WriteNewLine();
        }
        file->Flush();
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::SaveImage(const std::string& name, Image& image) {
    Remember(name);
    if (!image.Save(&files, name))
        throw std::runtime_error("failed to save the picture " + name);
}

std::string DiskPath(const std::string& root, const std::string& name) {
    std::string path = root + "/" + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void PackGameFolder(const std::string& root, const std::vector<std::string>& names) {
    std::vector<DataWriters::PackItem> items;
    for (const std::string& name : names) {
        if (IsWindowResource(name))
            continue;
        if (name.size() > 254)
            throw std::runtime_error("a pack entry name longer than 254 characters: " + name);
        std::ifstream in(DiskPath(root, name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in)
            throw std::runtime_error("cannot read back " + name);
        items.push_back({name, bytes.str()});
    }
    const std::string pack = DataWriters::MakePack(items);
    for (const DataWriters::PackItem& item : items)
        std::filesystem::remove(DiskPath(root, item.name));
    std::ofstream out(DiskPath(root, "data\\pack0.pak"), std::ios::binary | std::ios::trunc);
    out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
    if (!out)
        throw std::runtime_error("cannot write data\\pack0.pak");
    // Folders the loose files left behind, now empty.
    for (const char* top : {"data", "ui"}) {
        const std::filesystem::path folder = DiskPath(root, top);
        if (!std::filesystem::exists(folder))
            continue;
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_directory())
                folders.push_back(entry.path());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            if (std::filesystem::is_empty(*it))
                std::filesystem::remove(*it);
    }
}

}  // namespace DataBuild
