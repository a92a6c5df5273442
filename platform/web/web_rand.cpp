// rand() and srand() as the desktop's C library has them. The effects that
// scatter pixels (jitter, fire, glow, random wipes) draw from rand(), and a
// web page must draw the same picture as the desktop build for the same
// seed; the page's own C library has a different generator. This is the
// additive feedback generator r[i] = r[i-3] + r[i-31], seeded through the
// minimal standard generator and run 310 steps before its first output.
#include <cstdint>
#include <cstdlib>

namespace {

struct RandState {
    int32_t table[34];  // the last 34 values, as a ring
    int next;           // where the next value goes
    bool seeded;        // srand has run (else the first rand seeds with 1)
};
RandState RNG;

int32_t Step() {
    const int i = RNG.next;
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(RNG.table[(i + 34 - 31) % 34]) +
                                           static_cast<uint32_t>(RNG.table[(i + 34 - 3) % 34]));
    RNG.table[i] = v;
    RNG.next = (i + 1) % 34;
    return v;
}

void Seed(unsigned seed) {
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    int32_t r[34];
    r[0] = word;
    for (int i = 1; i < 31; ++i) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method).
        const long hi = word / 127773, lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        r[i] = word;
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (int i = 0; i < 34; ++i) RNG.table[i] = r[i];
    RNG.next = 0;
    RNG.seeded = true;
    for (int i = 34; i < 344; ++i) Step();
}

}  // namespace

extern "C" {

void srand(unsigned seed) { Seed(seed); }

int rand(void) {
    if (!RNG.seeded) Seed(1);
    return static_cast<int>(static_cast<uint32_t>(Step()) >> 1);
}

}  // extern "C"
