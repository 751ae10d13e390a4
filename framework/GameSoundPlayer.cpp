/*
 * Wraps the engine's sound manager for the game. Effects are kept as SoundEntry copies per id,
 * music as MusicTrack objects, and a channel map points each channel at the track last started on
 * it. A track's heard volume is its fade level times the music volume; MusicTrack::Update moves
 * the level by fade speed times the timer manager's frame delta and acts when the fade ends.
 * GameSoundPlayer::Update runs each track's fade and then reapplies both volumes from the fields
 * the console variables were registered with by address. Effect starts are timed on the frame
 * timer, which picks the least recently started copy and skips restarts within the guard time.
 */
#include "framework/GameSoundPlayer.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Timer.h"
#include "engine/TimerManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace GameFramework {

using namespace Brassmoth;

namespace {

// The names under which the constructor registers the volumes and the destructor unregisters them.
const char* const MusicVolumeVariable = "g_music_volume";
const char* const SoundVolumeVariable = "g_sound_volume";

}  // namespace

// The level starts at the sound's own volume, or at 1 with no sound; volume stays at 1 until the
// player sets the music volume.
MusicTrack::MusicTrack(SoundManager* soundManager, TimerManager* timers, Sound* sound, std::uint32_t id)
    : soundManager(soundManager), timers(timers), sound(sound), id(id), level(sound ? sound->GetVolume() : 1.0f) {}

MusicTrack::~MusicTrack() {
    // Deleted through the sound manager, which created the sound in AddMusic.
    if (soundManager && sound)
        soundManager->DeleteSound(sound);
}

void MusicTrack::Play() {
    // The fade is cleared so that a fade out in progress cannot stop or pause the track on a later
    // Update.
    fade = MusicFadeNone;
    if (sound)
        soundManager->Play(sound, true);
}

void MusicTrack::Stop() {
    fade = MusicFadeNone;
    if (sound)
        soundManager->Stop(sound, true);
}

void MusicTrack::Pause() {
    fade = MusicFadeNone;
    if (sound)
        soundManager->Pause(sound, true);
}

void MusicTrack::SetLevel(float newLevel) {
    level = newLevel;
    ApplyVolume();
}

void MusicTrack::SetVolume(float newVolume) {
    volume = newVolume;
    ApplyVolume();
}

// Only stores the fade; Update moves the level one frame at a time.
void MusicTrack::StartFade(std::uint32_t newFade, float speed) {
    fade = newFade;
    fadeSpeed = speed;
}

std::uint32_t MusicTrack::GetStatus() const {
    return sound ? sound->GetState() : SoundStopped;
}

void MusicTrack::ApplyVolume() {
    if (sound)
        sound->SetVolume(level * volume);
}

void MusicTrack::Update() {
    // With speed 0.5 and a 0.1 s frame, the step is 0.05, so a fade in from 0 reaches 1 in 20
    // frames; with no timer manager, the step is 0 and the fade never ends.
    float step = fadeSpeed * (timers ? timers->GetDelta() : 0.0f);
    if (fade == MusicFadeIn) {
        level += step;
        if (level >= 1.0f) {
            level = 1.0f;
            fade = MusicFadeNone;
        }
    } else if (fade == MusicFadeOutSilent || fade == MusicFadeOutPause || fade == MusicFadeOutStop) {
        level -= step;
        // The test is strictly below 0, so a level landing exactly on 0 ends its fade one frame
        // later.
        if (level < 0.0f) {
            // The fade is copied because Stop and Pause reset it to none.
            std::uint32_t ending = fade;
            if (ending == MusicFadeOutStop)
                Stop();
            else if (ending == MusicFadeOutPause)
                Pause();
            // A silent fade out ends here with the sound still playing at level 0.
            level = 0.0f;
            fade = MusicFadeNone;
        }
    }
    ApplyVolume();
}

GameSoundPlayer::GameSoundPlayer(Engine* engine, float defaultMusicVolume, float defaultSoundVolume)
    : GameSoundPlayer(engine->GetMessageManager(), engine->GetConfig(), engine->GetSoundManager(),
                      engine->GetTimerManager(), defaultMusicVolume, defaultSoundVolume) {
    // Set after delegation, because the service constructor leaves engine null.
    this->engine = engine;
}

GameSoundPlayer::GameSoundPlayer(MessageManager* log, Config* config, SoundManager* soundManager,
                                 TimerManager* timers, float defaultMusicVolume, float defaultSoundVolume)
    : log(log), config(config), soundManager(soundManager), timers(timers), clock(timers->GetFrameTimer()) {
    config->RegisterVariable(MusicVolumeVariable, ConfigVariableType::Float, false, true, &musicVolume,
                             FloatToText(defaultMusicVolume, 6), false);
    config->RegisterVariable(SoundVolumeVariable, ConfigVariableType::Float, false, true, &soundVolume,
                             FloatToText(defaultSoundVolume, 6), false);
    // Reapplies the fields passed by address to the registrations, clamping whatever value they
    // now hold.
    SetMusicVolume(musicVolume);
    SetSoundVolume(soundVolume);
}

GameSoundPlayer::~GameSoundPlayer() {
    // Channels are cleared first because they hold raw pointers into tracks; each track's
    // destructor then deletes its sound.
    channels.clear();
    tracks.clear();
    entries.clear();
    config->UnregisterVariable(MusicVolumeVariable);
    config->UnregisterVariable(SoundVolumeVariable);
}

float GameSoundPlayer::ClampVolume(float volume) {
    // Checked first because max and min pass NaN through: max(NaN, 0) returns its first argument,
    // and so does min.
    if (std::isnan(volume))
        return 0.0f;
    return std::min(std::max(volume, 0.0f), 1.0f);
}

void GameSoundPlayer::Update() {
    for (const std::unique_ptr<MusicTrack>& track : tracks)
        track->Update();
    // Reapplying every frame also reaches sounds added since the last call, and clamps values
    // typed at the console.
    SetSoundVolume(soundVolume);
    SetMusicVolume(musicVolume);
}

Sound* GameSoundPlayer::AddEngineSound(const std::string& fileName) {
    try {
        // A FileError becomes a null sound after it is logged; other exceptions propagate.
        return soundManager->AddSound(fileName);
    } catch (const FileError& error) {
        if (log)
            log->Error(error.GetMessage());
        return nullptr;
    }
}

void GameSoundPlayer::AddSound(std::uint32_t id, const std::string& fileName, bool loop, std::uint32_t copies) {
    if (!soundManager)
        return;
    // Each copy loads the file on its own so copies can play at once; a copy count of 0 adds
    // nothing, and a failed load still adds an entry with a null sound.
    for (std::uint32_t i = 0; i < copies; ++i) {
        auto entry = std::make_unique<SoundEntry>();
        entry->id = id;
        entry->fileName = fileName;
        entry->loop = loop ? 1 : 0;
        entry->sound = AddEngineSound(fileName);
        if (entry->sound) {
            entry->sound->SetLoop(loop);
            entry->sound->SetVolume(soundVolume);
        }
        entries.push_back(std::move(entry));
    }
}

void GameSoundPlayer::AddMusic(std::uint32_t id, const std::string& fileName, bool loop) {
    if (!soundManager)
        return;
    Sound* sound = AddEngineSound(fileName);
    if (sound)
        sound->SetLoop(loop);
    // The track is kept even when loading failed, so PlayMusic finds its id and plays nothing.
    auto track = std::make_unique<MusicTrack>(soundManager, timers, sound, id);
    track->SetVolume(musicVolume);
    tracks.push_back(std::move(track));
}

bool GameSoundPlayer::IsTrackSound(const Sound* sound) const {
    for (const std::unique_ptr<MusicTrack>& track : tracks)
        if (track->GetSound() == sound)
            return true;
    return false;
}

void GameSoundPlayer::SetSoundVolume(float volume) {
    soundVolume = ClampVolume(volume);
    if (!soundManager)
        return;
    // Walks every sound of the manager, not only the entries, and skips track sounds so the music
    // volume on them is not overwritten.
    for (std::uint32_t i = 0; i < soundManager->GetSoundCount(); ++i) {
        Sound* sound = soundManager->GetSound(i);
        if (sound && !IsTrackSound(sound))
            sound->SetVolume(soundVolume);
    }
}

void GameSoundPlayer::SetMusicVolume(float volume) {
    musicVolume = ClampVolume(volume);
    for (const std::unique_ptr<MusicTrack>& track : tracks)
        track->SetVolume(musicVolume);
}

void GameSoundPlayer::ApplySoundVolume() {
    SetSoundVolume(soundVolume);
}

float GameSoundPlayer::ReadSoundVolumeVariable() const {
    return TextToFloat(config->GetDefaultValue(SoundVolumeVariable));
}

float GameSoundPlayer::ReadMusicVolumeVariable() const {
    return TextToFloat(config->GetDefaultValue(MusicVolumeVariable));
}

void GameSoundPlayer::PlaySound(std::uint32_t id) {
    // The listener is told before the device check and before the guard, so it sees every request.
    if (playListener)
        playListener(id);
    if (!soundManager)
        return;
    float now = clock ? clock->GetTime() : 0.0f;
    SoundEntry* chosen = nullptr;
    for (const std::unique_ptr<SoundEntry>& entry : entries) {
        if (entry->id != id)
            continue;
        // Any copy of the id started within the guard drops the whole request. With copies started
        // at 1.00 s and 2.00 s, a request at 2.01 s plays nothing, while one at 2.05 s picks the
        // 1.00 s copy.
        if (std::fabs(now - entry->lastStart) < RestartGuard)
            return;
        if (!chosen || entry->lastStart < chosen->lastStart)
            chosen = entry.get();
    }
    if (!chosen)
        return;
    // A looping copy already playing is not restarted, yet its start time still moves to now.
    if (chosen->sound && (!chosen->loop || chosen->sound->GetState() != SoundPlaying))
        soundManager->Play(chosen->sound, false);
    chosen->lastStart = now;
}

void GameSoundPlayer::StopSound(std::uint32_t id) {
    if (!soundManager)
        return;
    for (const std::unique_ptr<SoundEntry>& entry : entries)
        if (entry->id == id && entry->sound)
            soundManager->Stop(entry->sound, false);
}

std::uint32_t GameSoundPlayer::GetSoundState(std::uint32_t id) const {
    for (const std::unique_ptr<SoundEntry>& entry : entries)
        if (entry->id == id)
            return entry->sound ? entry->sound->GetState() : SoundStopped;
    return SoundStopped;
}

MusicTrack* GameSoundPlayer::FindTrack(std::uint32_t trackId) const {
    for (const std::unique_ptr<MusicTrack>& track : tracks)
        if (track->GetId() == trackId)
            return track.get();
    return nullptr;
}

MusicTrack* GameSoundPlayer::FindChannelTrack(std::uint32_t channel) const {
    auto found = channels.find(channel);
    return found == channels.end() ? nullptr : found->second;
}

void GameSoundPlayer::StartTrack(MusicTrack& track, bool fade, float fadeSpeed) {
    if (fade) {
        track.SetLevel(0.0f);
        track.Play();
        track.StartFade(MusicFadeIn, fadeSpeed);
    } else {
        track.SetLevel(1.0f);
        track.Play();
    }
}

void GameSoundPlayer::PlayMusic(std::uint32_t channel, std::uint32_t trackId, bool fade, float fadeSpeed) {
    if (!soundManager)
        return;
    MusicTrack* track = FindTrack(trackId);
    if (!track) {
        if (log)
            log->Warning("Music track " + UnsignedToText(trackId) + " was never added; channel " +
                         UnsignedToText(channel) + " is left as it was");
        return;
    }
    // operator[] adds a null entry for a new channel; playing is a reference, so assigning it
    // updates the map.
    MusicTrack*& playing = channels[channel];
    // A different track on the channel fades out to a stop while the new one starts; the same
    // track already playing is left alone, but the same track stopped or paused is restarted.
    if (playing && playing != track) {
        playing->StartFade(MusicFadeOutStop, ReplacedTrackFadeSpeed);
    } else if (playing == track && track->GetStatus() == SoundPlaying) {
        return;
    }
    playing = track;
    StartTrack(*track, fade, fadeSpeed);
}

void GameSoundPlayer::StopMusic(std::uint32_t channel, bool fade, float fadeSpeed) {
    MusicTrack* track = FindChannelTrack(channel);
    if (!track)
        return;
    std::uint32_t status = track->GetStatus();
    // A paused track stops at once whatever fade says, and a stopped track is left as it is.
    if (status == SoundPaused)
        track->Stop();
    else if (status == SoundPlaying && fade)
        track->StartFade(MusicFadeOutStop, fadeSpeed);
    else if (status == SoundPlaying)
        track->Stop();
}

void GameSoundPlayer::PauseMusic(std::uint32_t channel, bool pause, bool fade, float fadeSpeed) {
    MusicTrack* track = FindChannelTrack(channel);
    if (!track)
        return;
    std::uint32_t status = track->GetStatus();
    if (!pause) {
        // Resuming goes through StartTrack, so the level restarts at 0 with a fade or at 1
        // without.
        if (status == SoundPaused)
            StartTrack(*track, fade, fadeSpeed);
        return;
    }
    if (status != SoundPlaying)
        return;
    // A track already fading to a stop keeps that fade on a fading pause and stops at once on an
    // immediate pause, so a pause never revives a track on its way out.
    bool fadingToStop = track->GetFade() == MusicFadeOutStop;
    if (fade) {
        if (!fadingToStop)
            track->StartFade(MusicFadeOutPause, fadeSpeed);
    } else if (fadingToStop) {
        track->Stop();
    } else {
        track->Pause();
    }
}

void GameSoundPlayer::StopAllMusic(bool fade, float fadeSpeed) {
    // Every channel ever played is visited, including ones whose track has stopped, which
    // StopMusic leaves alone.
    for (const auto& channel : channels)
        StopMusic(channel.first, fade, fadeSpeed);
}

void GameSoundPlayer::PauseAllMusic(bool pause, bool fade, float fadeSpeed) {
    for (const auto& channel : channels)
        PauseMusic(channel.first, pause, fade, fadeSpeed);
}

std::uint32_t GameSoundPlayer::GetMusicState(std::uint32_t channel) const {
    MusicTrack* track = FindChannelTrack(channel);
    return track ? track->GetStatus() : SoundStopped;
}

}  // namespace GameFramework
