#pragma once

// The options screen: video mode, fullscreen and the two volumes. The mode
// list is filled by the game's screen (AddVideoMode) and stays sorted by
// width, then height, each size once. Settings are carried out by the game
// base at the next frame through "g_update_video_mode". Main thread only;
// the services are not owned, the mode list is.

#include "framework/ScreenResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Config;
class Engine;
}

namespace GameFramework {

class GameSoundPlayer;
class ProfileManagerBase;

struct VideoModeEntry {
    std::string text;  // "<width>x<height>"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class GUIOptionsWindowBase {
public:
    GUIOptionsWindowBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer, ProfileManagerBase* profiles);
    // The same over the configuration, the one engine service it uses.
    GUIOptionsWindowBase(Brassmoth::Config* config, GameSoundPlayer* soundPlayer, ProfileManagerBase* profiles);
    virtual ~GUIOptionsWindowBase();
    GUIOptionsWindowBase(const GUIOptionsWindowBase&) = delete;
    GUIOptionsWindowBase& operator=(const GUIOptionsWindowBase&) = delete;

    // No result yet; while "v_window_change_mode" is fired the fullscreen
    // choice follows the configuration.
    virtual void Update();
    // Selects the current "v_mode" (or the default's entry when it is not
    // listed), takes its bits and the fullscreen flag, remembers the volumes.
    virtual void Show();
    virtual void Hide() {}
    // The choices into the configuration ("g_update_video_mode" fired on a
    // change), saved; the sound player's volumes into the current profile.
    virtual void ApplySettings();
    // The defaults chosen (nothing saved): default mode, fullscreen on, the
    // default volumes.
    virtual void SetDefaultSettings();
    // The volumes remembered by Show back to the sound player.
    virtual void RestoreVolumes();

    void AddVideoMode(std::uint32_t width, std::uint32_t height);
    // The index is written only when found and asked for.
    bool FindVideoMode(std::uint32_t width, std::uint32_t height, std::uint32_t* index) const;
    // The entry of the default "v_mode", 0 when it is not listed.
    std::uint32_t FindDefaultVideoMode() const;

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    const std::vector<std::unique_ptr<VideoModeEntry>>& GetModes() const { return modes; }
    std::uint32_t GetSelectedMode() const { return selectedMode; }
    void SetSelectedMode(std::uint32_t index) { selectedMode = index; }
    std::uint32_t GetBitsPerPixel() const { return bitsPerPixel; }
    bool GetFullscreenChoice() const { return fullscreenChoice != 0; }
    void SetFullscreenChoice(bool on) { fullscreenChoice = on ? 1 : 0; }

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::Config* config;
    std::string* configVideoMode;
    std::uint8_t* configFullscreen;
    GameSoundPlayer* soundPlayer;
    ProfileManagerBase* profiles;
    ScreenResult result = ScreenResultNone;
    std::uint32_t selectedMode = 0;
    std::vector<std::unique_ptr<VideoModeEntry>> modes;
    std::uint8_t fullscreenChoice = 0;
    std::uint32_t bitsPerPixel = 0;
    float shownSoundVolume = 0.0f;
    float shownMusicVolume = 0.0f;
};

}  // namespace GameFramework
