#include "mission/ReadoutFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace ondrivel {
namespace {

TEST(ReadoutFormatTest, RoundsToAtLeastTwoDigits) {
    const std::pair<double, const char*> cases[] = {
        {7.2, "07"}, {99.7, "100"}, {0.0, "00"},   {1000.0, "1000"},   {210.0, "210"},
        {2.5, "03"}, {-3.4, "-03"}, {12.49, "12"}, {85.0000001, "85"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(format00(v), text) << v;
}

TEST(ReadoutFormatTest, WritesWhatPrintfWould) {
    // Round the edges of the direct path (one and two digits, signs, the largest whole numbers
    // it takes) and past it, against printf's own rounding and padding.
    const double cases[] = {0.0,  -0.0,  0.49,  -0.49, 0.5,    -0.5,      9.49,   9.5,
                            -9.5, 10.0,  -10.0, 99.5,  1e6,    -123456.7, 4.5e14, 9.99e14,
                            1e15, -1e15, 1e20,  -3e18, 2.5e-9, 1e300};
    for (double v : cases) {
        const double r = std::round(v);
        char want[48];  // as wide as the readout takes
        std::snprintf(want, sizeof want, r < 0 ? "-%02.0f" : "%02.0f", std::abs(r));
        EXPECT_EQ(format00(v), want) << v;
    }
}

}  // namespace
}  // namespace ondrivel
