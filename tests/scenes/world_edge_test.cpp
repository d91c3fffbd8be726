// The world has no edge: the sea and the ground past the terrain go on without end, and the
// aeroplane's altimeter reads them right wherever it is.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/gameplay_fixture.h"
#include "scenes/world_layout.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

// The aeroplane held still (kinematic) at each point of a line from over the scenery to far past
// its edge; the altitude it measures there. Over open sea it is the height above the water's
// face, 0.5 above the surface; past a hills terrain, above the flat ground 26 below the lakes.
TEST_F(GameplayTest, AltimeterReadsTheSeaAndTheGroundBeyondTheEdgeAnywhere) {
    const struct {
        int level;
        Scenery scenery;
        float surface;  // of the water's face, or of the ground beyond the edge
    } cases[] = {{7, Scenery::Beach, 0.5f}, {1, Scenery::Hills, -26.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameManager& g = fly(c.level);
        const WorldLayout& w = world_layout(c.scenery);
        GameObject& plane = *g.CurrentPlane;
        plane.get_component<Rigidbody>()->is_kinematic = true;
        Aeroplane* model = plane.get_component<Aeroplane>();
        ASSERT_NE(model, nullptr);
        int checked = 0;
        for (int i = 0; i <= 120; ++i) {
            // Out along a slanting line to six times the terrain's half-width.
            const float r = 6.0f * w.half_size * static_cast<float>(i) / 120.0f;
            const Vec3 at(0.8f * r + 130.0f, 180.0f + 3.0f * static_cast<float>(i % 7), -0.6f * r);
            const bool beyond = std::max(std::abs(at.x), std::abs(at.z)) > w.half_size + 60.0f;
            const bool open_sea = w.sea && terrain_height(w, at.x, at.z) < w.water_level - 2.0f;
            if (!beyond && !open_sea) continue;
            plane.transform().set_position(at);
            runner.run_frames(2);  // at least one physics step measures
            EXPECT_NEAR(model->altitude(), at.y - c.surface, 0.01f) << at.x << "," << at.z;
            ++checked;
        }
        EXPECT_GT(checked, 60);
    }
}

}  // namespace
}  // namespace ondrivel
