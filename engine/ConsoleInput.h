#pragma once

// The console's input line logic: the keys the console handles itself
// (Enter, Esc, Tab, Up, Down, Page Up, Page Down), executing a line through
// the console-variable table with its answer printed, name completion and the
// history of executed lines. Typed characters belong to the edit box; this
// class only reads and replaces the line's text. Main thread only.

#include "engine/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class Config;
class ConsoleOutput;

namespace ConsoleColor {
const Vector4 White(1.0f, 1.0f, 1.0f, 1.0f);
const Vector4 Green(0.0f, 1.0f, 0.0f, 1.0f);
const Vector4 Grey(0.5f, 0.5f, 0.5f, 1.0f);
const Vector4 Red(1.0f, 0.0f, 0.0f, 1.0f);
const Vector4 Blue(0.0f, 0.0f, 1.0f, 1.0f);
}  // namespace ConsoleColor

// Virtual-key codes of the keys the console handles.
namespace ConsoleKey {
constexpr std::uint16_t Tab = 0x09;
constexpr std::uint16_t Enter = 0x0D;
constexpr std::uint16_t Escape = 0x1B;
constexpr std::uint16_t PageUp = 0x21;
constexpr std::uint16_t PageDown = 0x22;
constexpr std::uint16_t Up = 0x26;
constexpr std::uint16_t Down = 0x28;
}  // namespace ConsoleKey

class ConsoleInput {
public:
    // The prompt glyph starts every echoed line; userName is shown by "say".
    ConsoleInput(Config* config, ConsoleOutput* output, std::u16string prompt, std::u16string userName);

    // Handles one key; line is the input line's text and may be replaced,
    // scroll the number of rows scrolled back. True when line was replaced.
    bool HandleKey(std::uint16_t key, std::u16string& line, std::uint32_t& scroll);

    const std::vector<std::u16string>& GetHistory() const { return history; }
    std::uint32_t GetHistoryPosition() const { return historyPosition; }

private:
    bool Execute(std::u16string& line);
    void Complete(std::u16string& line);

    Config* config;
    ConsoleOutput* output;
    std::u16string prompt;
    std::u16string userName;
    std::vector<std::u16string> history;
    std::uint32_t historyPosition = 0;
};

}  // namespace Brassmoth
