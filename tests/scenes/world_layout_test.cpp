/*
 * Checks the generated terrain of the Hills and Beach layouts through height queries alone, with
 * no engine or physics running. Each test takes a layout from world_layout and compares
 * terrain_height or a TerrainSampler with the layout's own airfields, lakes, islands and water
 * level. The sampler is first held equal to terrain_height, so the bounds test can rely on it for
 * its dense sweep.
 */
#include "scenes/world_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ondrivel {
namespace {

TEST(WorldLayoutTest, RunwaysAreFlatAtTheirAirfieldHeight) {
    for (Scenery s : {Scenery::Hills, Scenery::Beach}) {
        const auto& w = world_layout(s);
        for (const auto& a : w.airfields) {
            const float h = glm::radians(a.heading);
            const Vec3 along(std::sin(h), 0, std::cos(h));
            // The points run along the centre line from end to end: for a length of 1000, t = -0.5
            // lies 500 behind the centre. Both end points must still count as runway.
            for (float t : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
                const Vec3 p = a.centre + along * (t * a.length);
                EXPECT_NEAR(terrain_height(w, p.x, p.z), a.centre.y, 1e-3f);
                EXPECT_TRUE(on_runway(w, p.x, p.z));
            }
            EXPECT_GT(a.centre.y, w.water_level - 1e-3f);  // never under water
        }
    }
}

TEST(WorldLayoutTest, ASamplerGivesTheSameHeightsBitForBit) {
    // The physics heightfield is sampled, single points are not: they must agree exactly, on
    // runways, on their approaches and far off, for a world with turned runways too.
    WorldLayout turned = world_layout(Scenery::Hills);
    // Only the headings of the copy change, and the sampler is built afterwards, so it sees the
    // turned runways.
    for (auto& a : turned.airfields) a.heading += 37.3f;
    for (const WorldLayout* w : {&world_layout(Scenery::Hills), &world_layout(Scenery::Beach),
                                 static_cast<const WorldLayout*>(&turned)}) {
        const TerrainSampler sample(*w);
        // ASSERT_EQ compares the floats exactly and leaves the test at the first mismatch, which
        // keeps a broken sampler from reporting every grid point.
        for (float x = -w->half_size; x <= w->half_size; x += 97.0f)
            for (float z = -w->half_size; z <= w->half_size; z += 89.0f)
                ASSERT_EQ(sample.height(x, z), terrain_height(*w, x, z)) << x << ", " << z;
    }
}

TEST(WorldLayoutTest, BoundsHoldEveryHeightAndTheLowestAndHighestComeNear) {
    // The physics centres the terrain on these bounds before any height is made.
    for (Scenery s : {Scenery::Hills, Scenery::Beach}) {
        const auto& w = world_layout(s);
        const TerrainBounds b = terrain_bounds(w);
        const TerrainSampler sample(w);
        float low = 1e9f, high = -1e9f;
        for (float x = -w.half_size; x <= w.half_size; x += 30.0f)
            for (float z = -w.half_size; z <= w.half_size; z += 30.0f) {
                const float h = sample.height(x, z);
                low = std::min(low, h);
                high = std::max(high, h);
            }
        // The grid can step over a peak or a pit, so the sampled range may be narrower than the
        // bounds but never wider. With a highest sample of 300, b.high may be from 300 up to just
        // under 420.
        EXPECT_GE(low, b.low);
        EXPECT_LE(high, b.high);
        // Not so loose that the bounds say nothing.
        EXPECT_LT(low - b.low, 40.0f);
        EXPECT_LT(b.high - high, 120.0f);
    }
}

TEST(WorldLayoutTest, LakesAndSeaLieBelowTheWaterLine) {
    const auto& hills = world_layout(Scenery::Hills);
    // Lake and island centres are flat map points, so their y is the world's z.
    for (const auto& l : hills.lakes)
        EXPECT_LT(terrain_height(hills, l.centre.x, l.centre.y), hills.water_level);
    const auto& beach = world_layout(Scenery::Beach);
    EXPECT_LT(terrain_height(beach, 6500, -6500), beach.water_level);
    for (const auto& i : beach.islands)
        EXPECT_GT(terrain_height(beach, i.centre.x, i.centre.y), beach.water_level) << i.centre.x;
    EXPECT_FALSE(on_runway(beach, 6500, -6500));
}

TEST(WorldLayoutTest, HillsAreHillyAwayFromTheAirfields) {
    const auto& w = world_layout(Scenery::Hills);
    float lo = 1e9f, hi = -1e9f;
    for (float x = -5000; x <= 5000; x += 250)
        for (float z = -5000; z <= 5000; z += 250) {
            const float h = terrain_height(w, x, z);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    EXPECT_GT(hi - lo, 150.0f);
    EXPECT_LT(hi, 400.0f);
}

}  // namespace
}  // namespace ondrivel
