#pragma once

// The benchmarks' clocks, in milliseconds: a clock's reading, and the
// process's start on CLOCK_MONOTONIC's scale (from /proc, 10 ms resolution).

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace BenchClock {

inline double Now(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1.0e6;
}

inline double ProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; starttime is the
    // 22nd field of the line, the 20th after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 20 && fields >> field;)
        ++i;
    const double startMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    // CLOCK_BOOTTIME counts from boot like starttime; shift to CLOCK_MONOTONIC.
    return Now(CLOCK_MONOTONIC) - (Now(CLOCK_BOOTTIME) - startMs);
}

}  // namespace BenchClock
