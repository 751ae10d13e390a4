// The versioned header of the framework's own files (profiles, the profile
// list, high scores), read strictly and with any version allowed; the body
// is then read as those files' counted strings and numbers.

#include "framework/VersionedFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Bytes.h"

using TestSupport::CountedText;
using TestSupport::U32;

using FuzzSupport::Versioned;

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        Versioned("QZPRF", 100, ""),
        Versioned("QZPRF", 100, CountedText("Bert") + U32(3) + U32(0xFFFFFFFF)),
        Versioned("QZPRF", 99, CountedText("old") + U32(1)),
        Versioned("QZPRL", 100, CountedText("other kind")),
        U32(1000) + "QZPRF" + U32(100),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("fuzz.prf", data, size);
    for (bool anyVersion : {false, true}) {
        GameFramework::VersionedFile versioned(&folder.files, "QZPRF", 100);
        std::uint32_t version = 0;
        FuzzSupport::Tolerate([&] {
            versioned.Open("fuzz.prf", GameFramework::VersionedFile::ModeRead, anyVersion, &version);
            Brassmoth::FileBinary* file = versioned.GetFile();
            if (!file || file->GetPosition() != GameFramework::VersionedFile::HeaderSize)
                std::abort();
            std::string text;
            std::uint32_t number = 0;
            while (file->GetPosition() < file->GetSize()) {
                file->ReadString(text);
                file->ReadU32(number);
            }
            versioned.Close();
        });
    }
    return 0;
}
