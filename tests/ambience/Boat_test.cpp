#include "ambience/Boat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

TEST_F(EngineTest, BoatBobsAboutItsRestHeightAndRollsAheadOfIt) {
    auto& o = engine->create_object("Boat");
    o.transform().set_position(Vec3(40.0f, 2.0f, -7.0f));
    o.transform().set_local_euler_angles(Vec3(0.0f, 120.0f, 0.0f));
    auto& boat = o.add_component<Boat>();
    // A second boat in a fleet that is moved, turned and scaled: it bobs straight up in the
    // world all the same.
    auto& fleet = engine->create_object("Fleet");
    fleet.transform().set_position(Vec3(-300.0f, 5.0f, 80.0f));
    fleet.transform().set_local_euler_angles(Vec3(10.0f, 35.0f, -20.0f));
    fleet.transform().set_local_scale(Vec3(2.0f, 0.5f, 1.5f));
    auto& other = engine->create_object("Boat2", &fleet);
    other.transform().set_position(Vec3(-280.0f, 3.0f, 95.0f));
    other.add_component<Boat>();
    // Nothing drawn (a headless flight): they keep still.
    const Vec3 rest = o.transform().position(), rest2 = other.transform().position();
    runner.run_frames(30);
    EXPECT_EQ(o.transform().position(), rest);
    EXPECT_EQ(other.transform().position(), rest2);
    engine->set_renderer([] {});
    float low = 1e9f, high = -1e9f, roll_low = 1e9f, roll_high = -1e9f;
    double peak_height_t = -1.0, peak_roll_t = -1.0;
    // Twice round the wave (2 pi s at the default speed), frame by frame.
    while (engine->time().time() < 4.0 * 3.14159265) {
        runner.run_frames(1);
        const double t = engine->time().time();
        const Vec3 p = o.transform().position();
        const Vec3 e = o.transform().local_euler_angles();
        const float roll = e.z > 180.0f ? e.z - 360.0f : e.z;
        ASSERT_NEAR(p.y, 2.0f + 0.2f * std::sin(t), 1e-4f) << t;
        ASSERT_NEAR(roll, 3.0f * std::sin(t + 1.5), 1e-3f) << t;
        ASSERT_FLOAT_EQ(p.x, 40.0f);
        ASSERT_FLOAT_EQ(p.z, -7.0f);
        ASSERT_NEAR(e.y, 120.0f, 1e-3f) << "heading kept";
        const Vec3 q = other.transform().position();
        ASSERT_NEAR(q.y, 3.0f + 0.2f * std::sin(t), 1e-3f) << t;
        ASSERT_NEAR(q.x, -280.0f, 1e-3f) << t;
        ASSERT_NEAR(q.z, 95.0f, 1e-3f) << t;
        if (p.y > high) high = p.y, peak_height_t = t;
        if (roll > roll_high) roll_high = roll, peak_roll_t = t;
        low = std::min(low, p.y);
        roll_low = std::min(roll_low, roll);
    }
    EXPECT_FLOAT_EQ(boat.orgY, 2.0f);
    EXPECT_NEAR(high, 2.2f, 1e-3f);
    EXPECT_NEAR(low, 1.8f, 1e-3f);
    EXPECT_LE(roll_high, 3.0f + 1e-4f);
    EXPECT_NEAR(roll_high, 3.0f, 1e-3f);
    EXPECT_NEAR(roll_low, -3.0f, 1e-3f);
    // Each reaches its top once a turn; the roll gets there 1.5 radians (seconds) sooner.
    const double lead = std::fmod(peak_height_t - peak_roll_t + 2.0 * 3.14159265, 2.0 * 3.14159265);
    EXPECT_NEAR(lead, 1.5, 0.05);
}

}  // namespace
}  // namespace ondrivel
