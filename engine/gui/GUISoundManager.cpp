/*
 * Files widget sounds under event numbers and plays one sound per event. Add registers a file with
 * the SoundManager, Play chooses among the event's sounds by last start time on the frame timer,
 * and the destructor deletes every registered sound.
 */
#include "engine/gui/GUISoundManager.h"

#include "engine/TimerManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

#include <cmath>

namespace Brassmoth {

GUISoundManager::GUISoundManager(TimerManager* timers, SoundManager* sounds) : timers(timers), sounds(sounds) {}

GUISoundManager::~GUISoundManager() {
    if (sounds == nullptr)
        return;
    for (auto& event : events) {
        for (Record& record : event.second)
            sounds->DeleteSound(record.sound);
    }
}

void GUISoundManager::Add(std::uint32_t event, const std::string& fileName) {
    if (sounds == nullptr)
        return;
    Sound* sound = sounds->AddSound(fileName);
    sound->SetVolume(volume);
    events[event].push_back(Record{sound, 0.0f});
}

void GUISoundManager::Play(std::uint32_t event) {
    if (sounds == nullptr)
        return;
    const auto found = events.find(event);
    if (found == events.end() || found->second.empty())
        return;
    const float now = timers->GetFrameTimer()->GetTime();
    Record* chosen = nullptr;
    // Any sound of the event started within GuardTime of now, earlier or later, cancels the play.
    // Otherwise the least recently started sound wins: starts at 1.0 and 2.5 with now at 3.0 pick
    // the first.
    for (Record& record : found->second) {
        if (std::fabs(now - record.lastStart) < GuardTime)
            return;
        if (chosen == nullptr || record.lastStart < chosen->lastStart)
            chosen = &record;
    }
    sounds->Play(chosen->sound, false);
    chosen->lastStart = now;
}

}  // namespace Brassmoth
