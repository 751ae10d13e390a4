#pragma once

// One key-down or typed character the main window received, as text entry
// reads it (Window::GetPendingKeys, Controls::GetPendingKeys).

#include <cstdint>

namespace Brassmoth {

// A key-down virtual key (isCharacter false) or a typed character (true).
struct PendingKey {
    std::uint16_t code = 0;
    bool isCharacter = false;
};

}  // namespace Brassmoth
