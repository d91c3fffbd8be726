// The world has no edge: the sea and the ground past the terrain go on without end, the
// aeroplane's altimeter reads them right wherever it is, and a flight out, however far, ends
// on one of them.
#include <gtest/gtest.h>

#include <cmath>

#include "objectives/WayPointer.h"
#include "platform/input.h"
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

// The solid ground under (x, z): the terrain over its square, the flat ground 26 below the water
// level beyond it.
float ground_under(const WorldLayout& w, float x, float z) {
    if (std::max(std::abs(x), std::abs(z)) > w.half_size) return w.water_level - 26.0f;
    return terrain_height(w, x, z);
}

// Flown straight out at full throttle with the stick centred, in each compass direction, on a
// hills and a beach level, with the tank filled for 20 s: nothing is lost on the way out (the
// where-to-go line only says to turn back), the engine is cut far past the terrain's edge, and
// the glide ends in a crash on the ground beyond it or in the sea, never below either.
struct Outward {
    int level;
    int heading;  // degrees, 0 = +Z
};

class FlyOut : public GameplayTest, public ::testing::WithParamInterface<Outward> {};

TEST_P(FlyOut, TheGlideAfterTheEngineCutEndsOnTheGroundOrInTheSea) {
    const Outward o = GetParam();
    GameManager& g = fly(o.level);
    const bool hills = o.level == 1;
    const WorldLayout& w = world_layout(hills ? Scenery::Hills : Scenery::Beach);
    ASSERT_GT(g.mission_area, 0.0f);
    g.LevelTime = 20;
    const float h = glm::radians(static_cast<float>(o.heading));
    const Vec3 dir(std::sin(h), 0.0f, std::cos(h));
    // Start 300 units inside the area's edge, level at cruise, high over any hill.
    const float r = (g.mission_area - 300.0f) / std::max(std::abs(dir.x), std::abs(dir.z));
    GameObject& plane = *g.CurrentPlane;
    plane.transform().set_position(dir * r + Vec3(0.0f, hills ? 450.0f : 150.0f, 0.0f));
    plane.transform().set_rotation(
        quat_from_euler(Vec3(0.0f, static_cast<float>(o.heading), 0.0f)));
    plane.get_component<Rigidbody>()->set_velocity(dir * 110.0f);
    Aeroplane* model = plane.get_component<Aeroplane>();
    auto* pointer = engine->find_component<WayPointer>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(pointer, nullptr);

    bool told_to_turn_back = false;
    float cut_at_distance = -1.0f;  // from the origin, flat
    float lowest_over_ground = 1e9f;
    for (int frame = 0; frame < 60 * 240 && !active("MF_Panel"); ++frame) {
        engine->input().set_axis(controls::kThrottleAxis, 1.0f);
        runner.run_frames(1);
        const Vec3 p = plane.transform().position();
        if (!g.engine_cut) {
            ASSERT_EQ(g.failure_cause, FailureCause::None) << "lost before the engine cut";
            ASSERT_FALSE(active("MF_Panel"));
        } else if (cut_at_distance < 0.0f) {
            cut_at_distance = std::hypot(p.x, p.z);
        }
        told_to_turn_back |=
            pointer->turning_back() && pointer->readout().find("TURN BACK") != std::string::npos;
        lowest_over_ground = std::min(lowest_over_ground, p.y - ground_under(w, p.x, p.z));
        EXPECT_GE(model->altitude(), 0.0f);
    }
    ASSERT_TRUE(active("MF_Panel")) << "still flying after four minutes";
    EXPECT_GT(cut_at_distance, w.half_size + 1000.0f);
    EXPECT_TRUE(told_to_turn_back);
    EXPECT_EQ(count("banner \"Turn back\""), 0);  // the banner keeps the rules' own texts
    EXPECT_EQ(g.FailureReason->text,
              hills ? "You crashed into the ground." : "You landed in the water.");
    const Vec3 p = plane.transform().position();
    EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), w.half_size) << "came down inside";
    EXPECT_GT(lowest_over_ground, -1.0f) << "sank into the ground";
}

INSTANTIATE_TEST_SUITE_P(HillsAndBeach, FlyOut,
                         ::testing::Values(Outward{1, 0}, Outward{1, 45}, Outward{1, 90},
                                           Outward{1, 135}, Outward{1, 180}, Outward{1, 225},
                                           Outward{1, 270}, Outward{1, 315}, Outward{7, 0},
                                           Outward{7, 45}, Outward{7, 90}, Outward{7, 135},
                                           Outward{7, 180}, Outward{7, 225}, Outward{7, 270},
                                           Outward{7, 315}),
                         [](const ::testing::TestParamInfo<Outward>& i) {
                             return "level" + std::to_string(i.param.level) + "_heading" +
                                    std::to_string(i.param.heading);
                         });

}  // namespace
}  // namespace ondrivel
