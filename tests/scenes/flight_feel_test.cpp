// How the aeroplanes feel on the keyboard, flown through the real flight panel: Left held for
// three seconds at cruise is a firm turn that keeps its height, a tap a gentle one, for every
// aeroplane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "aircraft/aeroplane_tuning.h"
#include "platform/input.h"
#include "scenes/gameplay_fixture.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

float heading_of(const GameObject& o) {
    const Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z);
}

class KeyboardTurn : public GameplayTest, public ::testing::WithParamInterface<int> {
  protected:
    // Degrees turned to the left in four seconds from level flight at cruise, Left held for
    // `frames` frames at the start.
    float left_press_turn(GameObject& plane, float cruise, int frames) {
        plane.transform().set_position(Vec3(0.0f, 700.0f, 0.0f));
        plane.transform().set_rotation(Quat(1, 0, 0, 0));
        plane.get_component<Rigidbody>()->set_velocity(Vec3(0.0f, 0.0f, cruise));
        plane.get_component<Rigidbody>()->set_angular_velocity(Vec3(0.0f));
        runner.run_frames(30);
        float turned = 0.0f, last = heading_of(plane);
        engine->input().feed_key("Left", true);
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == frames) engine->input().feed_key("Left", false);
            runner.run_frames(1);
            const float h = heading_of(plane);
            float d = h - last;
            if (d > glm::pi<float>()) d -= glm::two_pi<float>();
            if (d < -glm::pi<float>()) d += glm::two_pi<float>();
            turned += d;
            last = h;
        }
        return -glm::degrees(turned);
    }
};

TEST_P(KeyboardTurn, LeftHeldThreeSecondsAtCruiseTurnsNinetyDegreesAndKeepsHeight) {
    const int number = GetParam();
    GameManager& g = fly(1, number);
    GameObject& plane = *g.CurrentPlane;
    const AeroplaneTuning t = aeroplane_tuning(number);
    // Level at top speed, high over the hills, engine opening up to full.
    plane.transform().set_position(Vec3(0.0f, 700.0f, 0.0f));
    plane.transform().set_rotation(Quat(1, 0, 0, 0));
    plane.get_component<Rigidbody>()->set_velocity(Vec3(0.0f, 0.0f, t.max_speed));
    Input& in = engine->input();
    in.feed_key("R", true);
    run_seconds(2.0);
    in.feed_key("R", false);
    run_seconds(0.5);

    const float y0 = plane.transform().position().y;
    float turned = 0.0f, last = heading_of(plane);
    in.feed_key("Left", true);
    for (int frame = 0; frame < 180; ++frame) {
        runner.run_frames(1);
        const float h = heading_of(plane);
        float d = h - last;
        if (d > glm::pi<float>()) d -= glm::two_pi<float>();
        if (d < -glm::pi<float>()) d += glm::two_pi<float>();
        turned += d;
        last = h;
    }
    in.feed_key("Left", false);
    const float lost = y0 - plane.transform().position().y;
    const float degrees = -glm::degrees(turned);  // to the left
    std::printf("aeroplane %d %s: turned %.0f deg, lost %.1f units\n", number,
                aeroplane_name(number).c_str(), degrees, lost);
    EXPECT_GE(degrees, 90.0f);
    EXPECT_LT(lost, 40.0f);
    EXPECT_FALSE(active("MF_Panel"));
}

TEST_P(KeyboardTurn, ATapTurnsGentlyAndALongerPressTurnsMore) {
    const int number = GetParam();
    GameManager& g = fly(1, number);
    const float cruise = aeroplane_tuning(number).max_speed * 0.7f;
    const float tap = left_press_turn(*g.CurrentPlane, cruise, 6);     // 0.1 s
    const float press = left_press_turn(*g.CurrentPlane, cruise, 30);  // 0.5 s
    std::printf("aeroplane %d: a tap turns %.1f deg, half a second %.1f deg\n", number, tap, press);
    EXPECT_GE(tap, 3.0f) << "a tap is felt";
    EXPECT_LE(tap, 15.0f) << "a tap is gentle";
    EXPECT_GT(press, 3.0f * tap);
}

INSTANTIATE_TEST_SUITE_P(EveryAeroplane, KeyboardTurn, ::testing::Range(0, kAeroplaneCount));

}  // namespace
}  // namespace ondrivel
