// Value files as users and other programs leave them: what each loads as.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/system/system.h"
#include "tests/support/harness.h"

namespace {

TEST(ValueFiles, WhatAFileLoadsAs) {
    oxtest::ResetHeadless();
    const std::string dir = oxtest::TempDir();
    oxtest::SetProgramDir(dir);
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42\n", 42},
        {" \t\r\n+12 and more", 12},
        {"-0", 0},
        {"12abc", 12},
        {"0x1F", 0},
        {"3.75", 3},
        {"- 5", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        // Beyond the int range: its nearest end, never a wrapped number.
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"000000000000000000000000000000007", 7},
        {"184467440737095516170", 2147483647},
    };
    for (const auto& c : cases) {
        std::ofstream(dir + "/v.dat", std::ios::binary) << c.text;
        EXPECT_EQ(oxSystem::LoadValue("v.dat"), c.value) << '"' << c.text << '"';
        EXPECT_EQ(oxSystem::LoadValue2("v.dat"), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
