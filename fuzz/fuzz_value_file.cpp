// Value files over arbitrary bytes: both loaders read the same number from
// any file, a file that starts with a decimal integer in range (after blanks,
// with a sign) loads as that integer, one that starts with no number loads as
// 0, one beyond the range as its nearest end, and whatever loads is saved as
// "%d" and loads back unchanged.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/system/system.h"
#include "tests/support/harness.h"

namespace {

std::string FILE_PATH;  // host path of the value file

// Removes the folder at exit.
struct Removal {
    std::string dir;
    ~Removal() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

enum class Number { kNone, kInRange };

// What the file starts with, and the integer (the nearest end of the int
// range for one beyond it).
Number Leading(const uint8_t* data, size_t size, int* value) {
    size_t i = 0;
    while (i < size && std::isspace(data[i])) ++i;
    bool negative = false;
    if (i < size && (data[i] == '+' || data[i] == '-')) negative = data[i++] == '-';
    if (i == size || !std::isdigit(data[i])) return Number::kNone;
    long long v = 0;
    for (; i < size && std::isdigit(data[i]); ++i) v = std::min(v * 10 + (data[i] - '0'), 1LL << 40);
    if (negative) v = -v;
    *value = int(std::clamp(v, -2147483648LL, 2147483647LL));
    return Number::kInRange;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves flush to the disk; in memory that costs nothing, so the fuzzer
    // keeps its pace.
    char shm[] = "/dev/shm/ox-fuzz-XXXXXX";
    const char* made = mkdtemp(shm);
    const std::string dir = made ? made : oxtest::TempDir();
    static Removal removal{made ? dir : std::string()};
    oxtest::SetProgramDir(dir);
    FILE_PATH = dir + "/value.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(FILE_PATH.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const int loaded = oxSystem::LoadValue("value.dat");
    if (oxSystem::LoadValue2("value.dat") != loaded) __builtin_trap();
    int expected = 0;
    switch (Leading(data, size, &expected)) {
        case Number::kNone:
            if (loaded != 0) __builtin_trap();
            break;
        case Number::kInRange:
            if (loaded != expected) __builtin_trap();
            break;
    }
    oxSystem::SaveValue("value.dat", loaded);
    FILE* back = std::fopen(FILE_PATH.c_str(), "rb");
    if (!back) __builtin_trap();
    char text[32] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, back);
    std::fclose(back);
    if (std::string(text, n) != std::to_string(loaded)) __builtin_trap();
    if (oxSystem::LoadValue("value.dat") != loaded) __builtin_trap();
    return 0;
}
