#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircraft/flight_model.h"
#include "gameplay_fixture.h"
#include "scenes/world_layout.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

class AltitudeTest : public GameplayTest {};

// The altimeter's ray straight down meets the terrain and the planes of the sea and the land
// beyond the edge by arithmetic: it must read what Bullet's own ray reads, on runways, lakes,
// sea, hills and past the terrain's edge, in both sceneries.
TEST_F(AltitudeTest, TheGroundBelowReadsAsBulletsRayReadsIt) {
    for (const int level : {1, 7}) {
        GameManager& g = fly(level);
        const WorldLayout& w = world_layout(MissionCatalogue::scenery(level));
        GameObject* plane = g.CurrentPlane.get();
        ASSERT_NE(plane, nullptr);
        RayQuery q;
        q.ignore = plane;
        q.trigger_layers = 1u << kWaterLayer;

        std::vector<Vec2> spots;
        const float edge = w.half_size + 1500.0f;  // beyond the terrain too
        for (float x = -edge; x <= edge; x += 377.3f)
            for (float z = -edge; z <= edge; z += 411.7f) spots.emplace_back(x, z);
        for (const auto& a : w.airfields) spots.emplace_back(a.centre.x + 3.0f, a.centre.z - 7.0f);
        for (const auto& l : w.lakes) spots.push_back(l.centre);
        int grounds = 0, others = 0;
        for (const Vec2& s : spots)
            for (const float above : {2.5f, 60.0f, 900.0f}) {
                const float ground = std::max(terrain_height(w, s.x, s.y), w.water_level);
                const Vec3 from(s.x, ground + above, s.y);
                RaycastHit ours, bullets;
                const bool hit = physics::raycast(*engine, from, Vec3(0, -1, 0), 5000, &ours, q);
                ASSERT_EQ(hit, physics->raycast_by_bullet(from, Vec3(0, -1, 0), 5000, &bullets, q))
                    << level << " at " << s.x << ", " << s.y << " +" << above;
                if (!hit) continue;
                const std::string where = std::to_string(level) + " at " + std::to_string(s.x) +
                                          ", " + std::to_string(s.y) + " +" + std::to_string(above);
                EXPECT_NEAR(ours.distance, bullets.distance, 0.05f) << where;
                EXPECT_NEAR(ours.point.y, bullets.point.y, 0.05f) << where;
                EXPECT_EQ(ours.object, bullets.object) << where << " " << bullets.object->name();
                const std::string& name = ours.object->name();
                const bool arithmetic =
                    name == "Terrain" || name == "SkirtGround" || name == "SeaWater";
                // (What stands on the ground is Bullet's own ray, only shorter.)
                if (arithmetic) {
                    EXPECT_NEAR(glm::dot(ours.normal, bullets.normal), 1.0f, 1e-3f) << where;
                }
                (arithmetic ? grounds : others)++;
            }
        // Both kinds of ground were met, and the boxes on them (runways, lakes) too.
        EXPECT_GT(grounds, 100) << level;
        EXPECT_GT(others, 3) << level;

        // The flight model reads the same: its aeroplane over the sea or a lake at 40 up.
        const Vec2 wet = w.sea ? Vec2(w.airfields[0].centre.x + 2500.0f, w.airfields[0].centre.z)
                               : w.lakes[0].centre;
        plane->transform().set_position(Vec3(wet.x, w.water_level + 40.0f, wet.y));
        auto* fm = plane->get_component<FlightModel>();
        fm->measure_altitude();
        RaycastHit bullets;
        ASSERT_TRUE(physics->raycast_by_bullet(plane->transform().position(), Vec3(0, -1, 0), 5000,
                                               &bullets, q));
        EXPECT_NEAR(fm->altitude(), bullets.distance, 0.02f) << level;
        EXPECT_NEAR(fm->altitude(), 39.5f, 0.02f) << level << ": the water's top is at +0.5";
        engine->shutdown();
    }
}

}  // namespace
}  // namespace ondrivel
