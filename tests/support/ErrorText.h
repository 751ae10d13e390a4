#pragma once

#include <string>

namespace TestSupport {

// Runs action; the message of the ErrorType it throws, or "" when it throws none.
template <class ErrorType, class Action>
std::string ErrorText(Action&& action) {
    try {
        action();
    } catch (const ErrorType& error) {
        return error.GetMessage();
    }
    return "";
}

}  // namespace TestSupport
