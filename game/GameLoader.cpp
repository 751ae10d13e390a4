/*
 * Runs the whole game from the constructor through the base's Run and records whether it ended in
 * the error box; CreateGame gives the game its maker, title and version.
 */
#include "game/GameLoader.h"

#include "game/Game.h"

namespace Quillmoor {

const char* const GameLoader::Maker = "Harrowlight Games";
const char* const GameLoader::Title = "Mossgarden";

GameLoader::GameLoader(void* instance, void* previousInstance, const char* commandLine, std::uint32_t showCommand)
    : GameLoaderBase(instance, previousInstance, commandLine, showCommand) {
    // The base's own Run, not a later override.
    showedErrorBox = GameLoaderBase::Run();
}

GameLoader::~GameLoader() = default;

void GameLoader::CreateGame() { game = new Game(Maker, Title, DefaultVersion); }

}  // namespace Quillmoor
