#pragma once

#include "framework/ProfileBase.h"

#include <array>
#include <cstdint>
#include <string>

namespace Brassmoth {
class Engine;
class FileManager;
class MessageManager;
}

// The game's player profile: the framework's profile (magic "QMPRF", version
// 104) and twelve one-byte flags after its body, in this order: relax mode,
// relax offer pending, introduction pending, game-complete speech pending,
// and the tutorial topics still to show: swap, double mana, closed cell, web
// item, first, second and third bonus, camera. A new profile has relax mode
// off and every other flag set. Users set a flag, then call Save.
namespace Quillmoor {

class Profile : public GameFramework::ProfileBase {
public:
    static constexpr std::uint32_t Version = 104;
    static const char* const Magic;

    // Reads an existing profile file; throws the base's Error when it cannot be used.
    Profile(Brassmoth::Engine* engine, const std::string& fileName, const std::string& userDirectory);
    // Creates and saves a new profile for the display name.
    Profile(Brassmoth::Engine* engine, const std::u16string& displayName, const std::string& userDirectory);
    // The same two over the engine services a profile uses.
    Profile(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, const std::string& fileName,
            const std::string& userDirectory);
    Profile(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, const std::u16string& displayName,
            const std::string& userDirectory);

    void Create(const std::u16string& displayName) override;
    void Write(Brassmoth::FileBinary& file) override;
    void Read(Brassmoth::FileBinary& file) override;

    std::uint8_t relaxMode = 0;
    std::uint8_t relaxOfferPending = 1;
    std::uint8_t introductionPending = 1;
    std::uint8_t gameCompleteSpeechPending = 1;
    std::uint8_t tutorialSwapPending = 1;
    std::uint8_t tutorialDoubleManaPending = 1;
    std::uint8_t tutorialClosedCellPending = 1;
    std::uint8_t tutorialWebItemPending = 1;
    std::uint8_t tutorialFirstBonusPending = 1;
    std::uint8_t tutorialSecondBonusPending = 1;
    std::uint8_t tutorialThirdBonusPending = 1;
    std::uint8_t tutorialCameraPending = 1;

private:
    std::array<std::uint8_t*, 12> FlagsInFileOrder();
};

}  // namespace Quillmoor
