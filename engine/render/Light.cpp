/*
 * Stores the log and the light's fixed device index; every other field starts at its default.
 */
#include "engine/render/Light.h"

namespace Brassmoth {

Light::Light(MessageManager* log, std::uint32_t lightIndex) : log(log), lightIndex(lightIndex) {}

}  // namespace Brassmoth
