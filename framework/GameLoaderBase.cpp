/*
 * Runs the program's outer protected region. Run calls the derived CreateGame, then MainLoop, then
 * DestroyGame, and any exception that escapes them ends in DestroyGame and at most one error box.
 * A FatalError supplies the box text itself; any other exception is first described by
 * DescribeException and logged. After shutdown, a fatal recorded by the engine's teardown is read
 * and cleared, and it is used only when no caught error has already set the text. The game pointer
 * is the only state these steps share, and DestroyGame nulls it so that a repeated call deletes
 * nothing.
 */
#include "framework/GameLoaderBase.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FatalRecord.h"
#include "engine/MessageManager.h"
#include "framework/GameBase.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

namespace GameFramework {

const char* const GameLoaderBase::FatalCaption = "Fatal Error";
const char* const GameLoaderBase::UnhandledText = "Unhandled exception!";

// A null commandLine is stored as an empty string, so the member is always a valid string.
GameLoaderBase::GameLoaderBase(void* instance, void* previousInstance, const char* commandLine,
                               std::uint32_t showCommand)
    : instance(instance),
      previousInstance(previousInstance),
      commandLine(commandLine ? commandLine : ""),
      showCommand(showCommand) {}

GameLoaderBase::~GameLoaderBase() = default;

bool GameLoaderBase::Run() {
    // An empty optional means no box is shown; a catch clause sets it first, and the recorded
    // fatal fills it only if it is still empty.
    std::optional<std::string> boxText;
    try {
        CreateGame();
        MainLoop();
        DestroyGame();
    } catch (const Brassmoth::FatalError& error) {
        // The game is deleted before the box appears, so its window is gone by then.
        DestroyGame();
        boxText = error.GetMessage();
    } catch (...) {
        // Written while the game's log is still open when there is a game;
        // an exception out of its construction finds the log closed.
        const std::string line = std::string("PROGRAM ABORTING: ") + UnhandledText + " " +
                                 DescribeException(std::current_exception()) + "\n";
        // Both the game and its engine are checked because an exception from CreateGame can arrive
        // before either exists; the line then goes to the last log's file instead.
        Brassmoth::MessageManager* log = game && game->GetEngine() ? game->GetEngine()->GetMessageManager() : nullptr;
        if (log)
            log->Write(Brassmoth::LogFatal, line);
        else
            Brassmoth::MessageManager::AppendToLastLog(Brassmoth::LogFatal, line);
        // The game is deleted only after the write, because the log belongs to the game's engine
        // and must still be open.
        DestroyGame();
        boxText = UnhandledText;
    }
    // A fatal recorded while the engine was destroyed is shown once shutdown
    // is over, unless a caught error has its box already.
    const std::string recorded = Brassmoth::RecordedFatal();
    // Cleared so the same recorded fatal is not shown by a later Run.
    Brassmoth::ClearRecordedFatal();
    if (!boxText && !recorded.empty())
        boxText = recorded;
    // With no box, this is a normal end, reported as false.
    if (!boxText)
        return false;
    // A box that ended otherwise than by its button or the program's own end
    // is told in the log, after the log's end, with its text.
    const Platform::ErrorBoxEnd ended = Platform::ShowErrorBox(FatalCaption, *boxText);
    std::string how;
    // An end by signal 9 gives "(its process by signal 9)", while a signal of 0 gives "(the
    // display closed it)".
    if (ended.how == Platform::ErrorBoxEnd::How::NotShown)
        how = "could not be shown";
    else if (ended.how == Platform::ErrorBoxEnd::How::EndedFromOutside)
        how = "was shown and ended from outside before its button (" +
              (ended.signal != 0 ? "its process by signal " + std::to_string(ended.signal)
                                 : std::string("the display closed it")) +
              ")";
    // An empty how means the box ended by its button or by the program's own end, and nothing more
    // is logged.
    if (!how.empty())
        Brassmoth::MessageManager::AppendToLastLog(
            Brassmoth::LogFatal, std::string("The \"") + FatalCaption + "\" box " + how + ": " + *boxText + "\n");
    return true;
}

std::string GameLoaderBase::DescribeException(std::exception_ptr exception) {
    // The unique_ptr frees the demangled buffer with std::free; on a nonzero status or a null
    // result, the raw name from type_info is used.
    const auto typeName = [](const std::type_info& type) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        std::free);
        return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
    };
    try {
        // Error is caught before std::exception, so its GetMessage is used even if it also derives
        // from std::exception.
        std::rethrow_exception(exception);
    } catch (const Brassmoth::Error& error) {
        return "(" + typeName(typeid(error)) + ": " + error.GetMessage() + ")";
    } catch (const std::exception& error) {
        return "(" + typeName(typeid(error)) + ": " + error.what() + ")";
    } catch (...) {
        // This names the type of the exception being handled in this clause, or gives null.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return "(" + (type ? typeName(*type) : std::string("an exception of unknown type")) + ")";
    }
}

void GameLoaderBase::DestroyGame() {
    delete game;
    game = nullptr;
}

void GameLoaderBase::MainLoop() {
    // Each pass handles one waiting message or one frame, never both, so while messages keep
    // arriving no Update runs; the exit check follows either.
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
