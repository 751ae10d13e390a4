#pragma once

// The short sounds of the widgets, by sound event number (hovered, pressed,
// typed...). The game fills each event with one or more sound files; an
// event with several sounds plays the one started least recently. An event
// started less than GuardTime ago is not started again, so widgets reacting
// in the same frame make one sound.
//
// Made by the GUIManager with the engine's TimerManager (its frame timer is
// the clock) and SoundManager. Without a SoundManager (the sound device did
// not open) nothing is registered or played. Add passes on the SoundManager's
// FileError for a file that cannot be read; nothing else reports errors.
// Main thread only; the services are not owned.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brassmoth {

class Sound;
class SoundManager;
class TimerManager;

// Sound events raised by the widgets.
namespace GUISoundEvent {
constexpr std::uint32_t ButtonHovered = 0;
constexpr std::uint32_t ButtonPressed = 1;
constexpr std::uint32_t CheckBoxHovered = 2;
constexpr std::uint32_t CheckBoxPressed = 3;
constexpr std::uint32_t SliderThumbHovered = 6;
constexpr std::uint32_t SliderThumbPressed = 7;
constexpr std::uint32_t ScrollThumbHovered = 8;
constexpr std::uint32_t ScrollThumbPressed = 9;
constexpr std::uint32_t ScrollArrowHovered = 10;
constexpr std::uint32_t ScrollArrowPressed = 11;
constexpr std::uint32_t EditBoxTyped = 12;
}  // namespace GUISoundEvent

class GUISoundManager {
public:
    static constexpr float GuardTime = 0.01f;

    GUISoundManager(TimerManager* timers, SoundManager* sounds);
    // Deletes every registered sound through the SoundManager.
    virtual ~GUISoundManager();
    GUISoundManager(const GUISoundManager&) = delete;
    GUISoundManager& operator=(const GUISoundManager&) = delete;

    // Registers the sound file (under the data folder) at the GUI volume and
    // appends it to the event's sounds.
    void Add(std::uint32_t event, const std::string& fileName);
    void Play(std::uint32_t event);

private:
    struct Record {
        Sound* sound;
        float lastStart;
    };

    TimerManager* timers;
    SoundManager* sounds;
    float volume = 1.0f;
    std::map<std::uint32_t, std::vector<Record>> events;
};

}  // namespace Brassmoth
