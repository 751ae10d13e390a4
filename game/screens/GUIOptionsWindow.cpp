/*
 * Builds the options screen on the style-1 frame. VolumeControls holds the two sliders and the
 * fullscreen box; the resolution text, the arrow buttons and the three big buttons are owned here
 * and added to the menu window after its frame. Show and Hide pair the framework base's state with
 * SetOpen. Update runs the base, then the menu window's animation, and only while the frame window
 * is visible does it read clicks, set result and print labels. selectedMode indexes the mode list
 * and is kept inside its bounds by the arrow handling.
 */
#include "game/screens/GUIOptionsWindow.h"

#include "engine/Config.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;

// Bases are constructed before members, so the GUIMenuWindow base exists when volumes receives
// *this, along with the option models for the sound and music sliders and the fullscreen checkbox.
GUIOptionsWindow::GUIOptionsWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                   ProfileManager* profileManager, GameData* resources,
                                   GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIOptionsWindowBase(engine, soundPlayer, profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      volumes(engine, resources, *this, resources->GetMenuModels().options.sliderSound,
              resources->GetMenuModels().options.sliderMusic,
              resources->GetMenuModels().options.fullscreenCheckBox) {
    const MenuModels& models = resources->GetMenuModels();
    const OptionsModels& own = models.options;
    const ControlsModels& parts = models.controls;
    // Uses the resolution-text model as both animated and content model, with its own text area,
    // parented to the frame window.
    resolutionTextControl = new GUIControl(engine, resources, GUIControlKind::Window, own.resolutionText,
                                           own.resolutionText, nullptr, own.resolutionTextArea, frameWindow);
    // The arrow buttons use one model for all three entries of their model set.
    previousControl = CreateMenuButton(engine, resources, own.resolutionButtonLeft,
                                       {parts.buttonArrowLeft, parts.buttonArrowLeft, parts.buttonArrowLeft},
                                       frameWindow);
    nextControl = CreateMenuButton(engine, resources, own.resolutionButtonRight,
                                   {parts.buttonArrowRight, parts.buttonArrowRight, parts.buttonArrowRight},
                                   frameWindow);
    // Big-window button slots: 1 is Apply, 0 is Cancel, 2 is Defaults.
    applyControl = CreateMenuButton(engine, resources, models.bigWindow.buttons[1], parts.buttonBig, frameWindow);
    cancelControl = CreateMenuButton(engine, resources, models.bigWindow.buttons[0], parts.buttonBig, frameWindow);
    defaultsControl = CreateMenuButton(engine, resources, models.bigWindow.buttons[2], parts.buttonBig, frameWindow);
    // Added after the frame so the menu window's fades and AnyControlBusy cover them. AddControl
    // does not take ownership, so the destructor deletes each one.
    for (GUIControl* control :
         {resolutionTextControl, previousControl, nextControl, applyControl, defaultsControl, cancelControl})
        AddControl(control);
    volumes.SetArrowStep(ArrowStep);
    SetTitleByKey("OPTIONS_TITLE");
    AddVideoMode(640, 480);
    AddVideoMode(800, 600);
    AddVideoMode(1024, 768);
}

GUIOptionsWindow::~GUIOptionsWindow() {
    delete resolutionTextControl;
    delete previousControl;
    delete nextControl;
    delete applyControl;
    delete defaultsControl;
    delete cancelControl;
}

void GUIOptionsWindow::Show() {
    GUIOptionsWindowBase::Show();
    SetOpen(true);
    volumes.SetVolumes(shownSoundVolume, shownMusicVolume);
    volumes.SetFullscreen(fullscreenChoice != 0);
}

void GUIOptionsWindow::Hide() {
    GUIOptionsWindowBase::Hide();
    SetOpen(false);
}

void GUIOptionsWindow::Update() {
    GUIOptionsWindowBase::Update();
    GUIMenuWindow::Update();
    // While the command state of v_window_change_mode reads 0, the box is reset to
    // fullscreenChoice every frame, overriding the player's tick. Otherwise the box keeps its own
    // state.
    if (GUIOptionsWindowBase::config->GetCommandState("v_window_change_mode") == 0)
        volumes.SetFullscreen(fullscreenChoice != 0);
    // Nothing below runs while the frame window is hidden, so clicks and labels are ignored until
    // it shows.
    if (!frameWindow->IsVisible())
        return;

    GameFramework::GameSoundPlayer* player = GUIOptionsWindowBase::soundPlayer;
    // Runs on every visible frame, including while the window closes.
    volumes.ApplyVolumes(player);
    // The arrows clamp rather than wrap. At index 0 a previous click is ignored, and with 3 modes
    // index 2 ignores next. With an empty list, 0 + 1 < 0 fails, so the index never moves.
    // Previous is checked before next.
    if (IsClicked(previousControl) && selectedMode > 0)
        --selectedMode;
    if (IsClicked(nextControl) && selectedMode + 1 < modes.size())
        ++selectedMode;
    // The box's tick goes into fullscreenChoice before ApplySettings runs, so the applied settings
    // include it.
    if (IsClicked(applyControl)) {
        SetFullscreenChoice(volumes.IsFullscreenChecked());
        ApplySettings();
        result = GameFramework::ScreenResultMainMenu;
    }
    // Defaults leaves result alone, so the screen stays open. The sliders then take the player's
    // current volumes and the box takes fullscreenChoice, showing whatever SetDefaultSettings
    // left.
    if (IsClicked(defaultsControl)) {
        SetDefaultSettings();
        volumes.SetVolumes(player->GetSoundVolume(), player->GetMusicVolume());
        volumes.SetFullscreen(fullscreenChoice != 0);
    }
    if (IsClicked(cancelControl)) {
        RestoreVolumes();
        // The sliders go back with the volumes: while the window closes they
        // are still read, and would set the dropped volumes again.
        volumes.SetVolumes(shownSoundVolume, shownMusicVolume);
        result = GameFramework::ScreenResultMainMenu;
    }

    // Labels sit at fixed heights in the frame's content window, drawn in color so they fade with
    // the controls. The fullscreen label uses alignment 0 at x 89.
    Brassmoth::GUIWindow* content = frame->GetContentWindow();
    content->PrintTextByKey(1, 2, Vector2(0, 243), color, "OPTIONS_MUSIC_VOLUME");
    content->PrintTextByKey(1, 2, Vector2(0, 192), color, "OPTIONS_SOUND_VOLUME");
    content->PrintTextByKey(1, 2, Vector2(0, 142), color, "OPTIONS_RESOLUTION");
    content->PrintTextByKey(0, 2, Vector2(89, 86), color, "OPTIONS_FULLSCREEN");
    // Guarded so an empty list or an out-of-range index prints nothing instead of reading past
    // modes.
    if (selectedMode < modes.size())
        resolutionTextControl->GetContentWindow()->PrintText(3, 6, Vector2(0, 0), color,
                                                             Brassmoth::ToWide(modes[selectedMode]->text));
    PrintButtonLabel(applyControl, color, "OPTIONS_APPLY");
    PrintButtonLabel(defaultsControl, color, "OPTIONS_DEFAULTS");
    PrintButtonLabel(cancelControl, color, "CANCEL");
}

}  // namespace Quillmoor
