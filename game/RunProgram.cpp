#include "game/RunProgram.h"

#include "engine/StringUtils.h"
#include "game/GameLoader.h"
#include "platform/FileSystem.h"
#include "platform/Heap.h"
#include "platform/ShellOpen.h"

#include <cstdio>
#include <string>

namespace Quillmoor {

namespace {

std::string& CompanionFolderOverride() {
    static std::string folder;
    return folder;
}

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

void SetCompanionFolderForTests(const std::string& folder) { CompanionFolderOverride() = folder; }

void OfferCompanionFiles(const std::string& folder) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\')
        prefix += '/';
    // The shortcut's own rules decide; a missing file or one without a web
    // address opens nothing, silently.
    Platform::OpenWebShortcut(Platform::ResolvePath(prefix + "play.url"));
    const std::string program = Platform::ResolvePath(prefix + "fscommand\\wgame.exe");
    if (Platform::IsRegularFile(program))
        std::fprintf(stderr, "The companion program \"%s\" is not started: Windows programs are not run here.\n",
                     program.c_str());
}

int RunProgram(int argc, char** argv) {
    const std::string commandLine = JoinCommandLine(argc, argv);
    // Before any thread is started: blocks a loader makes and the main
    // thread frees are reused by either.
    Platform::UseOneHeapArena();
    // The start-up frees large blocks that its next steps ask for again;
    // kept, they are not faulted in afresh (the game's loading screen hands
    // them back and ends the keeping once its load is done).
    Platform::KeepFreedHeapMemory();
    // The whole game runs inside the loader's constructor.
    GameLoader loader(nullptr, nullptr, commandLine.c_str(), 1);
    const std::string folder =
        CompanionFolderOverride().empty() ? Brassmoth::GetExeDirectory() : CompanionFolderOverride();
    OfferCompanionFiles(folder);
    return loader.ShowedErrorBox() ? 1 : 0;
}

}  // namespace Quillmoor
