#pragma once

#include "tests/support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct PackItem {
    std::string name;
    std::string bytes;
};

// A pack file as the system reads it: header, count, names, records, then the
// entries' bytes.
std::string MakePack(const std::vector<PackItem>& items, std::uint32_t version = 100);

}  // namespace TestSupport
