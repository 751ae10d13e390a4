#pragma once

// The game's loader: the framework's loader with the one operation that
// makes Mossgarden ("Harrowlight Games", "Mossgarden", version 104). Its
// constructor runs the whole game (the base's Run); when it returns, the
// game has ended and been destroyed.
//
// Main thread only.

#include "framework/GameLoaderBase.h"

#include <cstdint>

namespace Quillmoor {

class GameLoader : public GameFramework::GameLoaderBase {
public:
    static const char* const Maker;
    static const char* const Title;
    static constexpr std::uint32_t DefaultVersion = 104;

    // Runs the game to its end (the command line is kept, never read).
    GameLoader(void* instance, void* previousInstance, const char* commandLine, std::uint32_t showCommand);
    ~GameLoader() override;

    void CreateGame() override;

    // The run ended in the "Fatal Error" box.
    bool ShowedErrorBox() const { return showedErrorBox; }

private:
    bool showedErrorBox = false;
};

}  // namespace Quillmoor
