#pragma once

// The profile list: seven rows of names on the list panel, the current
// profile first and then the others in the list's order, a vertical slider
// of (profiles - 6) positions when there are more than seven (hidden
// otherwise), and four buttons: new (6), rename (7), delete (8) and done
// (3); rename and delete first take the current profile's name as the
// selected one. A click on a row makes its profile current (saved at once).
// The current profile's row is disabled and printed in font 4, the row
// under the pointer in font 5, the others in font 3. A big menu window.
//
// The names are read at Show. The controls are owned. Main thread only.

#include "framework/screens/GUIProfileWindowBases.h"
#include "game/screens/GUIMenuWindow.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class GUIButton;
class GUIScroll;
}  // namespace Brassmoth

namespace Quillmoor {

class ProfileManager;

class GUIProfilesWindow : public GameFramework::GUIProfilesWindowBase, public GUIMenuWindow {
public:
    enum Button : std::uint32_t { New, Rename, Delete, Done, ButtonCount };
    static constexpr std::uint32_t FrameStyle = 1;
    static constexpr std::uint32_t RowCount = 7;
    // Rows on the list panel, centred across it: the first row's top edge
    // at this height above the panel's lower edge, each next one lower.
    static constexpr float RowWidth = 190.0f;
    static constexpr float RowHeight = 20.0f;
    static constexpr float FirstRowTop = 153.0f;
    static constexpr float RowStep = 22.0f;
    static constexpr std::uint32_t CurrentRowFont = 4;
    static constexpr std::uint32_t HoveredRowFont = 5;
    static constexpr std::uint32_t RowFont = 3;

    GUIProfilesWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                      ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                      Brassmoth::GUIWindow* parent);
    ~GUIProfilesWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetControl(Button button) const { return buttonControls[button]; }
    GUIControl* GetRowControl(std::uint32_t row) const { return rowControls[row]; }
    GUIControl* GetSliderControl() const { return sliderControl; }
    GUIControl* GetPanelControl() const { return panelControl; }
    Brassmoth::GUIScroll* GetSlider() const;
    // The names read at Show, the current profile's first.
    const std::vector<std::u16string>& GetNames() const { return names; }
    // The name the row shows at the slider's position; empty past the names.
    // The slider's top is the list's top: its last position (thumb at the
    // top of the track, where Show puts it) shows the first names, and the
    // up arrow, which steps the position up, scrolls towards them.
    std::u16string GetRowName(std::uint32_t row) const;
    // The font the row was last printed in.
    std::uint32_t GetRowFont(std::uint32_t row) const { return rowFonts[row]; }

private:
    // Rows shown: one per name, at most RowCount.
    std::uint32_t GetShownRowCount() const;
    bool IsSliderNeeded() const { return names.size() > RowCount; }

    std::array<GUIControl*, ButtonCount> buttonControls{};
    std::array<GUIControl*, RowCount> rowControls{};
    std::array<std::uint32_t, RowCount> rowFonts{};
    GUIControl* panelControl = nullptr;
    GUIControl* sliderControl = nullptr;
    std::vector<std::u16string> names;
};

}  // namespace Quillmoor
