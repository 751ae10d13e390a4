/*
 * Builds and runs the profile list screen: a panel, a vertical slider, four buttons and seven name
 * rows, all made on the menu frame in the constructor and registered with AddControl. Show
 * rebuilds the name list with the current profile first and puts the slider at the top of the
 * list. Update maps the slider position to names, hides the slider and any unused rows, makes a
 * clicked row's profile current and turns button clicks into a screen result. The list is read
 * only at Show, so profile changes made elsewhere appear on the next Show.
 */
#include "game/screens/GUIProfilesWindow.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "framework/ProfileBase.h"
#include "game/GameData.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

#include <algorithm>

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

// One button's label key and the screen result that a click on it stores in result.
struct ProfilesButton {
    const char* key;
    GameFramework::ScreenResult answer;
};

// profiles button_<n> in this order.
const ProfilesButton ProfilesButtons[GUIProfilesWindow::ButtonCount] = {
    {"PROFILES_NEW", GameFramework::ScreenResultNewProfile},
    {"PROFILES_RENAME", GameFramework::ScreenResultRenameProfile},
    {"PROFILES_DELETE", GameFramework::ScreenResultDeleteProfile},
    {"PROFILES_DONE", GameFramework::ScreenResultMainMenu},
};

// Centres each name both ways inside its row button.
constexpr std::uint32_t RowAlignment = Brassmoth::GUIAlign::CenterX | Brassmoth::GUIAlign::CenterY;

// The menu window's fade shows its controls every frame; a row without a
// name and an unneeded slider stay hidden all the same.
void KeepHidden(GUIControl* control) {
    if (Brassmoth::GUIWindow* window = control->GetContentWindow())
        window->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
}

}  // namespace

// The panel is built before the rows, because each row takes its layer from the panel's content
// window. The buttons are created in the same order as the ProfilesButtons table.
GUIProfilesWindow::GUIProfilesWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                     GameData* resources, ProfileManager* profileManager,
                                     GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIProfilesWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent) {
    const MenuModels& models = resources->GetMenuModels();
    const ProfilesModels& own = models.profiles;
    // The panel uses the profiles text model both for its look and for its shape.
    panelControl = new GUIControl(engine, resources, GUIControlKind::Window, own.text, own.text, nullptr, nullptr,
                                  frameWindow);
    AddControl(panelControl);
    sliderControl = new GUIControl(engine, resources, GUIControlKind::ScrollVertical, own.scroll,
                                   models.controls.scrollV.track, nullptr, nullptr, frameWindow);
    AddControl(sliderControl);
    for (std::uint32_t i = 0; i < ButtonCount; ++i) {
        buttonControls[i] =
            CreateMenuButton(engine, resources, own.buttons[i], models.controls.buttonBig, frameWindow);
        AddControl(buttonControls[i]);
    }

    // The rows: look-less buttons over the panel.
    const Vector2 panelCorner = GUIControl::GetModelCorner(own.text);
    const Vector2 panelSize = GUIControl::GetModelSize(own.text);
    for (std::uint32_t i = 0; i < RowCount; ++i) {
        GUIControl* row = new GUIControl(engine, resources, GUIControlKind::Button, nullptr, nullptr, nullptr,
                                         nullptr, frameWindow);
        Brassmoth::GUIButton* button = row->GetButton();
        // Rows are centred across the panel and stacked downwards. With RowStep 22 and RowHeight
        // 20, row 0 spans 133 to 153 above the panel's corner and row 6 spans 1 to 21, leaving a
        // 2-unit gap between rows.
        button->position = Vector2(panelCorner.x + (panelSize.x - RowWidth) / 2.0f,
                                   panelCorner.y + FirstRowTop - RowStep * float(i) - RowHeight);
        button->size = Vector2(RowWidth, RowHeight);
        // One layer above the panel, so the rows draw over it and take the clicks.
        button->SetLayer(panelControl->GetContentWindow()->GetLayer() + 1);
        AddControl(row);
        rowControls[i] = row;
        rowFonts[i] = RowFont;
    }
    SetTitleByKey("PROFILES_TITLE");
}

// The window owns every control it made, so it deletes each of them here.
GUIProfilesWindow::~GUIProfilesWindow() {
    for (GUIControl* row : rowControls)
        delete row;
    for (GUIControl* control : buttonControls)
        delete control;
    delete sliderControl;
    delete panelControl;
}

Brassmoth::GUIScroll* GUIProfilesWindow::GetSlider() const { return sliderControl->GetScroll(); }

std::uint32_t GUIProfilesWindow::GetShownRowCount() const {
    // With 3 names this gives 3; with 12 names it is capped at RowCount, 7.
    return static_cast<std::uint32_t>(std::min<std::size_t>(names.size(), RowCount));
}

std::u16string GUIProfilesWindow::GetRowName(std::uint32_t row) const {
    const Brassmoth::GUIScroll* slider = GetSlider();
    // The slider runs inverted, so the first name is stepCount-1-position. With 10 names, Show
    // sets 4 steps at position 3, so the first name is 0. At position 0 the first name is 3, and
    // the rows show names 3 to 9. Without a slider the list always starts at 0.
    const std::size_t first =
        IsSliderNeeded() && slider != nullptr ? slider->GetStepCount() - 1 - slider->GetPosition() : 0;
    const std::size_t index = first + row;
    return row < RowCount && index < names.size() ? names[index] : std::u16string();
}

void GUIProfilesWindow::Show() {
    GUIProfilesWindowBase::Show();
    SetOpen(true);
    // The list is rebuilt on every Show. When there is no current profile, every profile is listed
    // in the manager's order.
    names.clear();
    const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
    if (current != nullptr)
        names.push_back(current->GetDisplayName());
    for (std::uint32_t i = 0; i < profiles->GetProfileCount(); ++i) {
        const GameFramework::ProfileBase* profile = profiles->GetProfile(i);
        if (profile != current)
            names.push_back(profile->GetDisplayName());
    }
    if (Brassmoth::GUIScroll* slider = GetSlider()) {
        // One step for each possible first row: 10 names give 10-7+1 = 4 steps. The unused slider
        // still gets 2 steps; whatever its position, GetRowName ignores it.
        slider->SetStepCount(IsSliderNeeded() ? static_cast<std::uint32_t>(names.size()) - RowCount + 1 : 2);
        slider->SetPosition(slider->GetStepCount() - 1);
    }
}

void GUIProfilesWindow::Hide() {
    GUIProfilesWindowBase::Hide();
    SetOpen(false);
}

void GUIProfilesWindow::Update() {
    GUIProfilesWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;

    // The hiding runs every frame after GUIMenuWindow::Update, which would show these controls
    // again.
    if (!IsSliderNeeded())
        KeepHidden(sliderControl);
    const std::uint32_t shownRows = GetShownRowCount();
    for (std::uint32_t i = 0; i < RowCount; ++i) {
        if (i >= shownRows) {
            KeepHidden(rowControls[i]);
            continue;
        }
        Brassmoth::GUIButton* row = rowControls[i]->GetButton();
        const std::u16string name = GetRowName(i);
        // The row's profile is looked up by display name, so a null profile means the row neither
        // switches profiles nor counts as current.
        GameFramework::ProfileBase* profile = profiles->FindProfile(name);
        if (row->clicked && profile != nullptr)
            profiles->SetCurrentProfile(profile, true);
        const bool current = profile != nullptr && profile == profiles->GetCurrentProfile();
        // Disabling the current profile's row keeps a click on it from reselecting the profile it
        // already holds.
        row->SetEnabled(!current);
        rowFonts[i] = current ? CurrentRowFont : row->IsHovered() ? HoveredRowFont : RowFont;
        row->PrintText(RowAlignment, rowFonts[i], Vector2(0, 0), color, name);
    }

    for (std::uint32_t i = 0; i < ButtonCount; ++i) {
        if (IsClicked(buttonControls[i])) {
            result = ProfilesButtons[i].answer;
            // Rename and Delete work on the current profile's name, which is empty when no profile
            // is current. If two buttons are clicked in one frame, the later button in the loop
            // sets result.
            if (i == Rename || i == Delete) {
                const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
                selectedName = current != nullptr ? current->GetDisplayName() : std::u16string();
            }
        }
        PrintButtonLabel(buttonControls[i], color, ProfilesButtons[i].key);
    }
}

}  // namespace Quillmoor
