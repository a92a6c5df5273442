// The page's rand() gives the desktop C library's numbers, so effects that
// scatter pixels draw the same picture in both builds. The expected values
// are what the desktop's rand() returned for these seeds.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Known {
    unsigned seed;
    int first[4];
    int thousandth;  // the 1000th number after the seed
};

TEST(WebRand, SameNumbersAsTheDesktop) {
    const Known known[] = {
        {0, {1804289383, 846930886, 1681692777, 1714636915}, 1143565421},
        {1, {1804289383, 846930886, 1681692777, 1714636915}, 1143565421},
        {42, {71876166, 708592740, 1483128881, 907283241}, 896784309},
        {2147483648u, {1336741213, 1210407648, 1447044896, 337392383}, 193932953},
        {4294967295u, {254925627, 1205188300, 366127624, 1401405153}, 1892540048},
    };
    for (const Known& k : known) {
        std::srand(k.seed);
        for (int v : k.first) EXPECT_EQ(std::rand(), v) << "seed " << k.seed;
        for (int i = 0; i < 995; ++i) (void)std::rand();
        EXPECT_EQ(std::rand(), k.thousandth) << "seed " << k.seed;
    }
}

}  // namespace
