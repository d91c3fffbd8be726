// The virtual flight controls as one FlightInputs block.
#include "platform/aircraft.h"
#include "platform/input.h"

namespace ondrivel {

// Yaw is read from the roll axis, so one sideways control both banks and turns.
FlightInputs read_controls(const Input& input) {
    FlightInputs in;
    in.roll = input.axis(controls::kRollAxis);
    in.pitch = input.axis(controls::kPitchAxis);
    in.air_brakes = input.button(controls::kBrakeButton);
    in.yaw = input.axis(controls::kRollAxis);
    in.throttle = input.axis(controls::kThrottleAxis);
    return in;
}

// Yaw has no axis of its own and is not written: a block with roll 0.5 and yaw 0 reads back with
// both at 0.5.
void write_controls(Input& input, const FlightInputs& in) {
    input.set_axis(controls::kRollAxis, in.roll);
    input.set_axis(controls::kPitchAxis, in.pitch);
    input.set_axis(controls::kThrottleAxis, in.throttle);
    input.set_button(controls::kBrakeButton, in.air_brakes);
}

// Centres the three axes; the brake button keeps its state.
void reset_controls(Input& input) {
    input.set_axis(controls::kRollAxis, 0.0f);
    input.set_axis(controls::kPitchAxis, 0.0f);
    input.set_axis(controls::kThrottleAxis, 0.0f);
}

}  // namespace ondrivel
