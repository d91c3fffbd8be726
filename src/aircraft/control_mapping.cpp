/*
 * Each physics step turns the stick into roll and pitch errors against the aeroplane's current
 * attitude, then hands them to the flight model.
 */
#include "aircraft/control_mapping.h"

#include <algorithm>

#include "platform/input.h"

namespace ondrivel {

void ControlMapping::awake() {
    model_ = Ref<Aeroplane>(game_object().get_component<Aeroplane>());
    input().set_button(controls::kBrakeButton, false);
    reset_all_input();
}

void ControlMapping::reset_all_input() {
    reset_controls(input());
}

FlightInputs ControlMapping::map(const FlightInputs& stick, float roll_angle,
                                 float pitch_angle) const {
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    FlightInputs in = stick;
    // Half stick asks for 40 degrees, 0.698 rad; already banked 0.2, the input is 0.498. Errors
    // beyond one radian saturate at full input.
    in.roll = std::clamp(stick.roll * max_roll_angle * kDegToRad - roll_angle, -1.0f, 1.0f);
    in.pitch = std::clamp(stick.pitch * max_pitch_angle * kDegToRad - pitch_angle, -1.0f, 1.0f);
    return in;
}

void ControlMapping::NewControls() {
    Aeroplane* model = model_.get();
    // Without an Aeroplane nothing moves and last_ keeps its earlier value.
    if (!model) return;
    last_ = map(read_controls(input()), model->roll_angle(), model->pitch_angle());
    model->move(last_);
}

}  // namespace ondrivel
