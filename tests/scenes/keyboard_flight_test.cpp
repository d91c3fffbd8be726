// Level 1 flown on the keyboard alone, the way a player watching the screen would: full power,
// take off, climb, a 180 degree turn, back down a shallow slope onto the runway and brake to a
// stop. Every control goes through key presses on the real flight panel; the pilot below only
// decides, frame by frame, which keys are down, from what the screen shows (instruments, the
// stick's knob, the lever, the view ahead).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "aircraft/aeroplane_tuning.h"
#include "aircraft/flight_model.h"
#include "platform/input.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/world_layout.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

float wrap_degrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

class KeyboardPilot {
  public:
    explicit KeyboardPilot(Input& in) : in_(in) {}
    // Holds exactly the keys in `down` from now on.
    void keys(const std::set<std::string>& down) {
        for (const auto& k : held_)
            if (!down.count(k)) in_.feed_key(k, false);
        for (const auto& k : down)
            if (!held_.count(k)) {
                in_.feed_key(k, true);
                ++presses;
            }
        held_ = down;
    }
    // One of a pair of keys once `value` is off `target` by more than `slack`, held until it
    // gets there.
    void pair(std::set<std::string>& down, float value, float target, float slack,
              const char* raise, const char* lower) const {
        if (value < target - (held_.count(raise) ? 0.0f : slack)) down.insert(raise);
        if (value > target + (held_.count(lower) ? 0.0f : slack)) down.insert(lower);
    }
    int presses = 0;

  private:
    Input& in_;
    std::set<std::string> held_;
};

enum class Phase { TakeOff, Climb, Turn, Approach, Flare, Rollout, Stopped };

class KeyboardFlight : public GameplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeyboardFlight, LevelOneTakeOffTurnAroundAndLandingOnTheKeyboardAlone) {
    GameManager& g = fly(1, GetParam());
    GameObject& plane = *g.CurrentPlane;
    auto* model = plane.get_component<FlightModel>();
    ASSERT_NE(model, nullptr);
    const float stall = model->tuning.stall_speed;
    Input& in = engine->input();
    KeyboardPilot pilot(in);
    const bool trace = std::getenv("ONDRIVEL_TRACE_PILOT") != nullptr;

    Phase phase = Phase::TakeOff;
    float highest = 0.0f, turned = 0.0f, last_heading = 0.0f, touchdown_turn = 0.0f;
    Vec3 touchdown(0.0f);
    double t = 0.0;
    for (int frame = 0; frame < 60 * 240 && phase != Phase::Stopped; ++frame, t += 1.0 / 60.0) {
        const Vec3 p = plane.transform().position();
        const Vec3 f = plane.transform().forward();
        const float heading = glm::degrees(std::atan2(f.x, f.z));
        turned += wrap_degrees(heading - last_heading);
        last_heading = heading;
        const float alt = model->altitude();
        const float speed = model->forward_speed();
        const float climb = plane.get_component<Rigidbody>()->velocity().y;
        const Vec2 stick(in.axis("Horizontal"), in.axis("vert"));
        const float power = model->engine_power();
        highest = std::max(highest, alt);

        float want_heading = 0.0f, want_climb = 0.0f, want_power = power, want_speed = 0.0f;
        bool steer = true, brake = false;
        switch (phase) {
            case Phase::TakeOff:
                steer = false;
                want_power = 1.0f;
                want_climb = speed > stall * 1.3f ? 5.0f : 0.0f;
                if (alt > 20.0f) phase = Phase::Climb;
                break;
            case Phase::Climb:
                want_power = std::max(power, 0.8f);
                want_climb = std::clamp((100.0f - alt) * 0.2f, -3.0f, 6.0f);
                if (p.z > 1400.0f) phase = Phase::Turn;
                break;
            case Phase::Turn:
                want_heading = -179.0f;
                want_climb = std::clamp((100.0f - alt) * 0.2f, -3.0f, 3.0f);
                if (std::abs(wrap_degrees(heading - 180.0f)) < 20.0f) phase = Phase::Approach;
                break;
            case Phase::Approach: {
                // Onto the runway's centre line, down a 4 degree slope to its near end.
                want_heading = 180.0f + std::clamp(p.x * 0.4f, -30.0f, 30.0f);
                const float slope = (p.z - 330.0f) * std::tan(glm::radians(4.0f));
                want_climb = std::clamp(
                    -speed * std::tan(glm::radians(4.0f)) + 0.15f * (slope - alt), -8.0f, 1.0f);
                want_speed = stall * 1.3f;
                if (alt < 6.0f) phase = Phase::Flare;
                break;
            }
            case Phase::Flare:
                want_heading = 180.0f;
                want_climb = -1.0f;
                want_power = 0.0f;
                if (model->grounded()) {
                    phase = Phase::Rollout;
                    touchdown = p;
                    touchdown_turn = turned;
                }
                break;
            case Phase::Rollout:
                steer = false;
                want_power = 0.0f;
                brake = true;
                if (speed < 0.3f) phase = Phase::Stopped;
                break;
            case Phase::Stopped:
                break;
        }
        if (trace && frame % 60 == 0)
            std::printf(
                "t=%.0f phase %d at (%.0f, %.0f, %.0f) heading %.0f alt %.0f speed %.0f "
                "climb %.1f/%.1f stick %.2f %.2f power %.2f\n",
                t, static_cast<int>(phase), p.x, p.y, p.z, heading, alt, speed, climb, want_climb,
                stick.x, stick.y, power);
        // The stick asks for an attitude (50 degrees of bank, 80 of pitch at full deflection):
        // the keys move its knob to about where it should be.
        std::set<std::string> down;
        if (steer) {
            const float want_bank =
                std::clamp(wrap_degrees(want_heading - heading) * 1.5f, -35.0f, 35.0f);
            pilot.pair(down, stick.x, want_bank / 50.0f, 0.15f, "Right", "Left");
        }
        if (phase != Phase::Rollout) {
            const float path = glm::degrees(
                std::asin(std::clamp(want_climb / std::max(speed, 1.0f), -1.0f, 1.0f)));
            const float want_nose = std::clamp(path + 2.0f * (want_climb - climb), -12.0f, 12.0f);
            pilot.pair(down, stick.y, -want_nose / 80.0f, 0.04f, "Up", "Down");
        }
        // R raises the power while held, F lowers it; let go, it stays.
        if (want_speed > 0.0f)
            want_power = std::clamp(power + (want_speed - speed) * 0.05f, 0.0f, 1.0f);
        pilot.pair(down, power, want_power, 0.04f, "R", "F");
        if (brake) down.insert("Space");
        pilot.keys(down);
        runner.run_frames(1);
        ASSERT_TRUE(g.MissionContinue)
            << "ended at t=" << t << " in phase " << static_cast<int>(phase) << " at (" << p.x
            << ", " << p.y << ", " << p.z << ")";
    }
    pilot.keys({});
    const Vec3 p = plane.transform().position();
    std::printf(
        "keyboard flight: %d key presses; highest %.0f; turned %.0f degrees; touched down "
        "at (%.0f, %.0f), stopped at (%.0f, %.0f) after %.0f s\n",
        pilot.presses, highest, touchdown_turn, touchdown.x, touchdown.z, p.x, p.z, t);
    ASSERT_EQ(static_cast<int>(phase), static_cast<int>(Phase::Stopped));
    EXPECT_GT(highest, 60.0f);
    EXPECT_NEAR(std::abs(touchdown_turn), 180.0f, 15.0f);
    const WorldLayout& world = world_layout(Scenery::Hills);
    EXPECT_TRUE(on_runway(world, touchdown.x, touchdown.z));
    EXPECT_TRUE(on_runway(world, p.x, p.z));
    run_seconds(5.0);  // at rest on the runway, nothing ends the mission
    EXPECT_TRUE(g.MissionContinue);
    EXPECT_FALSE(active("MF_Panel"));
}

// The flight panel's stick, lever and brake switched off: the keys fly the aeroplane all the
// same, and the pause (which hides the panel) takes them away as it always did.
TEST_F(GameplayTest, TheKeysFlyWithTheOnScreenControlsSwitchedOff) {
    GameManager& g = fly(1, 0);
    GameObject& plane = *g.CurrentPlane;
    GameObject* panel = g.GamePlay.get();
    ASSERT_NE(panel, nullptr);
    for (const char* name : {"TouchStick", "Throttle", "Brake_Btn"}) {
        GameObject* control = panel->find_child(name);
        ASSERT_NE(control, nullptr) << name;
        control->set_active(false);
    }
    Input& in = engine->input();
    auto* model = plane.get_component<FlightModel>();
    in.feed_key("R", true);
    runner.run_frames(60);
    EXPECT_EQ(in.axis(controls::kThrottleAxis), 1.0f);
    in.feed_key("R", false);
    runner.run_frames(1);
    EXPECT_EQ(in.axis(controls::kThrottleAxis), 0.0f);
    const float power = model->engine_power();
    EXPECT_NEAR(power, 0.5f, 0.02f) << "half the power in a second";
    runner.run_frames(30);
    EXPECT_FLOAT_EQ(model->engine_power(), power) << "and it stays";
    in.feed_key("Space", true);
    runner.run_frames(2);
    EXPECT_TRUE(in.button(controls::kBrakeButton));
    in.feed_key("Space", false);
    runner.run_frames(1);
    EXPECT_FALSE(in.button(controls::kBrakeButton));

    // High over the hills at cruise, Left held a second banks the aeroplane to the left.
    plane.transform().set_position(Vec3(0.0f, 700.0f, 0.0f));
    plane.transform().set_rotation(Quat(1, 0, 0, 0));
    plane.get_component<Rigidbody>()->set_velocity(Vec3(0.0f, 0.0f, model->tuning.max_speed));
    runner.run_frames(10);
    EXPECT_NEAR(model->roll_angle(), 0.0f, 0.05f);
    in.feed_key("Left", true);
    runner.run_frames(60);
    EXPECT_LT(in.axis(controls::kRollAxis), -0.9f);
    EXPECT_LT(model->roll_angle(), -0.3f) << "left wing down";
    g.Pause_Resume();
    runner.run_frames(2);
    EXPECT_EQ(in.axis(controls::kRollAxis), 0.0f) << "the pause took the key away";
    g.Pause_Resume();
    runner.run_frames(1);
    EXPECT_NEAR(in.axis(controls::kRollAxis), -0.25f, 1e-4f)
        << "and gives it back, from the centre";
    in.feed_key("Left", false);
}

// The first aeroplane, a middling and the heaviest one.
INSTANTIATE_TEST_SUITE_P(ThreeAeroplanes, KeyboardFlight, ::testing::Values(0, 4, 9));

}  // namespace
}  // namespace ondrivel
