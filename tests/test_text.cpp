// oxText on the back buffer: passes, colours, boxes, the debug print, the
// frame-rate line, the font list and the safe forms of font choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/text_internal.h"
#include "engine/text/text_state.h"
#include "ox.h"
#include "platform/dc.h"
#include "platform/headless.h"
#include "tests/support/back_buffer.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

const char kGothic[] = "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E"; /* 標準ゴシック */
const char kMincho[] = "\x95\x57\x8F\x80\x96\xBE\x92\xA9";                 /* 標準明朝 */
const char kA[] = "\x82\xA0";                                              /* あ */

using oxtest::At;
using oxtest::Clear;
using oxtest::Stored;
// Bounding box of pixels that are not the colour c, within rows/columns given.
platform::Rect Ink(uint32_t c = 0, int x0 = 0, int y0 = 0, int x1 = 800, int y1 = 600) {
    // An empty result keeps left at -1, and tests compare Ink().left with -1 to prove that nothing
    // was drawn. Otherwise right and bottom are exclusive, so widths and heights are plain
    // differences.
    platform::Rect r{-1, -1, -1, -1};
    const uint32_t stored = Stored(c);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (At(x, y) != stored) {
                // The first differing pixel must replace the -1 corners, or std::min would keep
                // them for good. A first hit at (30, 40) gives {30, 40, 31, 41}, which later
                // pixels can only widen.
                if (r.left < 0) r = platform::Rect{x, y, x + 1, y + 1};
                r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}
// Takes the half-open rectangles that Ink returns. For an empty one, all corners -1, the loops
// never run and the count is 0.
int Count(uint32_t c, const platform::Rect& r) {
    int n = 0;
    const uint32_t stored = Stored(c);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += At(x, y) == stored;
    return n;
}

class Text : public ::testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so the tests use DRAW.back and
    // TEXT.font without checking them again. The 800 x 600 size matches the default bounds of Ink.
    void SetUp() override {
        ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
        ASSERT_NE(oxDraw::DRAW.back, nullptr);
        ASSERT_NE(oxText::TEXT.font, nullptr);
        Clear();
    }
    void TearDown() override {
        oxtest::StopEngine();
        // The enumerator is global and the one FontListStopsAt200 installs captures that test's
        // locals by reference, so it must be gone before another test starts the engine.
        platform::SetFontEnumeratorForTest(nullptr);
    }
};

}  // namespace

TEST_F(Text, PrintIsWhiteOnNavyInTheCellAndNothingOutside) {
    oxText::Print(30, 40, "fl= 12");
    EXPECT_FALSE(oxDraw::DRAW.back->dcOut) << "the pass gave the context back";
    // Ink looks for anything that is not black, so the navy background counts as well as the
    // strokes. The rectangle is therefore the whole text cell, which is why left and top can be
    // compared exactly with the position passed to Print.
    platform::Rect ink = Ink();
    EXPECT_EQ(ink.left, 30);
    EXPECT_EQ(ink.top, 40);
    EXPECT_EQ(ink.bottom, 52) << "Gothic 12: a 12-pixel cell";
    EXPECT_GT(ink.right, 30 + 6 * 4);
    int white = Count(0xFFFFFF, ink), navy = Count(0x800000, ink);
    EXPECT_GT(white, 30);
    EXPECT_GT(navy, white);
    EXPECT_EQ(white + navy, (ink.right - ink.left) * 12) << "only the two colours, the whole cell filled";
}

TEST_F(Text, TransparentModeLeavesTheBackground) {
    // On green, either a filled text background or a blended edge would show up as a third colour.
    // The last check rules both out: white and green together must account for every pixel of the
    // ink rectangle.
    Clear(0x00FF00);
    oxText::SetFont(1, 16, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 1);
    oxText::Draw(100, 100, "Transparent");
    oxText::ReleaseFont();
    platform::Rect ink = Ink(0x00FF00);
    ASSERT_GE(ink.left, 100);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.bottom, 116);
    EXPECT_EQ(Count(0x800000, platform::Rect{0, 0, 800, 600}), 0);
    EXPECT_GT(Count(0xFFFFFF, ink), 50);
    EXPECT_EQ(Count(0xFFFFFF, ink) + Count(0x00FF00, ink), (ink.right - ink.left) * (ink.bottom - ink.top));
}

TEST_F(Text, SetFontWeightsFacesAndTheDescription) {
    struct Case {
        int face, weight;
        const char* wantFace;
        int wantWeight;
    } cases[] = {
        {0, 0, kMincho, 400}, {1, 1, kGothic, 700}, {2, 2, kGothic, 0},  // face 2 keeps the last face
        {0, 2, kMincho, 0},   {2, 0, kMincho, 400},
    };
    // The order of the rows matters, because face 2 takes its name from the row before: the third
    // row expects Gothic from the second, the fifth Mincho from the fourth.
    for (const Case& k : cases) {
        oxText::SetFont(k.face, 20, 45, k.weight, 1, 0);
        const platform::LogFont& d = *oxText::TEXT.font;
        EXPECT_STREQ(d.lfFaceName, k.wantFace) << k.face;
        EXPECT_EQ(d.lfWeight, k.wantWeight) << k.weight;
        EXPECT_EQ(d.lfHeight, 20);
        // lfEscapement is in tenths of a degree, so the 45 passed to SetFont becomes 450.
        EXPECT_EQ(d.lfEscapement, 450);
        EXPECT_EQ(d.lfItalic, 1);
        EXPECT_EQ(d.lfCharSet, 128);
        oxText::ReleaseFont();
    }
    oxText::SetNamedFont("IPAMincho", 12, 0, 0, 0, 0);
    oxText::ReleaseFont();
    oxText::SetFont(2, 12, 0, 0, 0, 0);
    EXPECT_STREQ(oxText::TEXT.font->lfFaceName, "IPAMincho") << "a named face is kept too";
    oxText::ReleaseFont();
    // Weight 2 draws as normal, weight 1 heavier.
    auto ink = [](int weight) {
        // Mode 1 leaves the black background alone, so the count holds only stroke pixels and a
        // heavier weight gives a larger number.
        Clear();
        oxText::SetFont(1, 24, 0, weight, 0, 0);
        oxText::SetColor(0xFFFFFF, 0, 1);
        oxText::Draw(0, 0, "Weight");
        oxText::ReleaseFont();
        return Count(0xFFFFFF, platform::Rect{0, 0, 200, 30});
    };
    int normal = ink(0), bold = ink(1), dflt = ink(2);
    EXPECT_EQ(dflt, normal);
    EXPECT_GT(bold, normal * 5 / 4);
}

TEST_F(Text, SetNamedFontCharacterSetAndNameCut) {
    struct Case {
        const char* name;
        int charSet;
    } cases[] = {
        {"DejaVu Sans", 0},     // listed, not Japanese
        {"IPAGothic", 128},     // listed, Japanese
        {"dejavu sans", 128},   // differs only in case: no match
        {"No Such Face", 128},  // missing
    };
    for (const Case& k : cases) {
        oxText::SetNamedFont(k.name, 12, 0, 0, 0, 0);
        // The character set comes from an exact, case-sensitive search of the font list, and a
        // name that is not found falls back to 128. The name itself is stored as given in either
        // case.
        EXPECT_EQ(oxText::TEXT.font->lfCharSet, k.charSet) << k.name;
        EXPECT_STREQ(oxText::TEXT.font->lfFaceName, k.name);
        oxText::ReleaseFont();
    }
    std::string wide;
    for (int i = 0; i < 16; ++i) wide += kA;  // 32 bytes
    // lfFaceName holds 32 bytes with its terminator, so at most 31 bytes of a name survive.
    // Sixteen two-byte characters are cut to 30, since byte 31 would be half of the sixteenth;
    // with a leading "a", 1 + 15 * 2 = 31 fits exactly.
    struct Cut {
        std::string name;
        size_t kept;
    } cuts[] = {{wide, 30}, {"a" + wide, 31}, {std::string(40, 'x'), 31}};
    for (const Cut& c : cuts) {
        oxText::SetNamedFont(c.name.c_str(), 12, 0, 0, 0, 0);
        EXPECT_EQ(std::strlen(oxText::TEXT.font->lfFaceName), c.kept);
        EXPECT_EQ(std::string(oxText::TEXT.font->lfFaceName), c.name.substr(0, c.kept));
        oxText::ReleaseFont();
    }
}

TEST_F(Text, DrawBoxAlignsWrapsAndMatchesMeasureBox) {
    const char* para = "The quick brown fox jumps over the lazy dog again and again";
    // The back buffer refuses fills while a pass holds its context, so each
    // box gets a pass of its own on a cleared buffer.
    auto box = [&](int align, bool measure = false) {
        Clear();
        oxText::SetFont(1, 16, 0, 0, 0, 0);
        oxText::SetColor(0xFFFFFF, 0x800000, 0);
        int h = measure ? oxText::MeasureBox(100, 100, 300, 400, para) : oxText::DrawBox(100, 100, 300, 400, para, align);
        oxText::ReleaseFont();
        return h;
    };
    int measured = box(0, true);
    EXPECT_EQ(Ink().left, -1) << "measuring draws nothing";
    // MeasureBox also leaves its rectangle in TEXT.measured, with the bottom moved from the 400
    // passed in to the end of the text.
    EXPECT_EQ(oxText::TEXT.measured.bottom, 100 + measured);
    EXPECT_GE(measured, 3 * 16) << "a long line wraps";
    EXPECT_EQ(measured % 16, 0);
    int lefts[3], rights[3];
    for (int align = 0; align < 3; ++align) {
        EXPECT_EQ(box(align), measured) << align;
        platform::Rect ink = Ink(0, 0, 0, 800, 500);
        EXPECT_GE(ink.left, 100);
        EXPECT_LE(ink.right, 300);
        EXPECT_EQ(ink.top, 100);
        EXPECT_EQ(ink.bottom, 100 + measured);
        // Rows 100 to 116 hold just the first line of the 16-pixel font. The background is filled
        // in this mode, so these are the edges of the line's cells and not of its strokes, and can
        // be compared exactly with the box.
        lefts[align] = Ink(0, 0, 100, 800, 116).left;
        rights[align] = Ink(0, 0, 100, 800, 116).right;
    }
    EXPECT_EQ(lefts[0], 100);
    EXPECT_EQ(rights[2], 300);
    // The gaps left and right of a centred line may differ by one pixel when the spare width is
    // odd: 15 spare pixels split into 7 and 8.
    EXPECT_NEAR((lefts[1] - 100) - (300 - rights[1]), 0, 1);
    EXPECT_EQ(rights[0] - lefts[0], rights[2] - lefts[2]) << "the same first line";
    // The first line breaks at a word: it is the longest run of whole words
    // that fits the 200 pixels, drawn on its own.
    std::string words(para), fits;
    // Tries "The", "The quick" and so on, each drawn from x = 100, and keeps the last one no wider
    // than 200 pixels. The full paragraph is never tried, which is enough because it is already
    // known to wrap.
    for (size_t at = words.find(' '); at != std::string::npos; at = words.find(' ', at + 1)) {
        Clear();
        oxText::SetFont(1, 16, 0, 0, 0, 0);
        oxText::SetColor(0xFFFFFF, 0x800000, 0);
        oxText::Draw(100, 100, words.substr(0, at).c_str());
        oxText::ReleaseFont();
        if (Ink().right - 100 > 200) break;
        fits = words.substr(0, at);
    }
    ASSERT_FALSE(fits.empty());
    Clear();
    oxText::SetFont(1, 16, 0, 0, 0, 0);
    oxText::SetColor(0xFFFFFF, 0x800000, 0);
    oxText::Draw(100, 100, fits.c_str());
    oxText::ReleaseFont();
    EXPECT_EQ(Ink().right - 100, rights[0] - lefts[0]) << fits;
    for (int align : {3, -1}) {
        EXPECT_EQ(box(align), 0);
        EXPECT_EQ(Ink().left, -1) << "an unknown alignment draws nothing";
    }
    // The box lambda released its font, so no pass is open here. The buffer is still clear from
    // the last unknown alignment, so the next check sees only what this call might draw.
    EXPECT_EQ(oxText::DrawBox(100, 100, 300, 400, para, 0), 0) << "no pass, nothing drawn";
    EXPECT_EQ(Ink().left, -1);
}

TEST_F(Text, TwoByteCharactersAreOneGlyphEach) {
    // The text starts at x = 0 and its background is filled, so the right edge of the ink is the
    // width of the text in pixels.
    auto width = [](const char* text) {
        Clear();
        oxText::Print(0, 0, text);
        return Ink().right;
    };
    int one = width(kA), two = width("\x82\xA0\x82\xA0"), ascii = width("aa");
    EXPECT_EQ(two, 2 * one);
    EXPECT_NEAR(one, ascii, 1) << "one full-width glyph is as wide as two half-width ones";
    EXPECT_GE(one, 10);
}

TEST_F(Text, ShowFpsSamplesEveryTwoSecondsAndCapsAt4995) {
    hl::SetTime(0);
    oxText::ShowFps();
    EXPECT_STREQ(oxText::TEXT.fps.line, "0.0 fps ( max 0.0 / min 999.9 )");
    EXPECT_NE(Ink(0, 0, 0, 800, 12).left, -1);
    for (int i = 0; i < 119; ++i) oxText::ShowFps();  // 120 frames in the window
    hl::SetTime(2000);
    oxText::ShowFps();
    EXPECT_STREQ(oxText::TEXT.fps.line, "60.0 fps ( max 60.0 / min 60.0 )");
    // 1500 frames in two seconds would be 750 fps. The cap applies before the maximum is updated,
    // so both read 499.5, while the minimum stays at 60.0.
    for (int i = 0; i < 1500; ++i) oxText::ShowFps();
    hl::SetTime(4000);
    oxText::ShowFps();
    EXPECT_STREQ(oxText::TEXT.fps.line, "499.5 fps ( max 499.5 / min 60.0 )");
    hl::SetTime(6000 + 4000);  // no frame counted for long: the rate 0 keeps the lowest
    // With the counter at zero the sample must read 0.0, which also shows that the call taking the
    // sample does not count itself in the window it closes.
    oxText::TEXT.fps.frames = 0;
    oxText::ShowFps();
    EXPECT_STREQ(oxText::TEXT.fps.line, "0.0 fps ( max 499.5 / min 60.0 )");
}

TEST_F(Text, FontListStopsAt200) {
    // The fixture has already started the engine with the real fonts. It has to be stopped and
    // started again for the list to be built from the enumerator installed below.
    oxtest::StopEngine();
    int calls = 0;
    platform::SetFontEnumeratorForTest([&](const platform::FontEnumProc& proc) {
        for (int i = 0; i < 250; ++i) {
            platform::FontFace f{};
            std::snprintf(f.faceName, sizeof f.faceName, "Face%d", i);
            f.charSet = i % 2 ? 128 : 0;
            // Counted before proc is asked, so a total of 200 means that proc accepted the 200th
            // face and ended the enumeration in the same call, without waiting for a 201st.
            ++calls;
            if (!proc(f)) break;
        }
    });
    ASSERT_EQ(oxtest::StartEngine(800, 600, 1), 1);
    EXPECT_EQ(calls, 200);
    EXPECT_EQ(oxText::FontCount(), 200);
    EXPECT_STREQ(oxText::FontAt(0).name, "Face0");
    EXPECT_STREQ(oxText::FontAt(199).name, "Face199");
    EXPECT_EQ(oxText::FontAt(199).charSet, 128);
    oxText::SetNamedFont("Face198", 12, 0, 0, 0, 0);
    EXPECT_EQ(oxText::TEXT.font->lfCharSet, 0);
    oxText::ReleaseFont();
    // The enumerator would give an even-numbered face character set 0, as it does for Face198.
    // Getting 128 shows that Face200 never entered the list and was treated as an unknown name.
    oxText::SetNamedFont("Face200", 12, 0, 0, 0, 0);  // past the list
    EXPECT_EQ(oxText::TEXT.font->lfCharSet, 128);
    oxText::ReleaseFont();
}

TEST_F(Text, AFontChosenAgainEndsTheOpenPass) {
    oxText::SetFont(1, 12, 0, 0, 0, 0);
    oxText::SetFont(0, 24, 0, 0, 0, 0);  // no ReleaseFont between
    EXPECT_TRUE(oxDraw::DRAW.back->dcOut);
    oxText::ReleaseFont();
    EXPECT_FALSE(oxDraw::DRAW.back->dcOut) << "the first pass's context is not left out";
    oxText::SetSmoothFont(1, 12);
    // The smooth pass works at twice the requested size, 12 becoming 24, and draws on the surface
    // of object 3 instead of the back buffer. SetFont must therefore end a pass that is open on a
    // different surface from its own.
    EXPECT_EQ(oxText::TEXT.font->lfHeight, 24);
    EXPECT_EQ(oxText::TEXT.height, 24);
    EXPECT_TRUE(oxDraw::DRAW.objects[3].surface->dcOut);
    oxText::SetFont(1, 12, 0, 0, 0, 0);
    EXPECT_FALSE(oxDraw::DRAW.objects[3].surface->dcOut);
    EXPECT_TRUE(oxDraw::DRAW.back->dcOut);
    oxText::ReleaseFont();
    oxText::ReleaseFont();  // a second end is harmless
    EXPECT_FALSE(oxDraw::DRAW.back->dcOut);
    // A pass left open at quit gives its context back too.
    oxText::SetSmoothNamedFont("IPAGothic", 10);
    EXPECT_EQ(oxText::TEXT.font->lfHeight, 20);
    // Only the text part is shut down here, so the drawing surfaces still exist and can be asked
    // whether their context came back.
    oxText::Release();
    EXPECT_FALSE(oxDraw::DRAW.objects[3].surface->dcOut);
    EXPECT_EQ(oxText::TEXT.font, nullptr);
    oxText::Print(0, 0, "after release");  // no description: nothing, no crash
    EXPECT_EQ(Ink().left, -1);
    oxText::Init();
}

TEST_F(Text, PrintfIsCutAt255BytesNeverInsideATwoByteCharacter) {
    oxText::Print(0, 0, "a");
    int half = Ink().right;
    // Drawn over the "a" without clearing; the full-width cell reaches further right, so the ink's
    // edge is its own width.
    oxText::Print(0, 0, kA);
    int full = Ink().right;
    ASSERT_GT(half, 0);
    struct Case {
        std::string text;
        int keptWidth;  // px of what survives the cut
    } cases[] = {
        {std::string(300, 'a'), 255 * half},
        {"aa" + [] { std::string s; for (int i = 0; i < 150; ++i) s += kA; return s; }(), 2 * half + 126 * full},
    };
    for (const Case& k : cases) {
        Clear();
        // This is usually far off the screen to the left: with a 6-pixel half width, 255
        // characters take 1530 pixels and x is -1130. Only the end of the text is visible, and one
        // character too many or too few would move it off 400.
        int x = 400 - k.keptWidth;  // the kept text ends at x = 400
        oxText::Printf(x, 100, "%s", k.text.c_str());
        platform::Rect ink = Ink(0, 0, 100, 800, 112);
        EXPECT_EQ(ink.right, 400) << k.text.size();
    }
    Clear();
    oxText::Printf(10, 10, "fl= %d", 42);
    EXPECT_EQ(Ink().left, 10);
}

TEST_F(Text, PictureOfTheDebugOverlayAndTheMouseMarker) {
    // The game's overlay: seven values, then the marker around the mouse.
    Clear(0x404040);
    const char* formats[] = {"fl= %d", "s_fl= %d", "n_fl= %d", "x= %d", "y= %d", "xn= %d", "yn= %d"};
    const int ys[] = {10, 30, 50, 90, 110, 130, 150};
    const int values[] = {1, 1, 0, 360, -40, 2, 0};  // a block just spawned
    for (int i = 0; i < 7; ++i) oxText::Printf(10, ys[i], formats[i], values[i]);
    oxDraw::Rectangle(400 - 10, 300 - 10, 400 + 10, 300 + 10, 0xFFFF, 0, 1);
    for (int i = 0; i < 7; ++i) {
        // Measured against the grey ground, so the navy cell counts as ink and each row must fill
        // exactly 12 pixels from its own y.
        platform::Rect cell = Ink(0x404040, 0, ys[i], 400, ys[i] + 12);
        EXPECT_EQ(cell.left, 10) << i;
        EXPECT_EQ(cell.top, ys[i]);
        EXPECT_EQ(cell.bottom, ys[i] + 12);
        EXPECT_GT(Count(0xFFFFFF, cell), 20);
    }
    EXPECT_EQ(At(391, 291), Stored(0x00FFFF));  // yellow inside
    EXPECT_EQ(At(390, 290), Stored(0));         // black outline
    EXPECT_EQ(At(409, 309), Stored(0));
    EXPECT_EQ(At(410, 310), Stored(0x404040));  // right/bottom exclusive
    // A copy for a person to look at (set OX_TEXT_PICTURE to a .ppm path).
    if (const char* path = std::getenv("OX_TEXT_PICTURE")) {
        std::vector<uint32_t> rgb(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                uint32_t c = At(x, y);
                // At gives red in the low byte, while the picture wants it in the high one, so the
                // outer bytes change places: yellow 0x00FFFF becomes 0xFFFF00.
                rgb[y * 800 + x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            }
        EXPECT_TRUE(oxtest::WritePpm(path, 800, 600, rgb.data()));
    }
}
