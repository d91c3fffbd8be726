/*
 * Checks how stick, throttle and brake input becomes flight inputs, and how numbers become readout
 * text. Input is set by axis and button name, then passed to `NewControls` with the current roll
 * and pitch angles in radians.
 */
#include "mission/ControlMapping.h"

#include <gtest/gtest.h>

#include "mission/ReadoutFormat.h"

namespace ondrivel {
namespace {

// The expected roll and pitch fit the angle asked for minus the present one, limited to 1 either
// way, with full stick asking 80 degrees. Half right asks 40 degrees, so at a bank of 0.698 rad
// roll is 0, while yaw still equals the stick's 0.5.
TEST(ControlMappingTest, StickAsksForAnAttitude) {
    struct Case {
        const char* what;
        float stick_x, stick_y, roll_angle, pitch_angle;
        float roll, pitch, yaw;
    } cases[] = {
        {"centred while banked 0.5 rad levels", 0, 0, 0.5f, 0, -0.5f, 0, 0},
        {"full right on a level aeroplane is clamped", 1, 0, 0, 0, 1, 0, 1},
        {"full left", -1, 0, 0, 0, -1, 0, -1},
        {"half right already banked 40 degrees", 0.5f, 0, 0.6981317f, 0, 0, 0, 0.5f},
        {"full back pitch asks 80 degrees", 0, 1, 0, 0, 0, 1, 0},
        {"centred while nose up 0.3 rad", 0, 0, 0, 0.3f, 0, -0.3f, 0},
    };
    ControlMapping map;
    for (const auto& c : cases) {
        Input in;
        in.set_axis("Horizontal", c.stick_x);
        in.set_axis("vert", c.stick_y);
        // "Vertical" is the throttle and "vert" the pitch stick; a fixed 0.7 shows that neither
        // stick axis disturbs the throttle.
        in.set_axis("Vertical", 0.7f);
        const FlightInputs f = map.NewControls(in, c.roll_angle, c.pitch_angle);
        EXPECT_NEAR(f.roll, c.roll, 1e-4f) << c.what;
        EXPECT_NEAR(f.pitch, c.pitch, 1e-4f) << c.what;
        EXPECT_NEAR(f.yaw, c.yaw, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(f.throttle, 0.7f) << c.what;
    }
}

TEST(ControlMappingTest, BrakeFollowsTheButtonAndResetLeavesIt) {
    ControlMapping map;
    Input in;
    in.set_button("Fire1", true);
    EXPECT_TRUE(map.NewControls(in, 0, 0).air_brakes);
    in.set_axis("Horizontal", 0.4f);
    in.set_axis("vert", -0.2f);
    in.set_axis("Vertical", 1.0f);
    ControlMapping::reset_all_input(in);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("vert"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_TRUE(in.button("Fire1"));  // the reset does not touch the brake
    // Releasing the button must clear the brake on the next call, so it is not latched.
    in.set_button("Fire1", false);
    EXPECT_FALSE(map.NewControls(in, 0, 0).air_brakes);
    EXPECT_EQ(map.NewControls(in, 0, 0).throttle, 0.0f);
}

// Halves round away from zero, 2.5 to "03", and a minus sign does not count towards the two
// digits: -3.4 gives "-03".
TEST(ReadoutFormatTest, RoundsToAtLeastTwoDigits) {
    const std::pair<double, const char*> cases[] = {
        {7.2, "07"}, {99.7, "100"}, {0.0, "00"}, {1000.0, "1000"}, {210.0, "210"},
        {2.5, "03"}, {-3.4, "-03"}, {12.49, "12"}, {85.0000001, "85"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(format00(v), text) << v;
}

}  // namespace
}  // namespace ondrivel
