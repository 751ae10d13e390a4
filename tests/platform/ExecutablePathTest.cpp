/*
 * Checks that Platform::GetExecutablePath gives an absolute path to the same file as
 * /proc/self/exe, named test_platform.
 */
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ExecutablePath, NamesTheRunningProgram) {
    std::string path = Platform::GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(path, std::filesystem::read_symlink("/proc/self/exe")));
    EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform");
}
