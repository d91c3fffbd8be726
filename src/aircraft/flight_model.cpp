#include "aircraft/flight_model.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace ondrivel {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kRayLength = 5000.0f;
// Lift equals weight at this multiple of the stall speed; above it there is lift to spare.
constexpr float kLiftSpeedFactor = 1.15f;
constexpr float kLiftCap = 1.25f;        // in g: a gentle climb at speed with the nose level
constexpr float kMinBankLift = 0.5f;     // lift grows with the bank up to 60 degrees
constexpr float kAlignRate = 1.6f;       // 1/s: how quickly the flight path follows the nose
constexpr float kMaxAlignG = 6.0f;       // the hardest pull the wings take
constexpr float kInducedDrag = 0.12f;    // share of the pull lost as drag
constexpr float kWeathervane = 1.2f;     // nose toward the airflow, 1/s
constexpr float kAutoLevel = 0.6f;       // 1/s: a centred stick rolls the wings back level
constexpr float kStallPitchDown = 0.9f;  // rad/s of nose drop in a full stall
constexpr float kTrimFactor = 1.35f;     // below this multiple of stall, a slow nose drops
constexpr float kGroundClearance = 0.35f;
constexpr float kGrip = 8.0f;  // 1/s: sideways slip the tyres take out
constexpr float kRollingResistance = 0.35f;
constexpr float kMaxGroundPitch = 0.2f;  // rad: the tail stays off the runway
constexpr float kGroundTurnRate = 0.6f;  // rad/s nose-wheel steering at full yaw

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float clamp1(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

void FlightModel::awake() {
    body_ = Ref<Rigidbody>(game_object().get_component<Rigidbody>());
    power_ = std::clamp(initial_power, 0.0f, 1.0f);
    measure_altitude();
}

Rigidbody* FlightModel::body() {
    if (!body_) body_ = Ref<Rigidbody>(game_object().get_component<Rigidbody>());
    return body_.get();
}

void FlightModel::immobilise() {
    immobilised_ = true;
}

float FlightModel::forward_speed() const {
    const Rigidbody* rb = game_object().get_component<Rigidbody>();
    if (!rb) return 0.0f;
    return std::max(0.0f, glm::dot(rb->velocity(), transform().forward()));
}

float FlightModel::roll_angle() const {
    const Vec3 r = transform().right();
    const Vec3 u = transform().up();
    return std::atan2(-r.y, u.y);
}

float FlightModel::pitch_angle() const {
    return -std::asin(std::clamp(transform().forward().y, -1.0f, 1.0f));
}

void FlightModel::measure_altitude() {
    const Vec3 p = transform().position();
    RayQuery q;
    q.ignore = &game_object();
    q.trigger_layers = 1u << kWaterLayer;
    RaycastHit hit;
    if (physics::raycast(engine(), p, Vec3(0, -1, 0), kRayLength, &hit, q))
        altitude_ = hit.distance;
    else
        altitude_ = std::max(0.0f, p.y);
    grounded_ = altitude_ <= gear_height + kGroundClearance && transform().up().y > 0.5f;
}

void FlightModel::move(const FlightInputs& inputs) {
    in_.roll = clamp1(inputs.roll);
    in_.pitch = clamp1(inputs.pitch);
    in_.yaw = clamp1(inputs.yaw);
    in_.throttle = immobilised_ ? -0.5f : clamp1(inputs.throttle);
    in_.air_brakes = inputs.air_brakes;
    moved_since_step_ = true;
    fly(static_cast<float>(Time::kFixedStep));
}

void FlightModel::fixed_update() {
    measure_altitude();
    // Immobilised and nobody at the controls: it winds down and glides by itself.
    if (immobilised_ && !moved_since_step_) move(FlightInputs{0.0f, 0.0f, 0.0f, -0.5f, false});
    moved_since_step_ = false;
}

void FlightModel::fly(float dt) {
    Rigidbody* rb = body();
    if (!rb || !is_active_and_enabled()) return;
    const AeroplaneTuning& t = tuning;
    const Quat q = transform().rotation();
    const Vec3 fwd = q * Vec3(0, 0, 1);
    const Vec3 up = q * Vec3(0, 1, 0);
    const Vec3 v = rb->velocity();
    const float speed = glm::length(v);
    const float fs = std::max(0.0f, glm::dot(v, fwd));
    const float stall = std::max(1.0f, t.stall_speed);
    const float max_speed = std::max(stall * 1.5f, t.max_speed);

    power_ = std::clamp(power_ + in_.throttle * t.throttle_rate * dt, 0.0f, 1.0f);

    // How much the wings fly: nothing well below the stall speed, fully from it up.
    const float flying = smoothstep(0.6f * stall, stall, fs);

    Vec3 accel = fwd * (power_ * t.thrust);
    // Lift along the wings' up axis, growing with the square of the speed; banked, it turns.
    const float lift_speed = stall * kLiftSpeedFactor;
    // In a bank the wings pull harder (as a pilot would), so a turn at speed holds its height.
    const float bank_lift = 1.0f / std::max(kMinBankLift, up.y);
    accel += up * (kGravity * std::min(kLiftCap, (fs / lift_speed) * (fs / lift_speed)) *
                   bank_lift * flying);
    // The flight path bends toward the nose (the wings' grip on the air).
    if (speed > 0.1f) {
        Vec3 pull = (fwd * speed - v) * (kAlignRate * flying);
        const float pull_len = glm::length(pull);
        if (pull_len > kMaxAlignG * kGravity) pull *= kMaxAlignG * kGravity / pull_len;
        accel += pull;
        // Drag: quadratic, sized so that full power holds the top speed; air brakes add.
        const float k = t.thrust / (max_speed * max_speed);
        float drag = k * speed * speed + kInducedDrag * glm::length(pull);
        if (in_.air_brakes && !grounded_) drag *= 1.0f + t.air_brake;
        accel -= (v / speed) * std::min(drag, speed / dt);
    }

    // On the wheels: tyres hold the line, roll with a little resistance and brake.
    const bool braking = in_.air_brakes || immobilised_;
    if (grounded_) {
        const Vec3 flat_fwd = glm::normalize(Vec3(fwd.x, 0.0f, fwd.z) + Vec3(0, 1e-6f, 0));
        const Vec3 flat_right = glm::normalize(glm::cross(Vec3(0, 1, 0), flat_fwd));
        const float along = glm::dot(v, flat_fwd);
        const float side = glm::dot(v, flat_right);
        accel -= flat_right * side * std::min(kGrip, 1.0f / dt);
        float decel = kRollingResistance + (braking ? t.wheel_brake : 0.0f);
        decel = std::min(decel, std::abs(along) / dt);
        accel -= flat_fwd * (along > 0.0f ? decel : -decel);
    }
    rb->add_force(accel, ForceMode::Acceleration);

    // Turning: the stick asks for turn rates, the aeroplane's own stability adds to them.
    const float authority = std::clamp(fs / stall, 0.15f, 1.0f);
    const float roll = roll_angle();
    const float nose_up = -pitch_angle();
    // Rotation rates about the aeroplane's own axes: +x turns the nose down, +y right, +z rolls
    // the right wing up.
    Vec3 rate(in_.pitch * t.pitch_rate * authority, in_.yaw * t.yaw_rate * authority,
              -in_.roll * t.roll_rate * authority);
    const Vec3 local_v = glm::inverse(q) * v;
    if (std::abs(in_.roll) < 0.05f && std::abs(roll) < glm::half_pi<float>())
        rate.z += roll * kAutoLevel * (0.3f + 0.7f * flying);
    if (fs > 1.0f) rate.y += std::atan2(local_v.x, local_v.z) * kWeathervane * flying;
    // Slow: the nose drops to win speed back (a glide), more so in a stall.
    const float trim = stall * kTrimFactor;
    if (!grounded_ && fs < trim && up.y > 0.0f) {
        rate.x += kStallPitchDown * (1.0f - fs / trim) * (1.0f - 0.5f * flying);
    }
    if (grounded_) {
        rate.z = roll * 4.0f;  // wheels keep the wings level
        rate.y = in_.yaw * kGroundTurnRate * std::clamp(std::abs(fs) / 10.0f, 0.0f, 1.0f) +
                 rate.y * 0.2f;
        // Nose up only as far as the tail allows, and only once there is air over the tail.
        if (nose_up > kMaxGroundPitch && rate.x < 0.0f) rate.x = 0.0f;
    }
    Vec3 world_rate = q * rate;
    // A banked aeroplane turns: heading follows the bank.
    world_rate.y += std::sin(roll) * t.turn_from_bank * flying * std::max(0.0f, up.y);
    const Vec3 alpha = (world_rate - rb->angular_velocity()) * std::min(t.response, 1.0f / dt);
    rb->add_torque(alpha, ForceMode::Acceleration);
}

}  // namespace ondrivel
