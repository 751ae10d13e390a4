// The counted word lists of the game's text data: an environment's
// "environment.ini" (four words an entry) and the menu background's
// "background.ini" (three), read from the same input. A list that does not
// hold together is refused with a FileError; one that is read has at most
// 1024 entries of exactly the words asked for, none of them empty.

#include "engine/FileTextual.h"
#include "game/CountedEntries.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        "3 // entries\r\nold_oak 1 0 0\r\n// a comment line\r\nstone 0 1 0\r\nfern 0 0 1\r\n",
        "0",
        "2\nsky 0 0\nmountains 1 3 // thematic\n",
        "4 a 0 1 b 1 2 c 0 0 d 0 5",
        "1024",
        "-1 x",
        "2 only_one_entry 1 1 1",
        FuzzSupport::Utf16(u"2\r\nhill 0 1\r\nriver 1 2 // wide text\r\n", false),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/list.ini", data, size);
    for (std::size_t words : {std::size_t(3), std::size_t(4)}) {
        FuzzSupport::Tolerate([&] {
            std::unique_ptr<Brassmoth::FileTextual> file(folder.files.OpenTextual(
                "data\\list.ini", Brassmoth::FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi));
            std::vector<std::vector<std::string>> entries =
                Quillmoor::ReadCountedEntries(*file, "data\\list.ini", words);
            if (entries.size() > static_cast<std::size_t>(Quillmoor::MaximumCountedEntries))
                std::abort();
            for (const std::vector<std::string>& entry : entries) {
                if (entry.size() != words)
                    std::abort();
                for (const std::string& word : entry)
                    if (word.empty())
                        std::abort();
            }
        });
    }
    return 0;
}
