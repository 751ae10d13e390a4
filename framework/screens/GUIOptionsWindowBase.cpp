/*
 * Keeps the options screen's pending choices apart from the live configuration. Show copies the
 * configured size, bits and fullscreen flag into the selection and remembers the sound player's
 * volumes. The game's screen then edits the selection and the volumes. ApplySettings writes the
 * choices back and saves them, while RestoreVolumes puts the remembered volumes back. Show looks
 * the configured size up in the mode list, so the list is filled through AddVideoMode before Show.
 */
#include "framework/screens/GUIOptionsWindowBase.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

#include <algorithm>

namespace GameFramework {

GUIOptionsWindowBase::GUIOptionsWindowBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer,
                                           ProfileManagerBase* profiles)
    : GUIOptionsWindowBase(engine->GetConfig(), soundPlayer, profiles) {
    // The delegated constructor leaves engine null, so only this constructor records it. It needs
    // a non-null engine to reach the configuration.
    this->engine = engine;
}

// configVideoMode and configFullscreen point into the configuration object itself. Writes through
// them change the live values that config->Save writes out.
GUIOptionsWindowBase::GUIOptionsWindowBase(Brassmoth::Config* config, GameSoundPlayer* soundPlayer,
                                           ProfileManagerBase* profiles)
    : config(config),
      configVideoMode(&config->videoMode),
      configFullscreen(&config->fullscreen),
      soundPlayer(soundPlayer),
      profiles(profiles) {}

GUIOptionsWindowBase::~GUIOptionsWindowBase() = default;

void GUIOptionsWindowBase::Update() {
    result = ScreenResultNone;
    // The fullscreen choice is reset to the configured flag whenever this command state reads 0.
    // Otherwise the player's pending choice is kept.
    if (config->GetCommandState("v_window_change_mode") == 0)
        fullscreenChoice = *configFullscreen;
}

void GUIOptionsWindowBase::Show() {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // bitsPerPixel comes only from the configured mode text and is not edited by the screen.
    // ApplySettings appends it again when it writes the mode.
    Brassmoth::ParseVideoMode(*configVideoMode, &width, &height, &bitsPerPixel);
    // A configured size missing from the list selects the default mode's entry, which itself falls
    // back to entry 0.
    if (!FindVideoMode(width, height, &selectedMode))
        selectedMode = FindDefaultVideoMode();
    fullscreenChoice = *configFullscreen;
    // These values let RestoreVolumes undo volume changes the screen made live on the sound
    // player.
    shownSoundVolume = soundPlayer->GetSoundVolume();
    shownMusicVolume = soundPlayer->GetMusicVolume();
}

void GUIOptionsWindowBase::ApplySettings() {
    bool changed = false;
    // Covers an empty list or an index set out of range through SetSelectedMode; in either case
    // the mode text is left as it is.
    if (!modes.empty() && selectedMode < modes.size()) {
        // For the entry "1024x768" and 32 bits the text is "1024x768x32".
        const std::string text = modes[selectedMode]->text + "x" + Brassmoth::UnsignedToText(bitsPerPixel);
        // The configured text is lowercased before comparing, so "1024X768x32" counts as
        // unchanged.
        if (Brassmoth::ToLowerCopy(*configVideoMode) != text) {
            *configVideoMode = text;
            changed = true;
        }
    }
    if (*configFullscreen != fullscreenChoice) {
        *configFullscreen = fullscreenChoice;
        changed = true;
    }
    // The command state is touched only when the mode or the fullscreen flag changed.
    if (changed)
        config->SetCommandState("g_update_video_mode", 0);
    // The configuration is saved even when nothing changed.
    config->Save();
    // The profile gets the sound player's live volumes, not the remembered ones. Without a current
    // profile the volumes are not stored.
    if (ProfileBase* profile = profiles->GetCurrentProfile()) {
        profile->GetVolumes().musicVolume = soundPlayer->GetMusicVolume();
        profile->GetVolumes().soundVolume = soundPlayer->GetSoundVolume();
        profile->Save();
    }
}

void GUIOptionsWindowBase::SetDefaultSettings() {
    selectedMode = FindDefaultVideoMode();
    // Only the bits are taken from the default mode text here; the size comes through the entry
    // found above.
    Brassmoth::ParseVideoMode(config->GetDefaultValue("v_mode"), nullptr, nullptr, &bitsPerPixel);
    fullscreenChoice = 1;
    // The volumes change live on the sound player and nothing is saved.
    soundPlayer->SetSoundVolume(Brassmoth::TextToFloat(config->GetDefaultValue("g_sound_volume")));
    soundPlayer->SetMusicVolume(Brassmoth::TextToFloat(config->GetDefaultValue("g_music_volume")));
}

void GUIOptionsWindowBase::RestoreVolumes() {
    soundPlayer->SetSoundVolume(shownSoundVolume);
    soundPlayer->SetMusicVolume(shownMusicVolume);
}

// A duplicate size is ignored. A new entry is sorted in, so later indexes shift: adding 1024x768
// to 800x600 and 1280x720 puts it at 1, and a selectedMode held across the call may then name
// another entry.
void GUIOptionsWindowBase::AddVideoMode(std::uint32_t width, std::uint32_t height) {
    if (FindVideoMode(width, height, nullptr))
        return;
    auto entry = std::make_unique<VideoModeEntry>();
    entry->text = Brassmoth::UnsignedToText(width) + "x" + Brassmoth::UnsignedToText(height);
    entry->width = width;
    entry->height = height;
    modes.push_back(std::move(entry));
    std::stable_sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        return a->width != b->width ? a->width < b->width : a->height < b->height;
    });
}

// This is a linear search. AddVideoMode keeps sizes unique, so at most one entry matches.
bool GUIOptionsWindowBase::FindVideoMode(std::uint32_t width, std::uint32_t height, std::uint32_t* index) const {
    for (std::uint32_t i = 0; i < modes.size(); ++i) {
        if (modes[i]->width == width && modes[i]->height == height) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

std::uint32_t GUIOptionsWindowBase::FindDefaultVideoMode() const {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Brassmoth::ParseVideoMode(config->GetDefaultValue("v_mode"), &width, &height, nullptr);
    std::uint32_t index = 0;
    // Returns 0 for the first entry, for an unlisted default and for an empty list alike.
    return FindVideoMode(width, height, &index) ? index : 0;
}

}  // namespace GameFramework
