/*
 * Checks half_size on small RGBA pictures: how texels are averaged and rounded, and what size
 * comes out when a side is odd or already one texel.
 */
#include "render/mip_levels.h"

#include <gtest/gtest.h>

namespace ondrivel {
namespace {

// Red and green carry the value while blue stays 0 and alpha 255, so a mix-up of channels would
// show.
std::vector<std::uint8_t> grey(const std::vector<int>& values) {
    std::vector<std::uint8_t> rgba;
    for (int v : values) rgba.insert(rgba.end(), {std::uint8_t(v), std::uint8_t(v), 0, 255});
    return rgba;
}

TEST(MipLevelsTest, EachTexelIsTheRoundedMeanOfTheTwoByTwoItCovers) {
    // 4 x 2: two squares, 0 10 / 20 30 and 100 101 / 102 104.
    const auto src = grey({0, 10, 100, 101, 20, 30, 102, 104});
    const MipLevel m = half_size(src.data(), 4, 2);
    ASSERT_EQ(m.width, 2);
    ASSERT_EQ(m.height, 1);
    ASSERT_EQ(m.rgba.size(), 2u * 4u);
    EXPECT_EQ(m.rgba[0], 15);   // 60 / 4
    EXPECT_EQ(m.rgba[4], 102);  // 407 / 4 = 101.75, rounded
    EXPECT_EQ(m.rgba[2], 0);
    EXPECT_EQ(m.rgba[3], 255);
}

TEST(MipLevelsTest, OddAndThinPicturesShrinkToOneTexel) {
    // Halving rounds down but stops at 1, so 5 gives 2 and 1 stays 1.
    const struct {
        int width, height, half_width, half_height;
    } cases[] = {{3, 3, 1, 1}, {1, 8, 1, 4}, {5, 1, 2, 1}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> src(static_cast<std::size_t>(c.width) * c.height * 4, 200);
        const MipLevel m = half_size(src.data(), c.width, c.height);
        EXPECT_EQ(m.width, c.half_width) << c.width << "x" << c.height;
        EXPECT_EQ(m.height, c.half_height) << c.width << "x" << c.height;
        // A flat picture stays flat at every size.
        for (auto v : m.rgba) EXPECT_EQ(v, 200);
    }
    // A one-texel-wide column averages only the texels it has.
    const auto column = grey({10, 30, 50, 70});
    const MipLevel m = half_size(column.data(), 1, 4);
    ASSERT_EQ(m.rgba.size(), 2u * 4u);
    // (10 + 30) / 2 = 20; dividing by four regardless of the missing neighbours would give 10 and
    // darken thin pictures.
    EXPECT_EQ(m.rgba[0], 20);
    EXPECT_EQ(m.rgba[4], 60);
}

}  // namespace
}  // namespace ondrivel
