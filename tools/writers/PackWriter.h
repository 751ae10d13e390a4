#pragma once

// The pack file (QZPAK 100): header, count, names, records, then the entries'
// bytes. Entry names are the root-relative names the game opens, with
// backslashes.

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

struct PackItem {
    std::string name;
    std::string bytes;
};

std::string MakePack(const std::vector<PackItem>& items, std::uint32_t version = 100);

}  // namespace DataWriters
