// Row kernels of rotation: the scalar rule and its vector forms.
#include "engine/effects/rotate_kernels.h"

#include <climits>

namespace oxDraw::rotate {

void RotateRowScalar(const RotateRow& r, uint16_t* d, int n) {
    int64_t U = r.u0, V = r.v0;
    for (int i = 0; i < n; ++i, U += r.c, V += r.s) {
        const int64_t u = U / 360 - r.ox, v = V / 360 - r.oy;
        if (static_cast<uint64_t>(u) >= static_cast<uint64_t>(r.sw) ||
            static_cast<uint64_t>(v) >= static_cast<uint64_t>(r.sh))
            continue;
        const uint16_t p = r.source[v * r.step + u];
        if (p != 0) d[i] = p;
    }
}

bool RotateRowFits(const RotateRow& r, int n) {
    auto fits = [](int64_t v) { return v > INT_MIN / 2 && v < INT_MAX / 2; };
    const int64_t lastU = r.u0 + static_cast<int64_t>(n) * r.c, lastV = r.v0 + static_cast<int64_t>(n) * r.s;
    return fits(r.u0) && fits(r.v0) && fits(lastU) && fits(lastV) && fits(r.ox) && fits(r.oy);
}

void RotateRowSse2(const RotateRow& r, uint16_t* d, int n) { RotateRowScalar(r, d, n); }
void RotateRowAvx2(const RotateRow& r, uint16_t* d, int n) { RotateRowScalar(r, d, n); }

namespace {
bool allowAvx2 = true;
}

void AllowAvx2ForTest(bool allow) { allowAvx2 = allow; }

RotateRowFn RotateRowVector() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && allowAvx2 ? RotateRowAvx2 : RotateRowSse2;
}

}  // namespace oxDraw::rotate
