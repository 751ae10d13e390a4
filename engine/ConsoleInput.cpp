/*
 * Turns the console's own keys into changes of the input line, the history and the scroll count.
 * Enter runs the line through the Config table and prints the echo and the table's answer to the
 * ConsoleOutput. Tab completes against the table's names, and Up and Down walk the history.
 * Execute and Complete rewrite the caller's line in place, and HandleKey's result tells the caller
 * whether to copy it back.
 */
#include "engine/ConsoleInput.h"

#include "engine/Config.h"
#include "engine/ConsoleOutput.h"
#include "engine/StringUtils.h"

#include <algorithm>
#include <utility>

namespace Brassmoth {

namespace {

// Prefixes a backslash unless one is there: "say hi" becomes "\say hi", and an empty text becomes
// a lone backslash.
std::u16string WithBackslash(const std::u16string& text) {
    return !text.empty() && text[0] == u'\\' ? text : u"\\" + text;
}

}  // namespace

ConsoleInput::ConsoleInput(Config* config, ConsoleOutput* output, std::u16string prompt, std::u16string userName)
    : config(config), output(output), prompt(std::move(prompt)), userName(std::move(userName)) {}

bool ConsoleInput::HandleKey(std::uint16_t key, std::u16string& line, std::uint32_t& scroll) {
    switch (key) {
    case ConsoleKey::Enter:
        return Execute(line);
    case ConsoleKey::Escape:
        line.clear();
        return true;
    case ConsoleKey::Tab:
        // A lone backslash is not caught here, so it lists every name, since every candidate
        // starts with one.
        if (line.empty())
            return false;
        Complete(line);
        return true;
    case ConsoleKey::Up:
        // Example: with three entries and position 3, as after an execution, Up shows entry 2; at
        // 0 the line stays as it is.
        if (historyPosition == 0)
            return false;
        --historyPosition;
        line = history[historyPosition];
        return true;
    case ConsoleKey::Down:
        if (historyPosition >= history.size())
            return false;
        ++historyPosition;
        if (historyPosition == history.size())
            line.clear();
        else
            line = history[historyPosition];
        return true;
    case ConsoleKey::PageUp:
        // No upper limit is kept here: Layout lowers scroll to the number of complete rows.
        ++scroll;
        return false;
    case ConsoleKey::PageDown:
        if (scroll > 0)
            --scroll;
        return false;
    default:
        return false;
    }
}

bool ConsoleInput::Execute(std::u16string& line) {
    if (line.empty() || line == u"\\")
        return false;
    // The text is copied because line is cleared before the table runs it. An empty result keeps
    // the line out of the history and prints nothing.
    const std::u16string executed = line;
    line.clear();
    std::string name;
    const int result = config->Execute(ToNarrow(executed), &name);
    if (result == Config::ExecuteEmpty)
        return true;

    history.push_back(WithBackslash(executed));
    historyPosition = static_cast<std::uint32_t>(history.size());
    output->Print(ConsoleColor::Blue, prompt + history.back() + u"\n");

    const std::u16string quotedName = u"\"" + ToWide(name) + u"\"";
    switch (result) {
    case Config::ExecuteDone:
        // For "say", Done shows the stored words after the user name, and NoValue shows nothing.
        // For other names, NoValue prints the current and default values.
        if (name == "say") {
            output->Print(ConsoleColor::White, userName + u": \"");
            output->Print(ConsoleColor::Green, ToWide(config->GetValue("say")));
            output->Print(ConsoleColor::White, u"\"\n");
        }
        break;
    case Config::ExecuteReadOnly:
        output->Print(ConsoleColor::White, quotedName + u" is read only\n");
        break;
    case Config::ExecuteNoValue:
        if (name != "say") {
            output->Print(ConsoleColor::White, quotedName + u" is \"" + ToWide(config->GetValue(name)) +
                                                   u"\", default is \"" + ToWide(config->GetDefaultValue(name)) +
                                                   u"\"\n");
        }
        break;
    case Config::ExecuteUnknown:
        output->Print(ConsoleColor::White, u"Unknown command " + quotedName + u"\n");
        break;
    default:
        break;
    }
    return true;
}

void ConsoleInput::Complete(std::u16string& line) {
    const std::u16string text = WithBackslash(ToLowerCopyW(line));
    std::vector<std::string> names;
    config->GetNames(names);
    std::vector<std::u16string> matches;
    for (const std::string& name : names) {
        std::u16string candidate = u"\\" + ToWide(name);
        if (candidate.compare(0, text.size(), text) == 0)
            matches.push_back(std::move(candidate));
    }

    if (matches.empty()) {
        line = text;
    } else if (matches.size() == 1) {
        line = matches[0] + u" ";
    } else {
        output->Print(ConsoleColor::Blue, text + u"\n");
        std::u16string common = matches[0];
        for (const std::u16string& match : matches) {
            output->Print(ConsoleColor::White, u"    " + match + u"\n");
            const auto differ = std::mismatch(common.begin(), common.end(), match.begin(), match.end());
            common.erase(differ.first, common.end());
        }
        line = common;
    }
}

}  // namespace Brassmoth
