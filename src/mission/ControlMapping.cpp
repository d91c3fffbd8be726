/*
 * Copies the raw axes first, then replaces roll and pitch with the angle still to reach; yaw keeps
 * the raw roll axis.
 */
#include "mission/ControlMapping.h"

#include <algorithm>

namespace ondrivel {

FlightInputs ControlMapping::NewControls(const Input& input, float roll_angle, float pitch_angle) const {
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    FlightInputs in;
    in.roll = input.axis(kRollAxis);
    in.pitch = input.axis(kPitchAxis);
    in.air_brakes = input.button(kBrakeButton);
    in.yaw = input.axis(kRollAxis);
    in.throttle = input.axis(kThrottleAxis);
    // Full stick asks for 80 degrees, 1.396 rad: from level the input clamps to 1, at a bank of
    // 1.2 it is 0.196.
    in.roll = std::clamp(in.roll * max_roll_angle * kDegToRad - roll_angle, -1.0f, 1.0f);
    in.pitch = std::clamp(in.pitch * max_pitch_angle * kDegToRad - pitch_angle, -1.0f, 1.0f);
    return in;
}

void ControlMapping::reset_all_input(Input& input) {
    input.set_axis(kRollAxis, 0.0f);
    input.set_axis(kPitchAxis, 0.0f);
    input.set_axis(kThrottleAxis, 0.0f);
}

}  // namespace ondrivel
