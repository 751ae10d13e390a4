#pragma once

#include "engine/Vector3.h"

namespace Brassmoth {

// A picking ray: an origin and a direction that is not normalised (the
// direction's length carries meaning for the caller, e.g. the far plane).
struct Ray {
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction) {}

    void Set(const Vector3& newOrigin, const Vector3& newDirection) {
        origin = newOrigin;
        direction = newDirection;
    }
};

}  // namespace Brassmoth
