/*
 * Extends the framework profile with twelve one-byte flags stored after the base's body. Each
 * constructor either loads an existing file or creates a new profile. FlagsInFileOrder is the one
 * list that Create, Write and Read all walk, so its order is the flags' order in the file. Write
 * and Read handle the base first, so the flags always follow its body.
 */
#include "game/Profile.h"

#include "engine/BinaryReader.h"
#include "engine/FileBinary.h"
#include "framework/BinaryFields.h"

namespace Quillmoor {

using namespace Brassmoth;

const char* const Profile::Magic = "QMPRF";

Profile::Profile(Engine* engine, const std::string& fileName, const std::string& userDirectory)
    : ProfileBase(engine, userDirectory, Magic, Version) {
    Load(fileName);
}

Profile::Profile(Engine* engine, const std::u16string& displayName, const std::string& userDirectory)
    : ProfileBase(engine, userDirectory, Magic, Version) {
    Create(displayName);
}

Profile::Profile(MessageManager* log, FileManager* files, const std::string& fileName,
                 const std::string& userDirectory)
    : ProfileBase(log, files, userDirectory, Magic, Version) {
    Load(fileName);
}

Profile::Profile(MessageManager* log, FileManager* files, const std::u16string& displayName,
                 const std::string& userDirectory)
    : ProfileBase(log, files, userDirectory, Magic, Version) {
    Create(displayName);
}

// Adding, removing or reordering an entry changes the file layout, so files written before the
// change would read their flags shifted; the array size must equal the entry count.
std::array<std::uint8_t*, 12> Profile::FlagsInFileOrder() {
    return {&relaxMode,
            &relaxOfferPending,
            &introductionPending,
            &gameCompleteSpeechPending,
            &tutorialSwapPending,
            &tutorialDoubleManaPending,
            &tutorialClosedCellPending,
            &tutorialWebItemPending,
            &tutorialFirstBonusPending,
            &tutorialSecondBonusPending,
            &tutorialThirdBonusPending,
            &tutorialCameraPending};
}

void Profile::Create(const std::u16string& displayName) {
    for (std::uint8_t* flag : FlagsInFileOrder())
        *flag = 1;
    relaxMode = 0;
    // The flags are set before the base's Create runs, so anything it writes through Write already
    // holds the new profile's values.
    ProfileBase::Create(displayName);
}

void Profile::Write(FileBinary& file) {
    ProfileBase::Write(file);
    for (std::uint8_t* flag : FlagsInFileOrder())
        GameFramework::WriteU8(file, *flag);
}

void Profile::Read(FileBinary& file) {
    ProfileBase::Read(file);
    Brassmoth::BinaryReader in(file);
    for (std::uint8_t* flag : FlagsInFileOrder())
        *flag = in.ReadU8();
}

}  // namespace Quillmoor
