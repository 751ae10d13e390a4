/*
 * Keeps the listener's position and orientation in the base, so the getters report what was last
 * set; ResetListener goes through the virtual setters, so an implementation also passes the
 * defaults on to its device.
 */
#include "engine/sound/SoundSystem.h"

namespace Brassmoth {

SoundSystem::SoundSystem(MessageManager* log, FileManager* files, Config* config, bool sound3D)
    : log(log), files(files), config(config), sound3D(sound3D)
{
}

SoundSystem::~SoundSystem() = default;

void SoundSystem::SetListenerPosition(const Vector3& position)
{
    listenerPosition = position;
}

void SoundSystem::SetListenerOrientation(const Vector3& front, const Vector3& top)
{
    listenerFront = front;
    listenerTop = top;
}

void SoundSystem::ResetListener()
{
    SetListenerPosition(Vector3(0.0f, 0.0f, 0.0f));
    SetListenerOrientation(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace Brassmoth
