// What the sequencer's suites share: commands sent as a game sends them, the
// loudest sample of a stretch of the mix, and songs written into the
// program folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/sequencer.h"
#include "tests/support/harness.h"
#include "tests/support/midi_file.h"

namespace miditest {

inline uint32_t Send(const std::string& command, char* answer = nullptr, size_t size = 0) {
    return platform::mci::SendString(command.c_str(), answer, size);
}

// The loudest sample of the next `frames` frames the headless mixer gives.
inline int PeakOf(int frames) {
    int peak = 0;
    for (int16_t v : platform::audio::HeadlessMix(frames)) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

// Writes a file into the program folder; returns its engine-form path.
inline std::string WriteSong(const std::string& name, const std::string& bytes) {
    const std::string path = oxtest::ProgramDir() + "/" + name;
    EXPECT_TRUE(WriteFile(path, bytes)) << path;
    return path;
}

inline std::string OpenCommand(const std::string& path) { return "open \"" + path + "\" type sequencer alias midi"; }

}  // namespace miditest
