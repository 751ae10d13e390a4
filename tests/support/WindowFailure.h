#pragma once

// Makes a window-holding object (a window, an engine) for a test fixture. A
// refusal fails the test with the fatal text and the log's lines (among them
// the window system's own reason), then passes the error on: without this a
// fixture's SetUp would end in "Unknown C++ exception" and say nothing.

#include "engine/Error.h"
#include "engine/MessageManager.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

template <typename Make>
void MakeOrReport(const Brassmoth::MessageManager& log, Make make) {
    try {
        make();
    } catch (const Brassmoth::Error& error) {
        std::string lines;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            lines += log.GetMessage(i).text + "\n";
        ADD_FAILURE() << "The window could not be made: " << error.GetMessage() << "\nLog:\n" << lines;
        throw;
    }
}

}  // namespace TestSupport
