/*
 * Passes the player's controls to the flight model on the same object, through a replaceable
 * mapping.
 */
#include "aircraft/aeroplane_user_control.h"

namespace ondrivel {

void AeroplaneUserControl::awake() {
    model_ = Ref<FlightModel>(game_object().get_component<FlightModel>());
    input().set_button(kBrakeButton, false);
    reset_all_input();
}

void AeroplaneUserControl::reset_all_input() {
    input().set_axis(kRollAxis, 0.0f);
    input().set_axis(kPitchAxis, 0.0f);
    input().set_axis(kThrottleAxis, 0.0f);
}

FlightInputs AeroplaneUserControl::direct_mapping(Input& in) {
    FlightInputs f;
    f.roll = in.axis(kRollAxis);
    f.pitch = in.axis(kPitchAxis);
    f.air_brakes = in.button(kBrakeButton);
    f.yaw = in.axis(kRollAxis);
    f.throttle = in.axis(kThrottleAxis);
    return f;
}

void AeroplaneUserControl::NewControls() {
    FlightModel* model = model_.get();
    // Without a flight model the step does nothing, and last_ keeps its earlier value.
    if (!model) return;
    // An empty std::function tests false here; calling it would throw. The result is stored before
    // use, so last_inputs matches what move receives.
    last_ = mapping ? mapping(input(), *model, *this) : direct_mapping(input());
    model->move(last_.roll, last_.pitch, last_.yaw, last_.throttle, last_.air_brakes);
}

}  // namespace ondrivel
