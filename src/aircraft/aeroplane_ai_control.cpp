/*
 * Turns the direction to a target into stick and throttle inputs once per physics step. The first
 * step with a flight model decides whether to begin in climb-out; after that the steering switches
 * the mode by height and ground contact. Each input is a gain times the gap between wanted and
 * present attitude or power, clamped to -1..1.
 */
#include "aircraft/aeroplane_ai_control.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace ondrivel {

void AeroplaneAiControl::awake() {
    model_ = Ref<FlightModel>(game_object().get_component<FlightModel>());
}

void AeroplaneAiControl::fixed_update() {
    FlightModel* model = model_.get();
    if (!model) return;
    if (!decided_) {
        decided_ = true;  // starting low (on a runway): climb out first
        climbing_out_ = model->altitude() < takeoff_height;
    }
    GameObject* goal = target_.get();
    last_ = goal ? steer(*model, goal->transform().position()) : FlightInputs{};
    model->move(last_);
}

FlightInputs AeroplaneAiControl::steer(FlightModel& model, const Vec3& goal) {
    FlightInputs in;
    const float roll = model.roll_angle();
    const float nose_up = -model.pitch_angle();
    if (climbing_out_ && model.altitude() >= takeoff_height) climbing_out_ = false;
    if (!climbing_out_ && model.grounded()) climbing_out_ = true;  // landed somewhere: go again

    float want_bank = 0.0f;
    float want_pitch = climb_out_angle;
    float want_power = 1.0f;
    float yaw = 0.0f;
    if (!climbing_out_) {
        const Vec3 pos = transform().position();
        const Vec3 to = goal - pos;
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        const Vec3 fwd = transform().forward();
        const float heading = std::atan2(fwd.x, fwd.z);
        const float wander =
            wander_angle * std::sin(static_cast<float>(time().time()) * wander_speed + wander_seed);
        float error = std::atan2(to.x, to.z) + wander - heading;
        // Wraps the error to -pi..pi so the aeroplane turns the short way: bearing 3.0 with
        // heading -3.0 gives 6.0, which becomes about -0.28.
        error = std::remainder(error, 2.0f * glm::pi<float>());
        want_bank = std::clamp(error * bank_per_heading_error, -max_bank, max_bank);
        want_pitch = std::clamp(std::atan2(to.y, std::max(flat, 1.0f)), -max_climb, max_climb);
        // Never dive into the ground on the way.
        if (model.altitude() < takeoff_height * 0.5f) want_pitch = std::max(want_pitch, 0.1f);
        want_power = cruise_power;
        yaw = std::clamp(error * 0.5f, -0.3f, 0.3f);
    }
    in.roll = std::clamp((want_bank - roll) * roll_gain, -1.0f, 1.0f);
    // In a bank, part of the pull goes into the turn; ask a little more to hold the height.
    const float pull = std::clamp(
        (want_pitch - nose_up) * pitch_gain + std::abs(std::sin(roll)) * 0.3f, -1.0f, 1.0f);
    // The model's pitch angle is negative with the nose up, so the pull is negated back to its
    // sign.
    in.pitch = -pull;
    in.yaw = yaw;
    // Throttle input changes the power rather than setting it: wanting 0.75 at 0.70 gives 0.15,
    // easing off as the gap closes.
    in.throttle = std::clamp((want_power - model.engine_power()) * 3.0f, -1.0f, 1.0f);
    return in;
}

}  // namespace ondrivel
