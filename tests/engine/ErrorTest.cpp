/*
 * Checks that errors derived from Error keep their message when caught as the base class, and that
 * a FatalError is not caught as a FileError.
 */
#include "engine/Error.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

TEST(Error, DerivedErrorsAreCaughtAsErrorWithTheirMessage) {
    try {
        throw FileError("Failed to open \"x\" file");
    } catch (const Error& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to open \"x\" file");
    }
    try {
        throw FatalError("x");
    } catch (const FileError&) {
        FAIL() << "a fatal error is not a file error";
    } catch (const Error& e) {
        EXPECT_EQ(e.GetMessage(), "x");
    }
}
