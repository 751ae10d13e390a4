#pragma once

// The outermost object of the program. The program entry creates the game's
// loader (derived from this one), whose constructor runs the whole program
// through Run as its last step: create the game, run the main loop, destroy
// the game, all in one protected region. It is the one place where errors
// that escape the game are caught: the game is destroyed first (so the
// window and any fullscreen mode are gone), then the "Fatal Error" box shows
// the FatalError's text, or "Unhandled exception!" for any other exception.
// A FatalError's line is in the log already (the engine writes it before it
// throws); any other exception is written there here, as "PROGRAM ABORTING:
// Unhandled exception! (<type>: <text>)", through the game's log when there
// is a game, else appended to the file of the last log that opened. A box
// that cannot be shown (no display, or the window system refuses it) adds
// one line after the log's end that says so and repeats the box's text; so
// does a box that was shown and ended from outside before its button (a
// process of it ended by a signal, or the display closed it), saying how.
// Standard error has the text in every case.
// A fatal error recorded while the engine was being destroyed (which could
// not be thrown out of a destructor) is shown the same way once shutdown has
// finished; one box in all.
//
// Main thread only.

#include <cstdint>
#include <exception>
#include <string>

namespace GameFramework {

class GameBase;

class GameLoaderBase {
public:
    // The entry's instance handles, command line and show code are kept,
    // never read. Does not run the program.
    GameLoaderBase(void* instance, void* previousInstance, const char* commandLine, std::uint32_t showCommand);
    // Does not delete the game.
    virtual ~GameLoaderBase();
    GameLoaderBase(const GameLoaderBase&) = delete;
    GameLoaderBase& operator=(const GameLoaderBase&) = delete;

    // True when it showed the error box (the program then ends in failure).
    virtual bool Run();
    // Creates the game's class and stores it in the game field.
    virtual void CreateGame() = 0;
    virtual void DestroyGame();
    // One window message if one waits, else one frame; until "exit" fires.
    virtual void MainLoop();

    GameBase* GetGame() const { return game; }

    // "(<type>: <text>)" of an exception: the type's readable name, and the
    // message of our Error types or what() of a standard exception.
    static std::string DescribeException(std::exception_ptr exception);

    static const char* const FatalCaption;
    static const char* const UnhandledText;

protected:
    void* instance;
    void* previousInstance;
    std::string commandLine;
    std::uint32_t showCommand;
    GameBase* game = nullptr;
};

}  // namespace GameFramework
