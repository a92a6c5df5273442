// ox-new: writes the folder of a new game on the ox engine.
//   ox-new NAME [FOLDER]
// FOLDER (default ./NAME) gets game.cpp (a title scene and a play scene with
// a keyed sprite, a sound, text, a saved value and Esc), a CMakeLists.txt
// using ox_add_game, assets/ with a BMP and a WAVE made here, and a README
// of the three commands that build, serve and install it. An existing
// folder is used only when empty: nothing of the user's is overwritten.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the name and the target folder first, so a refused request leaves the disk untouched,
// then creates the folders and writes five files. The three text files are templates held in raw
// strings and expanded by Fill; the picture and the sound are built byte by byte in memory through
// Put16 and Put32. Both kinds end in Write, which reports its own failures, so main only has to
// stop. The exit code is 0 for success or help, 1 when the disk or folder stands in the way, and 2
// for a bad command line.
const char kGame[] = R"(// @NAME@: a game on the ox engine, made by ox-new. Build and run it with
// the commands in README.md, then change anything here.
//
// A game supplies GameInit (once, at start), GameFrame (every frame while
// SHELL.frame.scene is 1) and AppActivate (the window gained or lost the
// focus). Its title is TITLE in CMakeLists.txt; its --help is below.
#include "ox.h"

using ox::SHELL;

OX_GAME_HELP(
    "@NAME@: a game on the ox engine.\n"
    "Keys: Enter starts and ends a game, the arrow keys move the ship, Space beeps;\n"
    "F12 saves a screenshot, Alt+Enter or F11 switches to full screen, Esc quits.")

namespace {

// The game's own scenes, inside the engine's scene 1.
enum class Scene { Title, Play };

struct Game {
    Scene scene = Scene::Title;
    int ship = 0;             // object number of assets\ship.bmp (0: it did not load)
    int beep = -1;            // sound object number of assets\beep.wav (-1: it did not load)
    float x = 384, y = 284;   // px, the ship's top-left corner
    int played = 0;           // games started, ever: kept in "played.txt"
    int enter = 0, space = 0; // KeyState's records: 0 up, 1 just pressed, 3 held, 2 just released
    int arrows[4] = {};       // Left, Up, Right, Down (key codes 37-40)
};
Game G;

// True in the frame a key goes down; KeyState moves its record on.
bool Pressed(int key, int* record) {
    oxInput::KeyState(key, record);
    return *record == 1;
}

void TitleFrame() {
    oxDraw::FillRect(0, 0, 800, 600, 0x0010);  // raw 5-6-5 pixel values: dark blue
    // Text runs in passes: font, colours (GDI colours 0x00BBGGRR), text, end.
    // Engine strings are Shift-JIS; plain ASCII is the same in both.
    oxText::SetFont(1, 48, 0, 1, 0, 0);       // Gothic, 48 px, bold
    oxText::SetColor(0xFFFFFF, 0x000000, 1);  // white on a transparent background
    oxText::Draw(100, 200, "@NAME@");
    oxText::SetFont(1, 20, 0, 0, 0, 0);
    oxText::SetColor(0x80FFFF, 0x000000, 1);
    oxText::Draw(100, 300, "Enter: play    Esc: quit");
    oxText::ReleaseFont();                    // always end a pass before other drawing
    oxText::Printf(100, 340, "games played: %d", G.played);

    if (Pressed(VK_RETURN, &G.enter)) {
        // The value file sits beside the program (or in the player's data
        // folder when that one is not writable) and survives the program.
        oxSystem::SaveValue("played.txt", ++G.played);
        G.x = 384;
        G.y = 284;
        G.scene = Scene::Play;
    }
}

void PlayFrame() {
    oxDraw::FillRect(0, 0, 800, 600, 0x0200);  // dark green
    // Moves are in pixels per second times the frame delta (seconds), the
    // same speed at any frame rate.
    const float step = 240.0f * SHELL.frame.delta;
    const float dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        oxInput::KeyState(VK_LEFT + k, &G.arrows[k]);
        if (G.arrows[k] & 1) {  // 1 or 3: down
            G.x += dx[k] * step;
            G.y += dy[k] * step;
        }
    }
    if (G.x < 0) G.x = 0;
    if (G.x > 800 - 32) G.x = 800 - 32;
    if (G.y < 40) G.y = 40;
    if (G.y > 600 - 32) G.y = 600 - 32;
    if (Pressed(VK_SPACE, &G.space)) oxSound::Play(G.beep, -1);  // -1: any free mix buffer

    // The ship's black pixels are its colour key: the field shows through.
    oxDraw::Put(static_cast<int>(G.x), static_cast<int>(G.y), G.ship, 0, 0, 32, 32);
    oxText::Printf(10, 10, "ship %d, %d   arrows: move   Space: beep   Enter: back to the title",
                   static_cast<int>(G.x), static_cast<int>(G.y));
    if (Pressed(VK_RETURN, &G.enter)) G.scene = Scene::Title;
}

}  // namespace

void GameInit() {
    // 800 x 600 at 16 bits in a window; also starts text, sound, music and joysticks.
    oxDraw::Screen(800, 600, 1);
    // Files are named from the program's folder, where the build copied assets/.
    G.ship = oxDraw::LoadObject("assets\\ship.bmp", 2);
    G.beep = oxSound::LoadObject("assets\\beep.wav", 2);  // two mix buffers: beeps overlap
    G.played = oxSystem::LoadValue("played.txt");          // 0 the first time
    SHELL.frame.scene = 1;
}

void GameFrame() {
    if (G.scene == Scene::Title) TitleFrame();
    else PlayFrame();
    oxDraw::Flip();  // presents the back buffer
}

void AppActivate(int) {}
)";

// The name lands unquoted as project and target and quoted as the title, which works without
// escaping because GoodName admits no spaces, quotes or semicolons.
const char kCMake[] = R"(# @NAME@, a game on the ox engine: the program with assets/ beside it, or,
# configured with emcmake, its page (see README.md).
cmake_minimum_required(VERSION 3.25)
project(@NAME@ CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(ox REQUIRED)
ox_add_game(@NAME@ SOURCES game.cpp ASSETS assets TITLE "@NAME@")
)";

// Like the other templates, this raw string ends at the first closing parenthesis directly
// followed by a double quote, so the text itself must not contain that pair.
const char kReadme[] = R"(# @NAME@

A game on the ox engine. P is where ox is installed, W where its web
build is installed (`cmake --install build/web --prefix W` in ox's tree).

Build and run:

    cmake -S . -B build -DCMAKE_PREFIX_PATH=P && cmake --build build && ./build/@NAME@

Build for the web and serve it on http://127.0.0.1:8080/:

    emcmake cmake -S . -B build-web -Dox_DIR=W/lib/cmake/ox && cmake --build build-web --target serve

Install (the program and assets/ in PREFIX/lib/@NAME@/, started as PREFIX/bin/@NAME@):

    cmake --install build --prefix PREFIX
)";

// Every "@NAME@" of a template replaced by the name.
std::string Fill(const char* text, const std::string& name) {
    std::string s = text;
    // The search resumes after the inserted name, so inserted text is not scanned again: with the
    // name "abc" and a marker at 3, the next search starts at 6. The 6 passed to replace is the
    // marker's length.
    for (size_t at = s.find("@NAME@"); at != std::string::npos; at = s.find("@NAME@", at + name.size()))
        s.replace(at, 6, name);
    return s;
}

// Low byte first, as BMP and WAVE both need; bits above the 16th are dropped. 0x1234 becomes 34
// 12.
void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}
// The low half goes first, so the whole number is little-endian: 3126 (0x0C36) becomes 36 0C 00
// 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 32 x 32 24-bit BMP: a ship (a yellow arrowhead with a red flame) on black,
// the engine's default colour key.
std::vector<uint8_t> ShipBmp() {
    // BMP rows must fill a multiple of 4 bytes and no padding is written below. A width of 30
    // would give 90-byte rows, each needing 2 more bytes.
    const int w = 32, h = 32, row = w * 3;  // 96 bytes: already a multiple of 4
    std::vector<uint8_t> b{'B', 'M'};
    // File size: 14 bytes of file header, 40 of info header and 96 * 32 = 3072 of pixels, 3126 in
    // all.
    Put32(b, 54 + row * h);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    // A positive height declares the rows bottom-up, so it must agree with the direction of the
    // pixel loop.
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    // Compression 0: plain, uncompressed pixels.
    Put32(b, 0);
    Put32(b, row * h);
    Put32(b, 2835);
    Put32(b, 2835);
    // No palette colours, used or important: 24-bit pixels carry their own.
    Put32(b, 0);
    Put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up rows
        for (int x = 0; x < w; ++x) {
            // Rows 0 and 1 have half = 0 and stay black; row 25 has half = 12 and covers x from 4
            // to 27.
            const int half = y / 2;  // the arrowhead widens downwards
            uint8_t r = 0, g = 0, bl = 0;
            if (y < 26 && x >= 16 - half && x < 16 + half) r = 255, g = 224, bl = 64;
            else if (y >= 26 && x >= 12 && x < 20) r = 255, g = 64, bl = 0;
            // BMP stores each pixel as blue, green, red.
            b.push_back(bl);
            b.push_back(g);
            b.push_back(r);
        }
    }
    return b;
}

// A short beep: 0.15 s of 880 Hz, 16-bit mono PCM at 22050 Hz, faded out.
std::vector<uint8_t> BeepWav() {
    // Multiplying first keeps the integer division useful: 330750 / 100 = 3307 samples, where 15 /
    // 100 alone would be 0.
    const int rate = 22050, n = rate * 15 / 100;
    std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header: 36 + 6614 = 6650 for a file of 6658 bytes.
    Put32(b, 36 + n * 2);
    // Going through std::string leaves out the literal's terminating zero, which would shift every
    // later field.
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, rate);
    // Bytes per second, then bytes per sample frame; both follow from 16-bit mono and must change
    // with the format.
    Put32(b, rate * 2);
    Put16(b, 2);
    Put16(b, 16);
    for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
    Put32(b, n * 2);
    for (int i = 0; i < n; ++i) {
        // Falls from 1 to 1/3307 at the last sample, so the beep ends near silence instead of with
        // a click.
        const double fade = 1.0 - static_cast<double>(i) / n;
        const int v = static_cast<int>(std::lround(12000.0 * fade * std::sin(2 * 3.14159265358979 * 880 * i / rate)));
        // The mask keeps the two's complement pattern of a negative sample: -2 is stored as FE FF.
        Put16(b, static_cast<unsigned>(static_cast<int16_t>(v)) & 0xFFFF);
    }
    return b;
}

bool Write(const fs::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // then. A failed open leaves the stream failed too and ends in the same message.
    f.close();
    if (!f) std::fprintf(stderr, "ox-new: cannot write %s\n", path.c_str());
    return static_cast<bool>(f);
}

// The string is built from the range, not from a C string, so zero bytes in the data survive.
bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return Write(path, std::string(bytes.begin(), bytes.end()));
}

// A name that is at once a program, a CMake target and a folder name.
bool GoodName(const std::string& n) {
    // The empty test must precede n[0]. The cast matters because isalpha is undefined for negative
    // char values, which UTF-8 bytes can be. A leading letter also keeps a name from looking like
    // an option.
    if (n.empty() || n.size() > 64 || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    for (unsigned char c : n)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// Returns the exit code for a bad command line, so main can return the call directly; the help
// branch ignores it and exits with 0.
int Usage() {
    std::fprintf(stderr,
                 "usage: ox-new NAME [FOLDER]\n"
                 "  writes a new game NAME into FOLDER (default ./NAME): game.cpp, CMakeLists.txt,\n"
                 "  assets/ship.bmp, assets/beep.wav and README.md. NAME is letters, digits, '-'\n"
                 "  and '_', starting with a letter.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the argument count, so --help works whatever follows it.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage();
        return 0;
    }
    if (argc < 2 || argc > 3) return Usage();
    const std::string name = argv[1];
    if (!GoodName(name)) {
        std::fprintf(stderr, "ox-new: '%s' cannot name a game: use letters, digits, '-' and '_', starting with a letter\n",
                     name.c_str());
        return 2;
    }
    // Only the name is held to GoodName; an explicit folder may be any path and does not appear in
    // the generated files.
    const fs::path folder = argc == 3 ? fs::path(argv[2]) : fs::path(name);
    std::error_code ec;
    // A missing folder passes, an empty one is reused, and a plain file is refused before is_empty
    // is asked. The error_code overloads return false instead of throwing, so a folder that cannot
    // be listed counts as not empty.
    if (fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec))) {
        std::fprintf(stderr, "ox-new: %s already exists and is not an empty folder; nothing written\n",
                     folder.c_str());
        return 1;
    }
    // Makes the game folder and any missing parents along with assets, which must exist before the
    // two asset files are opened.
    fs::create_directories(folder / "assets", ec);
    if (ec) {
        std::fprintf(stderr, "ox-new: cannot make %s: %s\n", (folder / "assets").c_str(), ec.message().c_str());
        return 1;
    }
    // The first failed write stops the rest, and what was already made stays. As assets/ then
    // exists, another run into the same folder is refused until it is emptied.
    const bool ok = Write(folder / "game.cpp", Fill(kGame, name)) && Write(folder / "CMakeLists.txt", Fill(kCMake, name)) &&
                    Write(folder / "README.md", Fill(kReadme, name)) && Write(folder / "assets" / "ship.bmp", ShipBmp()) &&
                    Write(folder / "assets" / "beep.wav", BeepWav());
    if (!ok) return 1;
    std::printf("ox-new: %s is in %s; %s/README.md says how to build, run, serve and install it\n", name.c_str(),
                folder.c_str(), folder.c_str());
    return 0;
}
