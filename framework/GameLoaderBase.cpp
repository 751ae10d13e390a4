#include "framework/GameLoaderBase.h"

#include "engine/Error.h"
#include "engine/FatalRecord.h"
#include "framework/GameBase.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <optional>

namespace GameFramework {

const char* const GameLoaderBase::FatalCaption = "Fatal Error";
const char* const GameLoaderBase::UnhandledText = "Unhandled exception!";

GameLoaderBase::GameLoaderBase(void* instance, void* previousInstance, const char* commandLine,
                               std::uint32_t showCommand)
    : instance(instance),
      previousInstance(previousInstance),
      commandLine(commandLine ? commandLine : ""),
      showCommand(showCommand) {}

GameLoaderBase::~GameLoaderBase() = default;

bool GameLoaderBase::Run() {
    std::optional<std::string> boxText;
    try {
        CreateGame();
        MainLoop();
        DestroyGame();
    } catch (const Brassmoth::FatalError& error) {
        DestroyGame();
        boxText = error.GetMessage();
    } catch (...) {
        DestroyGame();
        boxText = UnhandledText;
    }
    // A fatal recorded while the engine was destroyed is shown once shutdown
    // is over, unless a caught error has its box already.
    const std::string recorded = Brassmoth::RecordedFatal();
    Brassmoth::ClearRecordedFatal();
    if (!boxText && !recorded.empty())
        boxText = recorded;
    if (!boxText)
        return false;
    Platform::ShowErrorBox(FatalCaption, *boxText);
    return true;
}

void GameLoaderBase::DestroyGame() {
    delete game;
    game = nullptr;
}

void GameLoaderBase::MainLoop() {
    for (;;) {
        Platform::WindowMessage message;
        if (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        else
            game->Update();
        if (game->IsExitRequested())
            break;
    }
}

}  // namespace GameFramework
