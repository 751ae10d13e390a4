#pragma once

#include <string>

namespace Platform {

// The full path of the running program as the operating system names it
// ('/'-separated), or "" when it cannot be had.
std::string GetExecutablePath();

}  // namespace Platform
