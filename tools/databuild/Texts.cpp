/*
 * Builds the English text tables in code, writes each one to its own .ini file, and reports the
 * set of characters they use. EnglishTexts fills a vector of tables through helpers that add a
 * single key, a numbered run of keys, or a numbered run headed by a _SIZE count. WriteTexts and
 * TextCharacters both rebuild the full list from the same stageCount, so the fonts' character set
 * follows what is written. Entries keep the order in which they are added.
 */
#include "tools/databuild/Texts.h"

#include <set>

namespace DataBuild {

namespace {

// Texts are written here in plain ASCII and widened; no text needs more.
std::u16string Wide(const std::string& text) {
    // Each byte becomes one char16_t of the same value, which gives the right character for ASCII
    // only.
    return std::u16string(text.begin(), text.end());
}

void Add(TextTable& table, const std::string& key, const std::string& text) {
    // Entries are appended with no check for repeated keys.
    table.entries.push_back({key, Wide(text)});
}

// KEY_0, KEY_1, ... from prefix "KEY_".
void Indexed(TextTable& table, const std::string& prefix, const std::vector<std::string>& lines) {
    // Keys start at 0 and no count entry is written; for example, prefix "EXIT_TEXT_" with two
    // lines gives EXIT_TEXT_0 and EXIT_TEXT_1.
    for (std::size_t i = 0; i < lines.size(); ++i)
        Add(table, prefix + std::to_string(i), lines[i]);
}

// KEY_SIZE and KEY_0, KEY_1, ... from key "KEY".
void Counted(TextTable& table, const std::string& key, const std::vector<std::string>& lines) {
    // The count is written as text before the lines, so "KEY" with three lines yields KEY_SIZE =
    // "3", then KEY_0 to KEY_2. These digits also end up in TextCharacters.
    Add(table, key + "_SIZE", std::to_string(lines.size()));
    Indexed(table, key + "_", lines);
}

}  // namespace

std::vector<TextTable> EnglishTexts(std::uint32_t stageCount) {
    std::vector<TextTable> tables;
    // Each call appends a new table and returns a reference into the vector. A later push_back may
    // move the tables, so each table is filled completely before the next call to this lambda, and
    // references such as common are not used after that call.
    auto table = [&tables](const std::string& file) -> TextTable& {
        tables.push_back({file, {}});
        return tables.back();
    };

    // Single-entry tables are filled straight through the returned reference.
    Add(table("game_title"), "GAME_TITLE", "Mossgarden");

    TextTable& common = table("common");
    Add(common, "OK", "OK");
    Add(common, "CANCEL", "Cancel");
    Add(common, "YES", "Yes");
    Add(common, "NO", "No");
    Add(common, "BACK", "Back");
    Add(common, "CONTINUE", "Continue");
    Add(common, "EXIT", "Exit");

    TextTable& character = table("character");
    Counted(character, "CHARACTER_LEVEL_BEGIN", {"Let's wake this bed of moss!", "Swap two neighbours to match."});
    Counted(character, "CHARACTER_LEVEL_END", {"The moss is green again.", "Thank you, gardener!"});
    Counted(character, "CHARACTER_PRAISE_0", {"Nicely done!"});
    Counted(character, "CHARACTER_PRAISE_1", {"Lovely match!"});
    Counted(character, "CHARACTER_PRAISE_2", {"The butterflies", "are dancing!"});
    Counted(character, "CHARACTER_PRAISE_3", {"Wonderful!", "The whole garden", "is humming!"});
    const std::vector<std::vector<std::string>> upgrades = {
        {"The mossy steps are green!", "The first flowers open."},
        {"The fern hollow breathes", "again. Listen to it!"},
        {"The old roots drink the rain.", "The pond shines once more."},
        {"The stone wall is covered", "in soft green velvet."},
        {"The whole garden is alive!", "The butterflies are home."},
    };
    // One speech per stage. Stages past the five written here share a one-line fallback, so
    // stageCount 7 gives CHARACTER_UPGRADE_5 and _6 with _SIZE "1", and stageCount 0 gives no
    // upgrade speech at all.
    for (std::uint32_t s = 0; s < stageCount; ++s)
        Counted(character, "CHARACTER_UPGRADE_" + std::to_string(s),
                s < upgrades.size() ? upgrades[s] : std::vector<std::string>{"Another corner blooms!"});
    // In the lesson's order: two texts before the marker shows, one while it
    // points at the swap's first butterfly and one at its second, the
    // answer to the match while it fades, and three once it is gone.
    const std::vector<std::vector<std::string>> makeSwap = {
        {"Hello, I am Tuft!", "Click a butterfly, then click", "its neighbour to swap them."},
        {"Line up three or more", "of one colour to match them."},
        {"Try it now: click", "the butterfly I point at."},
        {"Now click its neighbour", "that I point at to swap them."},
        {"Well done! Every match takes", "a layer of dust off the cells."},
        {"The moss under a match", "turns into mana. Fill the", "mana bar to finish the level."},
        {"Each good swap costs one drop", "of energy. A swap that makes", "no match is undone for free."},
        {"Have fun in the garden!"},
    };
    // Gives keys CHARACTER_TUTORIAL_MAKE_SWAP_0 to _7, each with its own _SIZE, in the list's
    // order.
    for (std::size_t i = 0; i < makeSwap.size(); ++i)
        Counted(character, "CHARACTER_TUTORIAL_MAKE_SWAP_" + std::to_string(i), makeSwap[i]);
    Counted(character, "CHARACTER_TUTORIAL_CAMERA_0",
            {"Hold the right mouse button", "and move the mouse", "to turn the garden."});
    Counted(character, "CHARACTER_TUTORIAL_CAMERA_1", {"The 2D and 3D button", "changes the view."});
    Counted(character, "CHARACTER_TUTORIAL_DOUBLE_MANNA_0",
            {"Dark cells hold two layers.", "Match on them twice", "to clear them."});
    Counted(character, "CHARACTER_TUTORIAL_CLOSED_CELL_0",
            {"A closed cell opens", "when the cells around it", "are cleared."});
    Counted(character, "CHARACTER_TUTORIAL_WEB_ITEM_0",
            {"A web holds a butterfly fast.", "Match it where it sits", "to free it."});
    Counted(character, "CHARACTER_TUTORIAL_BONUS0_0",
            {"Four in a row left a glow!", "Match it to clear", "the butterflies around it."});
    Counted(character, "CHARACTER_TUTORIAL_BONUS1_0",
            {"This glow clears", "a whole line of cells."});
    Counted(character, "CHARACTER_TUTORIAL_BONUS2_0",
            {"The rainbow glow clears", "every butterfly", "of one colour!"});

    TextTable& continueGame = table("continue_game_logic");
    Add(continueGame, "CONTINUE_GAME_LOGIC_TITLE", "Welcome back");
    Add(continueGame, "CONTINUE_GAME_LOGIC_CONTINUE_GAME", "Continue");
    Add(continueGame, "CONTINUE_GAME_LOGIC_NEW_GAME", "New game");
    // Indexed rather than Counted, so this run has no _SIZE key.
    Indexed(continueGame, "CONTINUE_GAME_LOGIC_TEXT_",
            {"You left a game unfinished.", "Continue keeps your score;", "New game sets it back to 0."});
    Add(continueGame, "CONTINUE_GAME_LOGIC_LEVEL", "Level");
    Add(continueGame, "CONTINUE_GAME_LOGIC_SCORE", "Score");

    TextTable& deleteProfile = table("delete_profile");
    Add(deleteProfile, "DELETE_PROFILE_TITLE", "Delete player");
    // %PROFILE_NAME% is written into the text unchanged.
    Indexed(deleteProfile, "DELETE_PROFILE_TEXT_",
            {"Do you really want", "to delete %PROFILE_NAME%?", "The garden will miss you."});

    TextTable& exitTable = table("exit");
    Add(exitTable, "EXIT_TITLE", "Leave the garden");
    Indexed(exitTable, "EXIT_TEXT_", {"Do you want to leave", "the garden for now?"});

    TextTable& gameComplete = table("game_complete");
    Add(gameComplete, "GAME_COMPLETE_TITLE", "The garden is alive");
    Counted(gameComplete, "GAME_COMPLETE_TEXT",
            {"Every bed of moss is green again.", "The butterflies have come home,",
             "and the old garden hums with life.", "Tuft thanks you, gardener.",
             "Come back whenever you like:", "the garden will always be here."});

    TextTable& gameLogic = table("game_logic");
    Add(gameLogic, "GAME_LOGIC_MENU", "Menu");
    Add(gameLogic, "GAME_LOGIC_2D", "2D");
    Add(gameLogic, "GAME_LOGIC_3D", "3D");
    Add(gameLogic, "GAME_LOGIC_LEVEL", "Level");
    Add(gameLogic, "GAME_LOGIC_SCORE", "Score");
    Add(gameLogic, "GAME_LOGIC_MANNA", "Mana");
    Add(gameLogic, "GAME_LOGIC_ENERGY", "Energy");

    TextTable& gameLogicExit = table("game_logic_exit");
    Add(gameLogicExit, "GAME_LOGIC_EXIT_TITLE", "Are you sure?");
    Indexed(gameLogicExit, "GAME_LOGIC_EXIT_TEXT_",
            {"This level is not finished.", "If you go on now, the moss", "you cleared here is lost."});
    // A second run in the same table for quitting instead of leaving the level; both runs share
    // the OK key below.
    Indexed(gameLogicExit, "GAME_LOGIC_QUIT_TEXT_",
            {"This level is not finished.", "If you go on now, the game", "closes and the level is lost."});
    Add(gameLogicExit, "GAME_LOGIC_EXIT_OK", "Go on");

    TextTable& gameLogicMenu = table("game_logic_menu");
    Add(gameLogicMenu, "GAME_LOGIC_MENU_TITLE", "Menu");
    Add(gameLogicMenu, "GAME_LOGIC_MENU_EXIT", "Main menu");
    Add(gameLogicMenu, "GAME_LOGIC_MENU_RETURN", "Return");
    // An OPTIONS_ key stored in this table; keys are grouped by the table they are added to, not
    // by their prefix.
    Add(gameLogicMenu, "OPTIONS_RELAX_MODE", "Relax mode");

    TextTable& pause = table("game_logic_pause");
    Add(pause, "GAME_LOGIC_PAUSED_TITLE", "Paused");
    Add(pause, "GAME_LOGIC_PAUSED_TEXT", "The garden waits for you.");
    Add(pause, "GAME_LOGIC_PAUSED_RESUME", "Resume");

    TextTable& gameOver = table("game_over");
    Add(gameOver, "GAME_OVER_TITLE", "Out of energy");
    Indexed(gameOver, "GAME_OVER_TEXT_", {"The butterflies need a rest.", "Try this bed of moss again!"});

    TextTable& help = table("help");
    Add(help, "HELP_TITLE", "Help");
    // Headings and their lines share one run of twelve keys, HELP_TEXT_0 to HELP_TEXT_11; a
    // heading is just a shorter line.
    Indexed(help, "HELP_TEXT_",
            {"How to play", "Click a butterfly, then a neighbour to swap them.",
             "Three or more of one colour in a group are matched.",
             "Each match clears a layer of the cells below it.", "Winning", "Fill the mana bar before the energy runs out.",
             "Cells", "Dark cells have two layers; closed cells open later.", "Webs",
             "A webbed butterfly stays put until it is matched.", "Glows",
             "Groups of four or five leave a glow that clears more."});

    TextTable& highScores = table("high_scores");
    Add(highScores, "HIGH_SCORES_TITLE", "Best gardeners");
    Add(highScores, "HIGH_SCORES_NO_RECORDS", "No scores yet.");

    TextTable& introduction = table("introduction");
    Add(introduction, "INTRODUCTION_TITLE", "The sleeping garden");
    // Nine lines, so INTRODUCTION_TEXT_SIZE is "9".
    Counted(introduction, "INTRODUCTION_TEXT",
            {"Behind the old stone wall lies a garden", "that has slept for many years.", 
             "Its moss has turned grey with dust,", "and the butterflies have flown away.", 
             "Tuft, the little moss sprite, has waited", "for someone to wake it up again.", 
             "Match the butterflies, clear the dust,", "and bring the garden back to life,",
             "one bed of moss at a time."});

    TextTable& levelComplete = table("level_complete");
    Add(levelComplete, "LEVEL_COMPLETE_TITLE", "Level complete");
    Add(levelComplete, "LEVEL_COMPLETE_UPGRADE", "To the garden");
    Add(levelComplete, "LEVEL_COMPLETE_ENERGY_BONUS", "Energy bonus:");

    Add(table("loading"), "LOADING", "Loading...");

    TextTable& mainMenu = table("main_menu");
    Add(mainMenu, "MAIN_MENU_WELCOME", "Hello");
    Add(mainMenu, "MAIN_MENU_START", "Play");
    Add(mainMenu, "MAIN_MENU_HIGH_SCORES", "Best gardeners");
    Add(mainMenu, "MAIN_MENU_OPTIONS", "Options");
    Add(mainMenu, "MAIN_MENU_CHANGE_PROFILE", "Change player");
    Add(mainMenu, "MAIN_MENU_SHOW_PLACE", "My garden");
    Add(mainMenu, "MAIN_MENU_EXIT", "Exit");

    TextTable& newProfile = table("new_profile");
    Add(newProfile, "NEW_PROFILE_TITLE", "New player");
    // ENTER_YOUR_NAME appears again in the welcome table; each table is its own file, so a key may
    // repeat across tables.
    Add(newProfile, "ENTER_YOUR_NAME", "Type your name:");

    TextTable& options = table("options");
    Add(options, "OPTIONS_TITLE", "Options");
    Add(options, "OPTIONS_MUSIC_VOLUME", "Music volume");
    Add(options, "OPTIONS_SOUND_VOLUME", "Sound volume");
    Add(options, "OPTIONS_RESOLUTION", "Screen size");
    Add(options, "OPTIONS_FULLSCREEN", "Full screen");
    Add(options, "OPTIONS_APPLY", "Apply");
    Add(options, "OPTIONS_DEFAULTS", "Defaults");

    TextTable& conflict = table("profile_name_conflict");
    Add(conflict, "PROFILE_NAME_CONFLICT_TITLE", "Name taken");
    Indexed(conflict, "PROFILE_NAME_CONFLICT_TEXT_", {"A player of that name", "already exists."});

    TextTable& profiles = table("profiles");
    Add(profiles, "PROFILES_TITLE", "Players");
    Add(profiles, "PROFILES_NEW", "New");
    Add(profiles, "PROFILES_RENAME", "Rename");
    Add(profiles, "PROFILES_DELETE", "Delete");
    Add(profiles, "PROFILES_DONE", "Done");

    TextTable& relax = table("relax");
    Add(relax, "RELAX_TITLE", "Relax mode");
    Counted(relax, "RELAX_TEXT",
            {"In relax mode no swap costs energy.", "Take all the time you need:",
             "the garden never runs out of patience.", "Relaxed scores are kept apart",
             "from the best gardeners' list.", "Would you like to play relaxed?"});

    Add(table("rename_profile"), "RENAME_PROFILE_TITLE", "Rename player");
    // A table's keys need not share its file name.
    Add(table("stage_complete"), "HIT_MOUSE_BUTTON_TO_CONTINUE", "Click to continue");

    TextTable& startGame = table("start_game");
    Add(startGame, "START_GAME_TITLE", "Garden map");
    Add(startGame, "START_GAME_START", "Start");
    Add(startGame, "START_GAME_CONTINUE", "Continue");

    TextTable& statistics = table("statistics");
    // The HUD adds the colon between a label and its number.
    Add(statistics, "FPS", "FPS");
    Add(statistics, "MODELS_COUNT", "Models");
    Add(statistics, "TRIANGLES_COUNT", "Triangles");

    TextTable& welcome = table("welcome");
    Add(welcome, "WELCOME_TITLE", "Welcome, gardener");
    Add(welcome, "ENTER_YOUR_NAME", "Type your name:");
    return tables;
}

void WriteTexts(GameFolder& folder, std::uint32_t stageCount) {
    for (const TextTable& table : EnglishTexts(stageCount))
        folder.WriteTable("ui\\texts\\en\\" + table.file + ".ini", table.entries);
}

std::u16string TextCharacters(std::uint32_t stageCount) {
    // std::set sorts and drops repeats, so the result holds each char16_t once, in ascending code
    // order.
    std::set<char16_t> characters;
    // The upgrade speeches depend on stageCount, so this must use the same count as WriteTexts or
    // the set can gain or lose characters.
    for (const TextTable& table : EnglishTexts(stageCount))
        for (const TextEntry& entry : table.entries)
            characters.insert(entry.second.begin(), entry.second.end());
    return std::u16string(characters.begin(), characters.end());
}

}  // namespace DataBuild
