#pragma once

// The English text tables: file name (under "ui\\texts\\en\\") and its keys
// with their one line of text each.

#include "tools/databuild/GameFolder.h"

#include <string>
#include <vector>

namespace DataBuild {

struct TextTable {
    std::string file;  // without folder and ".ini"
    std::vector<TextEntry> entries;
};

// The number of stages the speech of the upgrade scene covers.
std::vector<TextTable> EnglishTexts(std::uint32_t stageCount);

void WriteTexts(GameFolder& folder, std::uint32_t stageCount);

// Every character any text uses, for the fonts.
std::u16string TextCharacters(std::uint32_t stageCount);

}  // namespace DataBuild
