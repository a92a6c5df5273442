// Runs a fuzz target's entry point over files, as the fuzzer replays its
// corpus, in an ordinary build: `replay_<name> <file or folder>...`. Folders
// give their files in name order (the seed scripts beside them are skipped).
// Each input is named before it runs, so a crash shows which one it was.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

bool IsInput(const fs::path& p) {
    const std::string name = p.filename().string();
    return fs::is_regular_file(p) && name.rfind("make_seeds", 0) != 0 && name != "README.md" && name != ".gitkeep";
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize && LLVMFuzzerInitialize(&argc, &argv) != 0) {
        std::fprintf(stderr, "the target's initialisation failed\n");
        return 1;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            std::vector<fs::path> here;
            for (const auto& e : fs::directory_iterator(arg))
                if (IsInput(e.path())) here.push_back(e.path());
            std::sort(here.begin(), here.end());
            inputs.insert(inputs.end(), here.begin(), here.end());
        } else if (fs::exists(arg)) {
            inputs.push_back(arg);
        }
        // A folder that does not exist (no regressions kept yet) adds nothing.
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", p.c_str(), bytes.size());
        std::fflush(stdout);
        // An exact copy: a read past the input's end is caught under ASan.
        std::vector<uint8_t> exact(bytes);
        LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("%zu inputs\n", inputs.size());
    return 0;
}
