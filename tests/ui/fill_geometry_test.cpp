/*
 * Checks the triangles that cover part of a unit square for a fill method, origin, direction and
 * amount. The square has y growing upwards, so the top is y = 1. Shape is tested by two helpers
 * that need each other: area() tells how much is covered, all_within() where it lies. The last
 * test covers the clamping of the amount kept by the image component itself.
 */
#include "ui/fill_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrivel {
namespace {

// Adds up half the cross product of two edges of each triangle, which is positive when the corners
// run anticlockwise. It also checks the winding as it goes, so each caller tests that too; the
// small tolerance lets triangles of no area pass. Overlapping triangles count twice and so push
// the sum too high.
float area(const std::vector<Vec2>& t) {
    float a = 0.0f;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
        const float cross = u.x * v.y - u.y * v.x;
        EXPECT_GE(cross, -1e-6f) << "triangle " << i / 3 << " winds clockwise";
        a += 0.5f * cross;
    }
    return a;
}

// An empty list passes, so this says nothing about coverage unless the area is checked too.
bool all_within(const std::vector<Vec2>& t, Vec2 min, Vec2 max) {
    for (const Vec2& p : t)
        if (p.x < min.x - 1e-5f || p.y < min.y - 1e-5f || p.x > max.x + 1e-5f ||
            p.y > max.y + 1e-5f)
            return false;
    return true;
}

TEST(FillGeometryTest, LinearFillsCoverTheirFractionFromTheOrigin) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        Vec2 min, max;  // the covered box
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.3f, {0, 0}, {0.3f, 1}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.3f, {0.7f, 0}, {1, 1}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.25f, {0, 0}, {1, 0.25f}},
        {FillMethod::Vertical, FillOrigin::Top, 0.25f, {0, 0.75f}, {1, 1}},
        {FillMethod::Horizontal, FillOrigin::Left, 1.0f, {0, 0}, {1, 1}},
        // Out of range amounts are clamped.
        {FillMethod::Vertical, FillOrigin::Bottom, 7.0f, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        const auto t = fill_triangles(c.method, c.origin, true, c.amount);
        // For the fill from the right, (1, 1) - (0.7, 0) is 0.3 x 1, so the area must be 0.3.
        const Vec2 size = glm::min(c.max, Vec2(1)) - c.min;
        EXPECT_NEAR(area(t), size.x * size.y, 1e-5f);
        EXPECT_TRUE(all_within(t, c.min, c.max));
    }
    // A zero amount gives no triangles at all, not flat ones, and a negative amount is treated as
    // zero.
    EXPECT_TRUE(fill_triangles(FillMethod::Horizontal, FillOrigin::Left, true, 0.0f).empty());
    EXPECT_TRUE(fill_triangles(FillMethod::Radial360, FillOrigin::Top, true, -1.0f).empty());
}

TEST(FillGeometryTest, RadialFillCoversEqualEighthsPerEighthOfATurn) {
    for (FillOrigin origin :
         {FillOrigin::Bottom, FillOrigin::Right, FillOrigin::Top, FillOrigin::Left}) {
        for (bool clockwise : {true, false}) {
            for (int k = 1; k <= 8; ++k) {
                // Each eighth of a turn, from the middle of a side to a corner, sweeps a right
                // triangle with both legs 0.5, so its area is 0.125 and the area equals the
                // amount. Between these steps the two differ, so other fractions could not be
                // tested this way.
                const float amount = k / 8.0f;
                const auto t = fill_triangles(FillMethod::Radial360, origin, clockwise, amount);
                EXPECT_NEAR(area(t), amount, 1e-4f)
                    << "origin " << static_cast<int>(origin) << " cw " << clockwise << " k " << k;
                EXPECT_TRUE(all_within(t, Vec2(0), Vec2(1)));
            }
        }
    }
}

TEST(FillGeometryTest, RadialFillTurnsTheRightWay) {
    // From the top, a quarter clockwise is the top right quarter; anticlockwise the top left.
    const auto cw = fill_triangles(FillMethod::Radial360, FillOrigin::Top, true, 0.25f);
    // The area for these same arguments is checked by the test above at k = 2, so the bounds are
    // enough here to tell the quarters apart.
    EXPECT_TRUE(all_within(cw, Vec2(0.5f, 0.5f), Vec2(1, 1)));
    const auto ccw = fill_triangles(FillMethod::Radial360, FillOrigin::Top, false, 0.25f);
    EXPECT_TRUE(all_within(ccw, Vec2(0, 0.5f), Vec2(0.5f, 1)));
    // Half from the left, clockwise: the upper half (left, up over the top, to the right).
    const auto half = fill_triangles(FillMethod::Radial360, FillOrigin::Left, true, 0.5f);
    EXPECT_TRUE(all_within(half, Vec2(0, 0.5f), Vec2(1, 1)));
    // A sliver between corners is a single triangle whose area grows with the angle's tangent.
    const float a =
        area(fill_triangles(FillMethod::Radial360, FillOrigin::Top, true, 1.0f / 16.0f));
    // One sixteenth of a turn is pi / 8. The triangle has a leg of 0.5 up to the top edge and one
    // of 0.5 * tan(pi / 8) along it, so its area is about 0.0518, not 0.0625.
    EXPECT_NEAR(a, 0.5f * 0.5f * std::tan(3.14159265f / 8.0f) * 0.5f, 1e-4f);
}

TEST(FillGeometryTest, FillAmountIsClampedOnTheImage) {
    UiImage img;
    img.set_fill_amount(0.4f);
    EXPECT_FLOAT_EQ(img.fill_amount(), 0.4f);
    // 0.4 - 0.5 is below zero and must be stored as 0.
    img.set_fill_amount(img.fill_amount() - 0.5f);
    EXPECT_EQ(img.fill_amount(), 0.0f);
    img.set_fill_amount(3.0f);
    EXPECT_EQ(img.fill_amount(), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp can let it through; it has to end up as
    // 0.
    img.set_fill_amount(std::nanf(""));
    EXPECT_EQ(img.fill_amount(), 0.0f);
}

}  // namespace
}  // namespace ondrivel
