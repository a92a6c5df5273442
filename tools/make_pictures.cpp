// Writes the falling-block game's pictures as 24-bit BMP files:
//   bmp/block.bmp  three 40 x 40 tiles side by side (120 x 40), black-bordered
//   bmp/back.bmp   the 800 x 600 background with the playfield marked
// Usage: make_pictures <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width, height;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h, 0) {}
    uint32_t& at(int x, int y) { return rgb[static_cast<size_t>(y) * width + x]; }
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteBmp(const std::string& path, const Picture& p) {
    const int rowBytes = (p.width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * p.height;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + dataSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(p.width));
    Put32(b, static_cast<uint32_t>(p.height));  // bottom-up
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < p.width; ++x) {
            uint32_t c = p.rgb[static_cast<size_t>(y) * p.width + x];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        while (b.size() - start < static_cast<size_t>(rowBytes)) b.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

uint32_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// One tile: a black border (the colour key shows around it), a bevelled body
// and a mark that tells the three tiles apart.
void DrawTile(Picture& p, int ox, int r, int g, int b, int mark) {
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint32_t c;
            if (x < 2 || y < 2 || x >= 38 || y >= 38) {
                c = 0;  // border
            } else if (x < 6 || y < 6) {
                c = Rgb(r + 70, g + 70, b + 70);  // light edge
            } else if (x >= 34 || y >= 34) {
                c = Rgb(r - 70, g - 70, b - 70);  // shadow edge
            } else {
                int shade = (x + y) / 4;
                c = Rgb(r - shade, g - shade, b - shade);
            }
            p.at(ox + x, y) = c;
        }
    // Marks: 0 a dot, 1 a bar, 2 a cross.
    for (int y = 14; y < 26; ++y)
        for (int x = 14; x < 26; ++x) {
            bool on = mark == 0   ? (x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 25
                      : mark == 1 ? (y >= 18 && y < 22)
                                  : (std::abs((x - 14) - (y - 14)) < 2 || std::abs((x - 14) + (y - 14) - 11) < 2);
            if (on) p.at(ox + x, y) = Rgb(255, 255, 255);
        }
}

Picture Blocks() {
    Picture p(120, 40);
    DrawTile(p, 0, 220, 60, 50, 0);    // red
    DrawTile(p, 40, 60, 190, 70, 1);   // green
    DrawTile(p, 80, 70, 110, 230, 2);  // blue
    return p;
}

Picture Background() {
    Picture p(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // A dark blue-grey gradient outside the playfield.
            uint32_t c = Rgb(20 + y / 30, 24 + y / 25, 48 + y / 12);
            bool field = x >= 240 && x < 560;
            if (field) {
                c = Rgb(36, 36, 44);
                if ((x - 240) % 40 == 0 || (x - 240) % 40 == 39) c = Rgb(58, 58, 72);  // column lines
                if (y >= 560) c = ((x - 240) / 40 + y / 40) % 2 ? Rgb(92, 76, 52) : Rgb(110, 92, 62);  // bottom row
                if (y == 559) c = Rgb(200, 170, 90);  // the floor the blocks land on
            }
            if (x == 238 || x == 239 || x == 560 || x == 561) c = Rgb(180, 180, 200);  // walls
            p.at(x, y) = c;
        }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!WriteBmp(dir + "/block.bmp", Blocks()) || !WriteBmp(dir + "/back.bmp", Background())) {
        std::fprintf(stderr, "make_pictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
