/*
 * Runs the game once with one of its data files damaged, then sorts what the program did into an
 * outcome. RunDamaged seeds and builds the damaged bytes with Damaged, mirrors the game's root
 * into the run's folder with that file rewritten or left out, and may put a FIFO, folder or link
 * at the name or store a player. It then queues a route with Script to the place that reads the
 * file. While frames are drawn, a gap check fails the run from inside and a Watchdog thread ends
 * the process if drawing stops. An inotify watch records whether the file was opened. Afterwards
 * the log's coloured lines, standard error, the first message box, the run's failures, the exit
 * code and the stored player's files decide the outcome and its detail.
 */
#include "tools/scriptedplay/DamagedRun.h"

#include "engine/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "framework/GameBase.h"
#include "framework/GameLogicBase.h"
#include "framework/ProfileManagerBase.h"
#include "game/GameLoader.h"
#include "game/Profile.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "tools/databuild/Levels.h"
#include "tools/scriptedplay/GameRun.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScriptedPlay {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Seconds between two drawn frames beyond which a run counts as hung: the frame callback fails the
// run past it, and the Watchdog ends the process when no callback comes at all.
constexpr double LongestGap = 30.0;
// Frames drawn after the route's place is reached, so that what it starts
// (the level's music, its first moves) runs too.
constexpr std::uint32_t FramesAfterArrival = 90;

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name as the run looks for it in texts: no leading "data\", no
// extension, backslashes, lower case.
std::string NameKey(const std::string& name) {
    // Example: "data\Boards\Moss.BRD" becomes "data\boards\moss.brd", then "boards\moss.brd", then
    // "boards\moss".
    std::string key = Lower(name);
    if (key.rfind("data\\", 0) == 0)
        key = key.substr(5);
    // The name is cut only when the dot lies after the last backslash, so a dot inside a folder
    // name is kept.
    const std::size_t dot = key.find_last_of('.');
    if (dot != std::string::npos && dot > key.find_last_of('\\'))
        key.resize(dot);
    return key;
}

// Both sides are compared lower-cased with slashes turned into backslashes, by a plain substring
// search.
bool Names(const std::string& text, const std::string& key) {
    std::string normal = Lower(text);
    std::replace(normal.begin(), normal.end(), '/', '\\');
    // The log's HTML writes a path's backslashes as they are; a doubled one
    // (a name written as source text) counts the same.
    for (std::size_t at = normal.find("\\\\"); at != std::string::npos; at = normal.find("\\\\", at))
        normal.erase(at, 1);
    return normal.find(key) != std::string::npos;
}

// Binary mode keeps every byte as it is, line ends included.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The texts of the log's coloured lines (errors, warnings, fatal errors), in
// order; white lines are the log's ordinary messages.
std::vector<std::string> ColouredLines(const std::string& log) {
    std::vector<std::string> lines;
    const std::string white = "<FONT color=\"#FFFFFF\">";
    // Each FONT tag with a colour other than white opens a coloured line, whose text runs from the
    // tag's closing bracket to the next end tag.
    for (std::size_t at = log.find("<FONT color=\""); at != std::string::npos;
         at = log.find("<FONT color=\"", at + 1)) {
        if (log.compare(at, white.size(), white) == 0)
            continue;
        const std::size_t start = log.find('>', at);
        const std::size_t end = log.find("</FONT>", start);
        // An unfinished line ends the scan.
        if (start == std::string::npos || end == std::string::npos)
            break;
        std::string line = log.substr(start + 1, end - start - 1);
        // A <BR> becomes a space so a wrapped message reads as one line; the spaces at both ends
        // are then trimmed, and a line of spaces only is kept as an empty string.
        for (std::size_t br = line.find("<BR>"); br != std::string::npos; br = line.find("<BR>", br))
            line.replace(br, 4, " ");
        const std::size_t first = line.find_first_not_of(' ');
        lines.push_back(first == std::string::npos ? std::string()
                                                   : line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    return lines;
}

// Reads the first .html file found under the folder in the iterator's order; errors are ignored,
// and a folder without one gives an empty log.
std::string FindLog(const std::string& folder) {
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        if (it->is_regular_file(ignored) && it->path().extension() == ".html")
            return ReadWhole(it->path());
    return std::string();
}

// The game's root folder linked file by file into folder; the damaged file
// written as a real file, or left out.
void MirrorWithDamage(const std::string& gameRoot, const std::string& folder, const std::string& name,
                      const std::optional<std::string>& bytes) {
    // The name uses backslashes, but as a path below the root it needs slashes.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path damaged = fs::path(gameRoot) / relative;
    // Every folder is recreated and every other entry becomes a symbolic link to the original, so
    // the run sees the whole game without copying it; only the damaged path is skipped.
    for (fs::recursive_directory_iterator it(gameRoot), end; it != end; ++it) {
        const fs::directory_entry& entry = *it;
        // The build's own files beside the program are not the game's.
        if (it.depth() == 0 && entry.path().filename() == "CMakeFiles") {
            it.disable_recursion_pending();
            continue;
        }
        const fs::path target = fs::path(folder) / fs::relative(entry.path(), gameRoot);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (entry.path() != damaged) {
            fs::create_directories(target.parent_path());
            fs::create_symlink(entry.path(), target);
        }
    }
    // Without bytes the name stays absent; with them a real file is written there, so even an
    // emptied file exists with length zero.
    if (bytes) {
        const fs::path target = fs::path(folder) / relative;
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // A failed write throws before the run starts.
        if (!out)
            throw std::runtime_error("cannot write " + target.string());
    }
}

// Puts something other than a file at the name (an in-place damage).
void PutInPlace(const fs::path& target, Damage damage) {
    fs::create_directories(target.parent_path());
    // The program finds a FIFO, a folder or a link to /dev/zero where it expects a file; the last
    // branch covers every other value too.
    if (damage == Damage::ReplacedByFifo) {
        if (mkfifo(target.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + target.string());
    } else if (damage == Damage::ReplacedByFolder) {
        fs::create_directory(target);
    } else {
        fs::create_symlink("/dev/zero", target);
    }
}

// These damages produce a kind of directory entry, not bytes: Damaged returns nullopt for them,
// and PutInPlace runs after the mirror.
bool InPlace(Damage damage) {
    return damage == Damage::ReplacedByFifo || damage == Damage::ReplacedByFolder || damage == Damage::LinkedToDevZero;
}

// The first line of the text that names the key, or "".
std::string LineNaming(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (Names(line, key))
            return line;
    return std::string();
}

// Ends the process when no frame is drawn for LongestGap seconds: a hang
// cannot be failed from inside the run.
class Watchdog {
public:
    // The thread starts last because members are initialised in declaration order and thread is
    // declared last, so what, last, lock, wake and stopped exist before Watch reads them.
    explicit Watchdog(std::string what) : what(std::move(what)), thread([this] { Watch(); }) {}
    // stopped is set under the lock so Watch cannot miss it between its check and its wait; join
    // then waits for the thread to leave its loop.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopped = true;
        }
        wake.notify_all();
        thread.join();
    }
    // The time is stored as a tick count in an atomic; Watch rebuilds the time_point from it.
    void Drawn() { last.store(Clock::now().time_since_epoch().count()); }

private:
    void Watch() {
        std::unique_lock<std::mutex> guard(lock);
        // The wait wakes at least once a second; with the predicate it returns true only once
        // stopped is set, which ends the loop.
        while (!wake.wait_for(guard, std::chrono::seconds(1), [this] { return stopped; })) {
            const Clock::time_point drawn{Clock::duration(last.load())};
            // Example: a last frame at 10 s and a check at 40.5 s give 30.5 > 30, which ends the
            // process.
            if (std::chrono::duration<double>(Clock::now() - drawn).count() > LongestGap) {
                std::fprintf(stderr, "%s: no frame drawn for %.0f s: a hang\n", what.c_str(), LongestGap);
                std::fflush(stderr);
                // _Exit ends the process at once without destructors or atexit handlers, with 124
                // as its exit code.
                std::_Exit(124);
            }
        }
    }

    std::string what;
    // Starts at construction, so the start-up before the first frame gets the full gap as well.
    std::atomic<Clock::rep> last{Clock::now().time_since_epoch().count()};
    std::mutex lock;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread;
};

// Null when the part is null or not of that type, which the waits read as not yet open.
Quillmoor::GUIMainMenuWindow* MainMenu(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(run.GetParts().mainMenu);
}
Quillmoor::GUIStartGameLogicWindow* LevelMap(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIStartGameLogicWindow*>(run.GetParts().levelMap);
}

// Queues the steps that drive the run from start-up to the route's place and let it run on there.
void Script(GameRun& run, const Route& route) {
    // Nothing of the logos' or the background's opening's timing is
    // checked; their files are read all the same.
    StrideThroughStartUp(run);
    // Only a start without a stored player passes the welcome.
    if (!route.storedPlayer)
        ThroughWelcome(run);
    WaitFullyOpen(run, "main menu open", [](GameRun& r) { return MainMenu(r); });
    switch (route.kind) {
    case Route::MainMenu:
        break;
    case Route::LevelMap:
        run.Click("main menu start", [](GameRun& r) -> const Brassmoth::GUIWindow* {
            const Quillmoor::GUIControl* start = MainMenu(r)->GetControl(Quillmoor::GUIMainMenuWindow::Start);
            return start != nullptr ? start->GetButton() : nullptr;
        });
        ThroughIntroduction(run);
        WaitFullyOpen(
            run, "level map open", [](GameRun& r) { return LevelMap(r); }, 900);
        break;
    case Route::Level: {
        const std::uint32_t stage = route.stage;
        const std::uint32_t level = route.level;
        // The route's stage and level become both current and furthest in the current profile,
        // with introductionPending cleared, and the profile is saved before the main menu starts a
        // game.
        run.Do("profile placed on " + route.Describe(), [stage, level](GameRun& r) {
            auto* profile = static_cast<Quillmoor::Profile*>(r.GetParts().profiles->GetCurrentProfile());
            profile->introductionPending = 0;
            profile->currentStage = profile->furthestStage = stage;
            profile->currentLevel = profile->furthestLevel = level;
            profile->Save();
        });
        FromTheMainMenuIntoTheFirstLevel(run, false);
        // The level counts as reached once game logic exists and reports GameLogicRunning; 900 is
        // the step's limit, as for the level map.
        run.Wait(route.Describe() + " in play", 900, [](GameRun& r) {
            const GameFramework::GameLogicBase* logic = r.GetParts().gameLogic;
            return logic != nullptr && logic->GetState() == GameFramework::GameLogicRunning;
        });
        break;
    }
    }
    // The counter is shared so the copied predicate keeps its count between frames; post-decrement
    // tests before subtracting, so it returns false 90 times and true on call 91, within the limit
    // of FramesAfterArrival + 1.
    auto left = std::make_shared<std::uint32_t>(FramesAfterArrival);
    run.Then(route.Describe() + " running", FramesAfterArrival + 1, [left](GameRun&) { return (*left)-- == 0; });
}

// The user folder the program keeps its player files in, under the run's
// $XDG_DATA_HOME.
std::string UserFolder() {
    // Joined with backslashes; callers turn them into slashes before using it as a path.
    return Brassmoth::FileManager::GetAppDataPath() + "\\" + Quillmoor::GameLoader::Maker + "\\" +
           Quillmoor::GameLoader::Title;
}

// A player at level 2-3 with a game in progress, current in the profile list.
void StoreTwoThreePlayer(const std::string& userFolder) {
    StorePlayer(
        userFolder, u"Ada",
        [](Quillmoor::Profile& player) {
            // Stage and level are zero-based: stage 1, level 2 is what Describe shows as 2-3.
            player.currentStage = player.furthestStage = 1;
            player.currentLevel = player.furthestLevel = 2;
            player.gameInProgress = 1;
            player.introductionPending = 0;
        },
        true);
}

// The bytes of every regular file of the player's: the profiles and the list.
std::map<std::string, std::string> PlayerFiles(const std::string& userFolder) {
    // Keys are paths relative to the user folder, so snapshots before and after a run compare
    // entry by entry; a missing folder gives an empty map.
    std::string folder = userFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::map<std::string, std::string> found;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder + "/profiles", ignored), end; it != end; it.increment(ignored))
        if (it->is_regular_file(ignored))
            found[fs::relative(it->path(), folder).string()] = ReadWhole(it->path());
    if (fs::is_regular_file(folder + "/profiles.pmf", ignored))
        found["profiles.pmf"] = ReadWhole(folder + "/profiles.pmf");
    return found;
}

// The first of the stored player's files that is not as it was, or "".
std::string ChangedPlayerFile(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
    // Files gone or altered are checked first, in the before map's sorted order, then files that
    // appeared, so the same change is reported the same way each time.
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            return name + " (gone)";
        if (found->second != bytes)
            return name;
    }
    for (const auto& [name, bytes] : after)
        if (before.count(name) == 0)
            return name + " (new)";
    return std::string();
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes the low 16 bits in the given byte order; when the two bytes do not fit, nothing is
// written, so a short file is never grown.
void PutU16(std::string& bytes, std::size_t at, std::uint32_t value, bool bigEndian) {
    if (at + 2 > bytes.size())
        return;
    bytes[at + (bigEndian ? 1 : 0)] = static_cast<char>(value & 0xFF);
    bytes[at + (bigEndian ? 0 : 1)] = static_cast<char>((value >> 8) & 0xFF);
}

// The picture type is chosen by its first two bytes: BMP, JPEG, or otherwise TGA.
std::string OversizedPicture(std::string bytes) {
    if (bytes.compare(0, 2, "BM") == 0) {
        // BMP width and height are 32-bit little-endian: 16384 in the low half and 0 in the high
        // half make each exactly 16384.
        PutU16(bytes, 18, 16384, false);  // width, then height: i32 each
        PutU16(bytes, 20, 0, false);
        PutU16(bytes, 22, 16384, false);
        PutU16(bytes, 24, 0, false);
    } else if (bytes.compare(0, 2, "\xFF\xD8") == 0) {
        // Every frame header: marker, length, precision, height, width.
        for (std::size_t at = 2; at + 9 <= bytes.size(); ++at) {
            const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
            // Markers C4, C8 and CC inside that range are not frame headers; after the two marker
            // bytes come two length bytes and one precision byte, which puts the height at at + 5
            // and the width at at + 7.
            if (static_cast<unsigned char>(bytes[at]) == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                marker != 0xC8 && marker != 0xCC) {
                PutU16(bytes, at + 5, 0xFFFF, true);
                PutU16(bytes, at + 7, 0xFFFF, true);
                break;
            }
        }
    } else {
        // 0xFFFF makes each side 65535.
        PutU16(bytes, 12, 0xFFFF, false);  // TGA: width, height
        PutU16(bytes, 14, 0xFFFF, false);
    }
    return bytes;
}

}  // namespace

bool DamageFits(const std::string& name, const std::string& bytes, Damage damage) {
    // An oversized picture fits only the picture extensions, a count read as one only a file that
    // starts with a number other than 1, and every other damage fits any file.
    const std::string lower = Lower(name);
    switch (damage) {
    case Damage::OversizedPicture:
        return EndsWith(lower, ".bmp") || EndsWith(lower, ".tga") || EndsWith(lower, ".jpg") ||
               EndsWith(lower, ".jpeg");
    case Damage::CountReadAsOne: {
        const std::size_t first = bytes.find_first_not_of(" \t\r\n");
        // Leading whitespace is skipped; a file that starts with anything but a digit holds no
        // count.
        if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(bytes[first])))
            return false;
        const std::size_t end = bytes.find_first_not_of("0123456789", first);
        // Example: "12 ..." gives "12", which fits; "1" does not, since the damage would change
        // nothing.
        return bytes.substr(first, end - first) != "1";
    }
    default:
        return true;
    }
}

const char* DamageName(Damage damage) {
    // These names appear in messages and in the watchdog's hang report.
    switch (damage) {
    case Damage::Deleted:
        return "deleted";
    case Damage::CutToHalf:
        return "cut to half";
    case Damage::CutToTen:
        return "cut to 10 bytes";
    case Damage::RandomBytes:
        return "random bytes";
    case Damage::Emptied:
        return "emptied";
    case Damage::HeaderBitFlipped:
        return "header bit flipped";
    case Damage::OversizedPicture:
        return "oversized picture";
    case Damage::CountReadAsOne:
        return "count read as 1";
    case Damage::ReplacedByFifo:
        return "a FIFO";
    case Damage::ReplacedByFolder:
        return "a folder";
    case Damage::LinkedToDevZero:
        return "a link to /dev/zero";
    }
    return "?";
}

// The result depends only on the bytes, the damage and the seed; nullopt means no file is left at
// the name.
std::optional<std::string> Damaged(const std::string& bytes, Damage damage, std::uint32_t seed) {
    switch (damage) {
    case Damage::Deleted:
    case Damage::ReplacedByFifo:
    case Damage::ReplacedByFolder:
    case Damage::LinkedToDevZero:
        return std::nullopt;
    case Damage::CutToHalf:
        // Example: 11 bytes keep their first 5.
        return bytes.substr(0, bytes.size() / 2);
    case Damage::CutToTen:
        // A file of 10 bytes or fewer stays whole.
        return bytes.substr(0, std::min<std::size_t>(bytes.size(), 10));
    case Damage::RandomBytes: {
        // The noise has the original's length, each byte the generator's low 8 bits, so the same
        // seed always gives the same noise.
        std::mt19937 random(seed);
        std::string noise(bytes.size(), '\0');
        for (char& c : noise)
            c = static_cast<char>(random() & 0xFF);
        return noise;
    }
    case Damage::Emptied:
        return std::string();
    case Damage::HeaderBitFlipped: {
        std::string flipped = bytes;
        // One bit in the first 16 bytes (fewer for a shorter file) flips: the byte is seed mod
        // that size and the bit is seed / 16 mod 8; seed 100 on a 40-byte file flips bit 6 of byte
        // 4. An empty file is returned unchanged.
        const std::size_t header = std::min<std::size_t>(flipped.size(), 16);
        if (header != 0)
            flipped[seed % header] = static_cast<char>(flipped[seed % header] ^ (1 << (seed / 16 % 8)));
        return flipped;
    }
    case Damage::OversizedPicture:
        return OversizedPicture(bytes);
    case Damage::CountReadAsOne: {
        // Only the first digit run anywhere is replaced: "count 12 items" becomes "count 1 items";
        // with no digit the bytes stay as they are.
        const std::size_t first = bytes.find_first_of("0123456789");
        if (first == std::string::npos)
            return bytes;
        const std::size_t end = bytes.find_first_not_of("0123456789", first);
        return bytes.substr(0, first) + "1" + (end == std::string::npos ? std::string() : bytes.substr(end));
    }
    }
    return bytes;
}

std::string Route::Describe() const {
    switch (kind) {
    case MainMenu:
        return "main menu";
    case LevelMap:
        return "level map";
    case Level:
        // Stage and level are shown one-based: stage 1, level 2 reads "level 2-3".
        return "level " + std::to_string(stage + 1) + "-" + std::to_string(level + 1);
    }
    return "?";
}

// Picks where the run must go: the first level, in stage then level order, whose design uses the
// board or environment; the first level for game music; the level map for its menu file; otherwise
// the main menu.
Route RouteFor(const std::string& name) {
    const std::string lower = Lower(name);
    const auto& stages = DataBuild::LevelDesigns();
    const auto firstLevel = [&stages](const std::function<bool(const DataBuild::LevelDesign&)>& uses) {
        for (std::uint32_t s = 0; s < stages.size(); ++s)
            for (std::uint32_t l = 0; l < stages[s].size(); ++l)
                if (uses(stages[s][l]))
                    return std::optional<Route>(Route{Route::Level, s, l});
        return std::optional<Route>();
    };
    if (lower.rfind("data\\boards\\", 0) == 0) {
        // Example: "data\Boards\Moss_Camera.brd" gives "boards\moss_camera", then "moss_camera",
        // and then "moss" without the suffix.
        std::string board = NameKey(name).substr(std::string("boards\\").size());
        const std::string camera = "_camera";
        if (board.size() > camera.size() && board.compare(board.size() - camera.size(), camera.size(), camera) == 0)
            board.resize(board.size() - camera.size());
        if (auto route = firstLevel([&board](const DataBuild::LevelDesign& d) { return Lower(d.board) == board; }))
            return *route;
    }
    const std::string environments = "data\\environments\\";
    if (lower.rfind(environments, 0) == 0) {
        // The folder name directly below environments; with no further backslash, find gives npos
        // and substr takes the rest.
        const std::string environment =
            lower.substr(environments.size(), lower.find('\\', environments.size()) - environments.size());
        if (auto route = firstLevel(
                [&environment](const DataBuild::LevelDesign& d) { return Lower(d.environment) == environment; }))
            return *route;
    }
    if (lower.rfind("data\\audio\\music\\game", 0) == 0)
        return Route{Route::Level, 0, 0};
    if (lower == "data\\ui\\menus\\map\\map.gmf")
        return Route{Route::LevelMap};
    Route route{Route::MainMenu};
    // A file under levels is tested with a stored player in place, which skips the welcome and has
    // the player's files checked after the run.
    route.storedPlayer = lower.rfind("data\\levels\\", 0) == 0;
    return route;
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::RunsOnLogged:
        return "a";
    case Outcome::RunsOnUnseen:
        return "b";
    case Outcome::ExitsNamingFile:
        return "c";
    case Outcome::Fault:
        return "fault";
    }
    return "?";
}

DamagedResult RunDamaged(const std::string& gameRoot, const std::string& name, Damage damage, const Route& route,
                         const RunExtras& extras) {
    DamagedResult result;
    // A player file is matched by its whole lower-cased name, a game file by NameKey.
    const std::string key = extras.playerFile ? Lower(name) : NameKey(name);
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // A player file is not read from the game root, so its damage starts from empty bytes.
    const std::string original = extras.playerFile ? std::string() : ReadWhole(fs::path(gameRoot) / relative);
    // A 31-based hash of the name from a fixed start, wrapping on overflow, so each file gets its
    // own seed and a rerun repeats the same damage.
    std::uint32_t seed = 0x5eed;
    for (char c : name)
        seed = seed * 31 + static_cast<unsigned char>(c);
    const std::optional<std::string> bytes = Damaged(original, damage, seed);

    GameRun run;
    run.DrawThroughRecording();
    const std::string root = run.GetFolder() + "/game";
    // A player file passes an empty name, so no game entry is skipped.
    MirrorWithDamage(gameRoot, root, extras.playerFile ? std::string() : name, bytes);
    std::string userFolder = UserFolder();
    std::replace(userFolder.begin(), userFolder.end(), '\\', '/');
    // In-place damage follows the mirror, which left that path free; for a player file it goes
    // into the user folder.
    if (InPlace(damage))
        PutInPlace(fs::path(extras.playerFile ? userFolder : root) / relative, damage);
    std::map<std::string, std::string> playerFiles;
    // The snapshot is taken right after the player is stored, so any later change to those files
    // shows up afterwards.
    if (route.storedPlayer) {
        StoreTwoThreePlayer(UserFolder());
        playerFiles = PlayerFiles(UserFolder());
    }
    // beforeStart runs after the snapshot, so whatever it changes in the stored player's files
    // also counts as changed.
    if (extras.beforeStart) {
        fs::create_directories(userFolder);
        extras.beforeStart(userFolder);
    }
    // Points the program at the mirror; this is reset to empty after the run.
    GameFramework::GameBase::SetExecutableDirectoryForTests(root);

    // The damaged file's opens, for a run that goes on without a word of it.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watched only when a file was written at the name; IN_NONBLOCK lets the later read return at
    // once if no open happened.
    if (watch >= 0 && bytes)
        inotify_add_watch(watch, (root + "/" + relative).c_str(), IN_OPEN);

    Watchdog watchdog(name + " " + DamageName(damage));
    // last and longest are shared so the copied callback updates the values read after Run.
    auto last = std::make_shared<Clock::time_point>(Clock::now());
    auto longest = std::make_shared<double>(0.0);
    // Each call records the longest gap between calls so far and fails the run from inside once it
    // passes LongestGap.
    const auto drawn = [&watchdog, last, longest](GameRun& r) {
        const Clock::time_point now = Clock::now();
        *longest = std::max(*longest, std::chrono::duration<double>(now - *last).count());
        *last = now;
        watchdog.Drawn();
        if (*longest > LongestGap)
            r.Fail("no frame drawn for " + std::to_string(*longest) + " s");
    };
    run.EveryFrame(drawn);
    run.DuringLoads(drawn);
    run.AllowUnknownTexts();
    Script(run, route);
    // With arrived set, the hook is called as a step once the route is reached, and the run keeps
    // going after the script.
    if (extras.arrived) {
        run.Do("arrival told", [&extras](GameRun&) { extras.arrived(); });
        run.KeepRunningAfterScript();
    }

    const Clock::time_point start = Clock::now();
    try {
        // An exception from the run gives exit code -1 and a detail, and the sorting below is
        // skipped.
        result.exitCode = run.Run();
    } catch (const std::exception& error) {
        result.exitCode = -1;
        result.detail = std::string("the run itself failed: ") + error.what();
    }
    result.ended = Clock::now();
    result.seconds = std::chrono::duration<double>(result.ended - start).count();
    result.frames = run.GetFrame();
    result.longestGap = *longest;
    GameFramework::GameBase::SetExecutableDirectoryForTests("");
    if (extras.afterEnd)
        extras.afterEnd(userFolder);

    bool opened = false;
    if (watch >= 0) {
        // Any event read means the damaged file was opened at least once; with no event, the
        // non-blocking read returns -1, so opened stays false.
        alignas(inotify_event) char events[4096];
        opened = read(watch, events, sizeof(events)) > 0;
        close(watch);
    }
    // A run that failed by itself is returned with only its detail.
    if (!result.detail.empty())
        return result;

    const std::string log = FindLog(run.DataHome());
    std::string logLine, abortLine;
    // Among the coloured lines naming the file, the first becomes the log line and the first
    // holding PROGRAM ABORTING becomes the abort line.
    for (const std::string& line : ColouredLines(log)) {
        if (!Names(line, key))
            continue;
        if (logLine.empty())
            logLine = line;
        if (abortLine.empty() && line.find("PROGRAM ABORTING") != std::string::npos)
            abortLine = line;
    }
    // Standard error is searched only when no coloured log line names the file.
    if (logLine.empty() && !extras.standardError.empty())
        logLine = LineNaming(ReadWhole(extras.standardError), key);
    const std::string box = run.GetBoxes().empty() ? std::string() : run.GetBoxes().front();

    // The first matching case decides: a changed stored player, a failure of the run, an
    // unhandled-exception box, a non-zero exit, a box after exit 0, an unfinished script, a log
    // line, an open with no line, and no open at all; only three cases set an outcome.
    const std::string changed = route.storedPlayer ? ChangedPlayerFile(playerFiles, PlayerFiles(UserFolder())) : "";
    if (!changed.empty()) {
        result.detail = "the stored player's file " + changed + " was changed";
    } else if (!run.GetFailures().empty()) {
        result.detail = run.GetFailures().front();
    } else if (box.find("Unhandled exception!") != std::string::npos) {
        result.detail = box;
    } else if (result.exitCode != 0) {
        // A non-zero exit passes only when the box names the file and an abort line in the log
        // names it too.
        if (Names(box, key) && !abortLine.empty()) {
            result.outcome = Outcome::ExitsNamingFile;
            result.detail = box;
        } else {
            result.detail = "exit code " + std::to_string(result.exitCode) +
                            " without naming the file: " + (box.empty() ? std::string("no box") : box) +
                            (abortLine.empty() ? " (no log line names it)" : "");
        }
    } else if (!box.empty()) {
        result.detail = "exit code 0 after the box " + box;
    } else if (!run.Finished()) {
        // Exit 0 with the script unfinished; the step it stopped in is named.
        result.detail = "the program ended in step \"" + run.GetStepName() + "\"";
    } else if (!logLine.empty()) {
        result.outcome = Outcome::RunsOnLogged;
        result.detail = logLine;
    } else if (opened) {
        result.outcome = Outcome::RunsOnUnseen;
        result.detail = "no log line names the file";
    } else {
        result.detail = "the file was never opened";
    }
    return result;
}

}  // namespace ScriptedPlay
