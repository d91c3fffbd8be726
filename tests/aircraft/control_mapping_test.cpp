#include "aircraft/control_mapping.h"

#include <gtest/gtest.h>

#include "aircraft_fixture.h"
#include "platform/input.h"

namespace ondrivel {
namespace {

using test::AircraftTest;

TEST(ControlMappingTest, StickAsksForAnAttitude) {
    // Attitudes in radians with FlightInputs' signs: bank right wing down, pitch nose down.
    struct Case {
        const char* what;
        float stick_x, stick_y, roll_angle, pitch_angle;
        float roll, pitch, yaw;
    } cases[] = {
        {"centred while banked 0.5 rad levels", 0, 0, 0.5f, 0, -0.5f, 0, 0},
        {"full right on a level aeroplane is clamped", 1, 0, 0, 0, 1, 0, 1},
        {"full left", -1, 0, 0, 0, -1, 0, -1},
        {"half right already banked 40 degrees", 0.5f, 0, 0.6981317f, 0, 0, 0, 0.5f},
        {"full forward asks 80 degrees nose down", 0, 1, 0, 0, 0, 1, 0},
        {"centred while nose down 0.3 rad pulls up", 0, 0, 0, 0.3f, 0, -0.3f, 0},
        {"full back while nose up 1.2 rad is already there", 0, -1, 0, -1.3962634f, 0, 0, 0},
    };
    ControlMapping map;
    for (const auto& c : cases) {
        Input in;
        in.set_axis(controls::kRollAxis, c.stick_x);
        in.set_axis(controls::kPitchAxis, c.stick_y);
        in.set_axis(controls::kThrottleAxis, 0.7f);
        const FlightInputs f = map.map(read_controls(in), c.roll_angle, c.pitch_angle);
        EXPECT_NEAR(f.roll, c.roll, 1e-4f) << c.what;
        EXPECT_NEAR(f.pitch, c.pitch, 1e-4f) << c.what;
        EXPECT_NEAR(f.yaw, c.yaw, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(f.throttle, 0.7f) << c.what;
    }
}

TEST(ControlMappingTest, ControlsRoundTripAndTheResetLeavesTheBrake) {
    Input in;
    write_controls(in, FlightInputs{0.4f, -0.2f, 0.9f, 1.0f, true});
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(in.axis("vert"), -0.2f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f);
    const FlightInputs back = read_controls(in);
    EXPECT_FLOAT_EQ(back.yaw, 0.4f) << "yaw follows the stick's sideways axis";
    EXPECT_TRUE(back.air_brakes);
    reset_controls(in);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("vert"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_TRUE(in.button("Fire1"));  // the reset does not touch the brake
}

// The user-input script on a real aeroplane: it flies by the controls only while enabled.
TEST_F(AircraftTest, UserInputScriptFliesByTheControlsOnlyWhileEnabled) {
    Input& in = engine->input();
    in.set_button(controls::kBrakeButton, true);
    in.set_axis(controls::kThrottleAxis, 0.3f);
    auto& plane = in_air(0, Vec3(0, 300, 0), 70.0f, 0.5f);
    auto& control = plane.add_component<ControlMapping>();
    auto& fm = *plane.get_component<FlightModel>();
    // Creation centred the controls and released the brake.
    EXPECT_FLOAT_EQ(in.axis(controls::kThrottleAxis), 0.0f);
    EXPECT_FALSE(in.button(controls::kBrakeButton));

    write_controls(in, FlightInputs{0.5f, -0.25f, 0.0f, 1.0f, true});
    run_seconds(0.1);
    const FlightInputs& got = fm.last_inputs();
    // Half right asks for a 40 degree bank: the roll input is what remains of it.
    EXPECT_GT(got.roll, 0.6f);
    EXPECT_LE(got.roll, 0.6981317f);
    EXPECT_FLOAT_EQ(got.yaw, 0.5f);
    EXPECT_LT(got.pitch, 0.0f) << "stick back pulls the nose up";
    EXPECT_FLOAT_EQ(got.throttle, 1.0f);
    EXPECT_TRUE(got.air_brakes);
    EXPECT_FLOAT_EQ(control.last_inputs().throttle, 1.0f);

    // Disabled: nothing reaches the flight model, whatever the controls say.
    control.set_enabled(false);
    run_seconds(0.1);
    const float roll_before = fm.last_inputs().roll;
    in.set_axis(controls::kRollAxis, -1.0f);
    run_seconds(0.5);
    EXPECT_FLOAT_EQ(fm.last_inputs().roll, roll_before);
}

}  // namespace
}  // namespace ondrivel
