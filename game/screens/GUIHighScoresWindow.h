#pragma once

// The high-score table of the game's one table key (0): a row per entry
// with its place, the player's name and the score in three columns, the
// new entry (the one AddScore returned) in the highlight font, a note when
// the table is empty, and one button: "BACK" when opened from the main menu,
// else "OK". The button answers 3 (main menu), except the first time after
// a game over for a profile that has not yet been offered the relax mode
// (offer pending, relax mode off): the offer is cleared, the profile saved
// and the answer is 26 (the relax screen).
//
// The button control and the column windows are owned. Main thread only.

#include "framework/screens/GUIHighScoresWindowBase.h"
#include "game/screens/GUIMenuWindow.h"

#include <array>
#include <cstdint>

namespace Quillmoor {

class ProfileManager;

class GUIHighScoresWindow : public GameFramework::GUIHighScoresWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;
    static constexpr std::uint32_t TableKey = 0;
    // The columns: where they stand and how their texts align to it.
    enum Column : std::uint32_t { Place, Name, Score, ColumnCount };
    static constexpr std::array<float, ColumnCount> ColumnX = {296.0f, 301.0f, 525.0f};
    static constexpr std::array<std::uint32_t, ColumnCount> ColumnAlignment = {8, 4, 8};
    static constexpr float FirstRowHeight = 358.0f;
    static constexpr float RowStep = 21.0f;
    static constexpr float NoRecordsHeight = 233.0f;
    static constexpr std::uint32_t RowFont = 3;
    static constexpr std::uint32_t HighlightFont = 4;

    GUIHighScoresWindow(Brassmoth::Engine* engine, ProfileManager* profileManager,
                        GameFramework::GameSoundPlayer* soundPlayer, GameFramework::HighScoresTable* table,
                        GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIHighScoresWindow() override;

    void Show(std::uint32_t from, const GameFramework::HighScoreEntry* entry) override;
    void Hide() override;
    void Update() override;

    GUIControl* GetButtonControl() const { return buttonControl; }
    Brassmoth::GUIWindow* GetColumnWindow(Column column) const { return columns[column]; }

private:
    ProfileManager* profileManager;
    GUIControl* buttonControl;
    std::array<Brassmoth::GUIWindow*, ColumnCount> columns{};
};

}  // namespace Quillmoor
