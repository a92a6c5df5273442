// Every engine call that takes a name or a text takes a null pointer as the
// empty name: the same result, the same boxes and the same picture as "",
// never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/draw_internal.h"
#include "engine/draw/draw_state.h"
#include "engine/sound/sound_state.h"
#include "engine/system/system_internal.h"
#include "ox.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "tests/support/back_buffer.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

// Whether a call given the empty name puts up a box. The test checks this on the null run only;
// the comparison of the two outcomes carries it over to the run with "".
enum class Seen { kErrorBox, kNoBox };

struct Case {
    const char* call;
    // Folds whatever the call gives back, or the state it leaves, into one integer, so that calls
    // of different types can share a table and be compared with ==.
    std::function<intptr_t(const char*)> run;
    Seen seen;
};

// What a call leaves behind: its result, the boxes shown and the back buffer.
struct Outcome {
    intptr_t result = 0;
    std::vector<std::string> boxes;
    std::vector<uint32_t> pixels;
    // Memberwise, so the text and order of the boxes count as well as their number, and one
    // differing pixel makes two outcomes unequal.
    bool operator==(const Outcome&) const = default;
};

// Each run has an engine of its own, so nothing the "" run loaded or showed can leak into the null
// run. Boxes and pixels are copied out before StopEngine. The start is checked with EXPECT because
// gtest's ASSERT macros need a function returning void.
Outcome RunOnFreshEngine(const Case& c, const char* name) {
    EXPECT_EQ(oxtest::StartEngine(64, 48), 1);
    Outcome out;
    out.result = c.run(name);
    for (const auto& b : hl::Boxes()) out.boxes.push_back(b.textSjis);
    const platform::Surface* back = oxDraw::DRAW.back;
    for (int y = 0; y < back->height; ++y)
        for (int x = 0; x < back->width; ++x) out.pixels.push_back(platform::ReadRaw(back, x, y));
    oxtest::StopEngine();
    return out;
}

// In a text pass of the default font, white on navy: text would show.
intptr_t InPass(const std::function<intptr_t()>& draw) {
    oxText::SetFont(1, 12, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 0);
    // The result is held so that the font can be released after the drawing and before returning.
    intptr_t r = draw();
    oxText::ReleaseFont();
    return r;
}

// One row per name parameter: a call with two of them either gets a row for each, with "x" in the
// other place as for Error, or takes n in both, as SetScroller does.
const Case kCases[] = {
    {"oxDraw::LoadObject", [](const char* n) { return intptr_t{oxDraw::LoadObject(n, 2)}; }, Seen::kErrorBox},
    {"oxDraw::SwapObject", [](const char* n) { return intptr_t{oxDraw::SwapObject(n, 4, 2)}; }, Seen::kErrorBox},
    {"oxDraw::SetFade", [](const char* n) { return intptr_t{oxDraw::SetFade(n)}; }, Seen::kErrorBox},
    {"oxDraw::SetScroller",
     [](const char* n) {
         oxDraw::SetScroller(n, n, 16);
         // Packs both numbers into one result: 3 and 4 would give 3004, so a change in either
         // shows.
         return intptr_t{oxDraw::DRAW.scrollerFore * 1000 + oxDraw::DRAW.scrollerBack};
     },
     Seen::kErrorBox},
    {"oxDraw::LoadBitmapSurface",
     [](const char* n) {
         uint16_t w = 0, h = 0;
         // The address itself is the result, so the two runs are sure to agree only when both
         // return null. The sizes in w and h are not compared.
         return reinterpret_cast<intptr_t>(oxDraw::LoadBitmapSurface(n, &w, &h, 2));
     },
     Seen::kNoBox},
    {"oxDraw::CheckDepth", [](const char* n) { return intptr_t{oxDraw::CheckDepth(n)}; }, Seen::kNoBox},
    {"oxSound::LoadObject", [](const char* n) { return intptr_t{oxSound::LoadObject(n, 1)}; }, Seen::kErrorBox},
    {"oxSound::PlaySystemSound",
     [](const char* n) {
         oxSound::PlaySystemSound(n);
         return intptr_t{oxSound::SOUND.on};
     },
     Seen::kNoBox},
    {"oxMidi::Play", [](const char* n) { return intptr_t{oxMidi::Play(n, 0)}; }, Seen::kNoBox},
    {"oxSystem::CheckInstance", [](const char* n) { return intptr_t{oxSystem::CheckInstance(n)}; }, Seen::kNoBox},
    {"oxSystem::Error context", [](const char* n) { return intptr_t{oxSystem::Error(n, "x")}; }, Seen::kErrorBox},
    {"oxSystem::Error message", [](const char* n) { return intptr_t{oxSystem::Error("x", n)}; }, Seen::kErrorBox},
    {"oxSystem::Message",
     [](const char* n) {
         oxSystem::Message(n);
         return intptr_t{0};
     },
     Seen::kErrorBox},
    {"oxSystem::Ask", [](const char* n) { return intptr_t{oxSystem::Ask(n)}; }, Seen::kErrorBox},
    {"oxSystem::Log",
     [](const char* n) {
         // The log goes to the working folder: one of this test's own.
         std::string cwd = oxtest::TempDir();
         // The change of folder holds for the whole process, so the rows after this one run there
         // too.
         EXPECT_EQ(chdir(cwd.c_str()), 0);
         oxSystem::Log(n);
         std::ifstream f(cwd + "/DEBUG.TXT", std::ios::binary);
         std::string text(std::istreambuf_iterator<char>(f), {});
         // 1 only if the log holds a single newline and nothing else; binary mode keeps the line
         // end as written.
         return intptr_t{text == "\n"};
     },
     Seen::kNoBox},
    {"oxSystem::SetDataFolder",
     [](const char* n) {
         oxSystem::SetDataFolder(n);
         return intptr_t{std::string(oxSystem::GetPath(1)) == oxSystem::GetPath(0)};
     },
     Seen::kNoBox},
    {"oxSystem::SaveValue/LoadValue",
     [](const char* n) {
         oxSystem::SaveValue(n, 5);
         oxSystem::SaveValue2(n, 6);
         // Values that were stored and read back would give 5 * 10 + 6 = 56; two loads of 0 give
         // 0.
         return intptr_t{oxSystem::LoadValue(n) * 10 + oxSystem::LoadValue2(n)};
     },
     Seen::kNoBox},
    {"oxText::SetNamedFont",
     [](const char* n) {
         oxText::SetNamedFont(n, 12, 0, 0, 0, 0);
         // Drawn so that the font chosen for the name reaches the pixels; a different choice for
         // null would change the picture.
         oxText::Draw(0, 0, "A");
         oxText::ReleaseFont();
         return intptr_t{0};
     },
     Seen::kNoBox},
    {"oxText::SetSmoothNamedFont",
     [](const char* n) {
         oxText::SetSmoothNamedFont(n, 12);
         oxText::ReleaseSmoothFont();
         return intptr_t{0};
     },
     Seen::kNoBox},
    {"oxText::Draw", [](const char* n) { return InPass([n] { oxText::Draw(2, 2, n); return intptr_t{0}; }); },
     Seen::kNoBox},
    {"oxText::DrawBox",
     [](const char* n) { return InPass([n] { return intptr_t{oxText::DrawBox(0, 0, 60, 40, n, 0)}; }); },
     Seen::kNoBox},
    {"oxText::MeasureBox",
     [](const char* n) { return InPass([n] { return intptr_t{oxText::MeasureBox(0, 0, 60, 40, n)}; }); },
     Seen::kNoBox},
    {"oxText::Print",
     [](const char* n) {
         oxText::Print(2, 2, n);
         return intptr_t{0};
     },
     Seen::kNoBox},
    {"oxText::Printf",
     [](const char* n) {
         // The name is the format string itself here, not an argument to one.
         oxText::Printf(2, 2, n);
         return intptr_t{0};
     },
     Seen::kNoBox},
};

TEST(NullNames, EveryCallTakesNullAsTheEmptyName) {
    // Through a variable: the calls' format checks would flag a literal null.
    const char* volatile none = nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        Outcome empty = RunOnFreshEngine(c, "");
        Outcome null = RunOnFreshEngine(c, none);
        // If the printed results and box counts agree, the difference lies in the box texts or the
        // pixels.
        EXPECT_TRUE(null == empty) << "result " << null.result << " vs " << empty.result << ", boxes "
                                   << null.boxes.size() << " vs " << empty.boxes.size();
        EXPECT_EQ(!null.boxes.empty(), c.seen == Seen::kErrorBox);
    }
}

// The empty name itself is an ordinary failure, not a special case: a file
// that cannot be read, a folder that is no value file, nothing drawn.
TEST(NullNames, TheEmptyNameFailsAsAMissingFileDoes) {
    ASSERT_EQ(oxtest::StartEngine(64, 48), 1);
    oxtest::Clear();
    EXPECT_EQ(oxDraw::LoadObject(nullptr, 2), 0);
    // ASSERT, because the next line indexes the first box.
    ASSERT_EQ(hl::Boxes().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(hl::Boxes()[0].textSjis.rfind("oxDraw::LoadObject : ", 0), 0u);
    EXPECT_EQ(oxSystem::LoadValue(nullptr), 0);
    oxText::Print(0, 0, nullptr);
    EXPECT_EQ(oxtest::At(0, 0), 0u);
    oxtest::StopEngine();
}

}  // namespace
