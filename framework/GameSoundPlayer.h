#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Brassmoth {
class Config;
class Engine;
class MessageManager;
class Sound;
class SoundManager;
class Timer;
class TimerManager;
}

// The game's face of the engine's sound manager: effects under small integer
// ids, each with several copies so that it can overlap itself, and music
// tracks played on numbered channels with fades. It owns the game's two
// volumes, which are the console variables "g_music_volume" and
// "g_sound_volume" as well as profile settings.
//
// Volumes are clamped to 0..1 wherever they come from (NaN counts as 0). Fade
// speeds are level units per second of the timer manager's frame step. With
// no sound manager (no sound device) the volumes and console variables still
// work, nothing is held or played, and every state query answers stopped.
//
// Main thread only.
namespace GameFramework {

enum MusicFade : std::uint32_t {
    MusicFadeNone = 0,
    MusicFadeIn = 1,
    MusicFadeOutSilent = 2,  // fade out and stay silent, still playing
    MusicFadeOutPause = 3,
    MusicFadeOutStop = 4,
};

// One playable copy of an effect.
struct SoundEntry {
    std::uint32_t id = 0;
    std::string fileName;
    Brassmoth::Sound* sound = nullptr;  // null when the file could not be read
    std::uint8_t loop = 0;
    float lastStart = 0.0f;  // seconds of the player's clock
};

class MusicTrack {
public:
    // Takes the sound (owned through the sound manager; may be null).
    MusicTrack(Brassmoth::SoundManager* soundManager, Brassmoth::TimerManager* timers, Brassmoth::Sound* sound,
               std::uint32_t id);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Play, stop and pause act at once; each ends any fade.
    void Play();
    void Stop();
    void Pause();
    void SetLevel(float level);
    void SetVolume(float volume);
    void StartFade(std::uint32_t fade, float speed);
    // SoundState; stopped without a sound.
    std::uint32_t GetStatus() const;
    // One frame of the fade; the sound's volume is then level x volume.
    void Update();

    std::uint32_t GetId() const { return id; }
    Brassmoth::Sound* GetSound() const { return sound; }
    float GetLevel() const { return level; }
    float GetVolume() const { return volume; }
    std::uint32_t GetFade() const { return fade; }

private:
    void ApplyVolume();

    Brassmoth::SoundManager* soundManager;
    Brassmoth::TimerManager* timers;
    Brassmoth::Sound* sound;
    std::uint32_t id;
    float level;
    float volume = 1.0f;
    std::uint32_t fade = MusicFadeNone;
    float fadeSpeed = 0.0f;
};

class GameSoundPlayer {
public:
    // Copies of one effect never start within this many seconds of each other.
    static constexpr float RestartGuard = 0.02f;
    // A track replaced on its channel fades out at this speed (one second).
    static constexpr float ReplacedTrackFadeSpeed = 1.0f;

    // Registers the two console variables (saved floats, defaults written
    // with six decimals; a saved value replaces the default) and applies both
    // volumes. Effect starts are timed by the timer manager's main timer.
    GameSoundPlayer(Brassmoth::Engine* engine, float defaultMusicVolume, float defaultSoundVolume);
    // The same over the engine services the player uses; soundManager may be null.
    GameSoundPlayer(Brassmoth::MessageManager* log, Brassmoth::Config* config, Brassmoth::SoundManager* soundManager,
                    Brassmoth::TimerManager* timers, float defaultMusicVolume, float defaultSoundVolume);
    // Deletes the entries and tracks (the tracks' sounds through the sound
    // manager) and detaches the console variables.
    virtual ~GameSoundPlayer();
    GameSoundPlayer(const GameSoundPlayer&) = delete;
    GameSoundPlayer& operator=(const GameSoundPlayer&) = delete;

    // Fades, then both volumes applied again (values typed at the console
    // are clamped and take effect within a frame).
    void Update();

    // A file that cannot be read is logged; its id stays registered and plays nothing.
    void AddSound(std::uint32_t id, const std::string& fileName, bool loop, std::uint32_t copies);
    void AddMusic(std::uint32_t id, const std::string& fileName, bool loop);

    // Also reaches every other sound of the sound manager that is not a music
    // track (the GUI's sounds among them).
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void ApplySoundVolume();
    float GetSoundVolume() const { return soundVolume; }
    float GetMusicVolume() const { return musicVolume; }
    // The console variables' default values.
    float ReadSoundVolumeVariable() const;
    float ReadMusicVolumeVariable() const;

    // Starts the copy started longest ago, unless some copy of the id started
    // within the guard time; a looping copy that plays is left playing.
    void PlaySound(std::uint32_t id);
    // Told every PlaySound id first, before the guard time and also without a
    // sound device; lets tests observe what was asked. None by default.
    void SetPlayListener(std::function<void(std::uint32_t)> listener) { playListener = std::move(listener); }
    void StopSound(std::uint32_t id);
    // The first copy's state; stopped for an unknown id.
    std::uint32_t GetSoundState(std::uint32_t id) const;

    // A track id never added changes nothing and is logged as a warning.
    void PlayMusic(std::uint32_t channel, std::uint32_t trackId, bool fade, float fadeSpeed);
    void StopMusic(std::uint32_t channel, bool fade, float fadeSpeed);
    // pause true pauses, false resumes a paused track.
    void PauseMusic(std::uint32_t channel, bool pause, bool fade, float fadeSpeed);
    void StopAllMusic(bool fade, float fadeSpeed);
    void PauseAllMusic(bool pause, bool fade, float fadeSpeed);
    // The state of the channel's track; stopped when it has none.
    std::uint32_t GetMusicState(std::uint32_t channel) const;
    MusicTrack* FindChannelTrack(std::uint32_t channel) const;
    MusicTrack* FindTrack(std::uint32_t trackId) const;

    const std::vector<std::unique_ptr<SoundEntry>>& GetSoundEntries() const { return entries; }

    // 0..1; NaN and -infinity give 0, +infinity 1.
    static float ClampVolume(float volume);

private:
    bool IsTrackSound(const Brassmoth::Sound* sound) const;
    // Level 0 and a fade in, or full level at once; then play.
    static void StartTrack(MusicTrack& track, bool fade, float fadeSpeed);
    Brassmoth::Sound* AddEngineSound(const std::string& fileName);

    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::Config* config;
    Brassmoth::SoundManager* soundManager;
    Brassmoth::TimerManager* timers;
    const Brassmoth::Timer* clock;
    std::vector<std::unique_ptr<SoundEntry>> entries;
    std::vector<std::unique_ptr<MusicTrack>> tracks;
    float musicVolume = 0.0f;
    float soundVolume = 0.0f;
    std::map<std::uint32_t, MusicTrack*> channels;
    std::function<void(std::uint32_t)> playListener;
};

}  // namespace GameFramework
