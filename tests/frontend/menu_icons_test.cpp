#include "frontend/menu_icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ondrivel {
namespace {

// Coverage of a w x h box with corners of radius r at pixel (x, y), from 4 x 4 samples each.
float box_coverage(int x, int y, float w, float h, float r) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4;
            const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4;
            const float dx = std::max(std::abs(px - 0.5f * w) - (0.5f * w - r), 0.0f);
            const float dy = std::max(std::abs(py - 0.5f * h) - (0.5f * h - r), 0.0f);
            if (dx * dx + dy * dy <= r * r) ++hits;
        }
    return static_cast<float>(hits) / 16.0f;
}

TEST(MenuIconsTest, RoundedBoxesAreWhiteWithTheirCornersCutSoftly) {
    struct Case {
        int w, h;
        float radius;
    };
    const Case cases[] = {{40, 24, 8.0f},  {7, 31, 3.3f}, {24, 24, 12.0f},
                          {50, 10, 99.0f},  // the radius is at most half the shorter side
                          {16, 9, 0.0f},   {1, 1, 0.5f}};
    for (const auto& c : cases) {
        const auto img = icons::rounded_box(c.w, c.h, c.radius);
        ASSERT_EQ(img->width, c.w);
        ASSERT_EQ(img->height, c.h);
        EXPECT_FALSE(img->repeat);
        const float r = std::min(c.radius, 0.5f * std::min(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Vec4 p = img->pixel(x, y);
                EXPECT_EQ(p, Vec4(1.0f, 1.0f, 1.0f, p.w)) << c.w << "x" << c.h;
                const float want = std::lround(box_coverage(x, y, c.w, c.h, r) * 255.0f) / 255.0f;
                ASSERT_EQ(p.w, want)
                    << c.w << "x" << c.h << " r " << c.radius << " at " << x << "," << y;
            }
    }
    // A square corner where the radius is 0, and a cut one where it is not.
    EXPECT_EQ(icons::rounded_box(16, 9, 0.0f)->pixel(0, 0).w, 1.0f);
    EXPECT_EQ(icons::rounded_box(40, 24, 8.0f)->pixel(0, 0).w, 0.0f);
    EXPECT_EQ(icons::rounded_box(40, 24, 8.0f)->pixel(20, 0).w, 1.0f);
}

TEST(MenuIconsTest, RoundedBoxesOfOneSizeShareOneImageDrawnWhenFirstShown) {
    icons::RoundedBoxes boxes(2.0f);
    const auto a = boxes.box(Vec2(30, 12), 4.0f);
    EXPECT_EQ(a->width, 60);  // drawn at twice the size it is shown
    EXPECT_EQ(a->height, 24);
    EXPECT_EQ(boxes.box(Vec2(30, 12), 4.0f), a);
    EXPECT_NE(boxes.box(Vec2(30, 12), 5.0f), a);
    EXPECT_FALSE(a->drawn());
    EXPECT_EQ(a->pixel(0, 0).w, 0.0f);
    EXPECT_TRUE(a->drawn());
}

}  // namespace
}  // namespace ondrivel
