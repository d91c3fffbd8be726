#include "aircraft/flight_model.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace ondrivel {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kRayLength = 5000.0f;
constexpr float kAlignRate = 3.0f;       // 1/s: how quickly the path's heading follows the nose's
constexpr float kMaxAlignG = 6.0f;       // the hardest pull the wings take
constexpr float kMaxTurnG = 14.0f;       // and sideways, into a turn
constexpr float kInducedDrag = 0.04f;    // share of the pull lost as drag
constexpr float kWeathervane = 1.2f;     // nose toward the airflow, 1/s
constexpr float kAutoLevel = 0.6f;       // 1/s: a centred stick rolls the wings back level
constexpr float kStallPitchDown = 0.9f;  // rad/s of nose drop in a full stall
constexpr float kGroundClearance = 0.35f;
constexpr float kGrip = 8.0f;  // 1/s: sideways slip the tyres take out
constexpr float kRollingResistance = 0.35f;
constexpr float kMaxGroundPitch = 0.2f;     // rad: the tail stays off the runway
constexpr float kGroundTurnRate = 0.6f;     // rad/s nose-wheel steering at full yaw
constexpr float kStaticThrustBoost = 0.5f;  // a propeller pulls harder at low speed
constexpr float kPostStallLift = 0.35f;     // of the stall's lift, deep in a stall
constexpr float kStallDrag = 0.08f;         // extra, in units of the stall's weight

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float clamp1(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

void FlightModel::awake() {
    aero_ = aerodynamics(tuning);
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

Aerodynamics aerodynamics(const AeroplaneTuning& t) {
    Aerodynamics a;
    a.stall_speed = std::max(1.0f, t.stall_speed);
    a.max_speed = std::max(a.stall_speed * 1.5f, t.max_speed);
    a.cruise_speed = std::clamp(t.cruise_fraction, 0.3f, 0.95f) * a.max_speed;
    a.cruise_speed = std::max(a.cruise_speed, a.stall_speed * 1.3f);
    a.stall_alpha = t.stall_alpha;
    const float vr = a.stall_speed / a.cruise_speed;
    a.lift_at_zero = vr * vr;
    // The glide with the nose held on the horizon: its angle is the angle of attack the wings
    // need, and the drag there makes it that steep.
    const float ag = 1.0f / t.glide_ratio;
    const float cg = a.lift_at_zero + (1.0f - a.lift_at_zero) * ag / a.stall_alpha;
    const float A = 1.0f / (t.glide_ratio * cg), B = 1.0f / (cg * cg);
    const float c0 = a.lift_at_zero;
    const float r = a.max_speed / a.stall_speed, r2 = r * r;
    const float pf = std::clamp(t.cruise_power, 0.2f, 0.9f) * thrust_factor(a, a.cruise_speed);
    float cd0 = A * (pf / r2 - c0) / ((1.0f - B * c0 * c0) / c0 - pf * (r2 - B / r2));
    cd0 = std::clamp(cd0, 0.0005f, 0.9f * A / B);
    a.parasitic_drag = cd0;
    a.induced_drag = A - B * cd0;
    a.thrust = kGravity * (r2 * cd0 + a.induced_drag / r2);
    return a;
}

float thrust_factor(const Aerodynamics& a, float speed) {
    return 1.0f + kStaticThrustBoost * std::max(0.0f, 1.0f - speed / a.max_speed);
}

float lift_coefficient(const Aerodynamics& a, float alpha) {
    // In units of the stall's lift: 1 at the stall angle, lift_at_zero with the wings edge-on.
    const float slope = (1.0f - a.lift_at_zero) / a.stall_alpha;
    if (alpha <= a.stall_alpha) {
        const float c = a.lift_at_zero + slope * alpha;
        return std::max(c, -0.6f);
    }
    // Past the stall the lift gives out.
    return std::max(kPostStallLift, 1.0f - 2.5f * (alpha - a.stall_alpha));
}

FlightModel::Airflow FlightModel::airflow() const {
    Airflow f;
    const Quat q = transform().rotation();
    f.rotation = q;
    f.fwd = q * Vec3(0, 0, 1);
    f.up = q * Vec3(0, 1, 0);
    f.velocity = body_ ? body_->velocity() : Vec3(0.0f);
    f.speed = glm::length(f.velocity);
    f.forward_speed = std::max(0.0f, glm::dot(f.velocity, f.fwd));
    // How much the wings grip the air sideways: nothing well below the stall speed.
    f.flying = smoothstep(0.6f * aero_.stall_speed, aero_.stall_speed, f.forward_speed);
    if (f.speed > 0.1f) {
        // The angle of attack in the vertical plane: the nose's elevation above the path's.
        const float theta = std::asin(std::clamp(f.fwd.y, -1.0f, 1.0f));
        const float gamma = std::asin(std::clamp(f.velocity.y / f.speed, -1.0f, 1.0f));
        f.alpha = theta - gamma;
    }
    return f;
}

void FlightModel::fly(float dt) {
    Rigidbody* rb = body();
    if (!rb || !is_active_and_enabled()) return;
    power_ = std::clamp(power_ + in_.throttle * tuning.throttle_rate * dt, 0.0f, 1.0f);
    const Airflow f = airflow();
    Vec3 accel = air_forces(f, dt);
    if (grounded_) wheel_forces(f, dt, accel);
    rb->add_force(accel, ForceMode::Acceleration);
    rb->add_torque(turn(f, dt), ForceMode::Acceleration);
}

Vec3 FlightModel::air_forces(const Airflow& f, float dt) const {
    const Aerodynamics& a = aero_;
    const float stall = a.stall_speed;
    Vec3 accel = f.fwd * (power_ * a.thrust * thrust_factor(a, f.forward_speed));
    if (f.speed <= 0.1f) return accel;
    const Vec3 dir = f.velocity / f.speed;
    const float lift_c = lift_coefficient(a, f.alpha);
    // Lift works in the vertical plane of the path whatever the bank, as if the pilot pulled
    // through a turn; it gives out past 60 degrees of bank and pushes down inverted.
    Vec3 normal = Vec3(0, 1, 0) - dir * dir.y;
    const float nlen = glm::length(normal);
    normal = nlen > 1e-3f ? normal / nlen : f.up;
    const float support = std::clamp(f.up.y * 2.0f, -1.0f, 1.0f);
    const float q_fs = (f.forward_speed / stall) * (f.forward_speed / stall);
    float lift = kGravity * q_fs * lift_c * support;
    lift = std::clamp(lift, -kMaxAlignG * kGravity, kMaxAlignG * kGravity);
    accel += normal * lift;

    // The path bends toward the nose's heading (the wings' and the fin's grip sideways).
    const Vec3 fwd_h(f.fwd.x, 0.0f, f.fwd.z);
    const float fh = glm::length(fwd_h);
    const Vec3 v_h(f.velocity.x, 0.0f, f.velocity.z);
    Vec3 pull(0.0f);
    if (fh > 1e-3f) {
        pull = (fwd_h / fh * glm::length(v_h) - v_h) * (kAlignRate * f.flying * fh);
        const float pull_len = glm::length(pull);
        if (pull_len > kMaxTurnG * kGravity) pull *= kMaxTurnG * kGravity / pull_len;
        accel += pull;
    }
    const float q_v = (f.speed / stall) * (f.speed / stall);
    float drag = kGravity * (q_v * a.parasitic_drag + q_fs * a.induced_drag * lift_c * lift_c) +
                 kInducedDrag * glm::length(pull);
    if (f.alpha > a.stall_alpha) drag += kGravity * q_fs * kStallDrag;
    if (in_.air_brakes && !grounded_)
        drag += kGravity * q_v * a.parasitic_drag * tuning.air_brake * 2.0f;
    accel -= dir * std::min(drag, f.speed / dt);
    return accel;
}

// On the wheels: tyres hold the line, roll with a little resistance and brake; taken off the
// aeroplane's acceleration.
void FlightModel::wheel_forces(const Airflow& f, float dt, Vec3& accel) const {
    const bool braking = in_.air_brakes || immobilised_;
    const Vec3 flat_fwd = glm::normalize(Vec3(f.fwd.x, 0.0f, f.fwd.z) + Vec3(0, 1e-6f, 0));
    const Vec3 flat_right = glm::normalize(glm::cross(Vec3(0, 1, 0), flat_fwd));
    const float along = glm::dot(f.velocity, flat_fwd);
    const float side = glm::dot(f.velocity, flat_right);
    accel -= flat_right * side * std::min(kGrip, 1.0f / dt);
    float decel = kRollingResistance + (braking ? tuning.wheel_brake : 0.0f);
    decel = std::min(decel, std::abs(along) / dt);
    accel -= flat_fwd * (along > 0.0f ? decel : -decel);
}

// Turning: the stick asks for turn rates, the aeroplane's own stability adds to them. The
// angular acceleration toward those rates.
Vec3 FlightModel::turn(const Airflow& f, float dt) const {
    const AeroplaneTuning& t = tuning;
    const Aerodynamics& a = aero_;
    const float stall = a.stall_speed;
    const float authority = std::clamp(f.forward_speed / stall, 0.15f, 1.0f);
    const float roll = roll_angle();
    const float nose_up = -pitch_angle();
    // A stall: past the stall angle, or too slow to fly at all.
    const float stalled =
        grounded_ ? 0.0f
                  : std::max(smoothstep(a.stall_alpha - 0.02f, a.stall_alpha + 0.1f, f.alpha),
                             1.0f - smoothstep(0.55f * stall, 0.85f * stall, f.forward_speed));
    // Rotation rates about the aeroplane's own axes: +x turns the nose down, +y right, +z rolls
    // the right wing up.
    float pitch_cmd = in_.pitch * t.pitch_rate * authority;
    if (pitch_cmd < 0.0f) pitch_cmd *= 1.0f - 0.85f * stalled;  // a stalled wing won't pull
    // The rudder turns the heading about the vertical (below), so a bank does not drop the nose.
    Vec3 rate(pitch_cmd, 0.0f, -in_.roll * t.roll_rate * authority);
    if (std::abs(in_.roll) < 0.05f && std::abs(roll) < glm::half_pi<float>())
        rate.z += roll * kAutoLevel * (0.3f + 0.7f * f.flying);
    // Stalled, the nose drops to win speed back, no further than a dive that gathers speed.
    if (f.up.y > 0.0f)
        rate.x += kStallPitchDown * stalled * std::clamp(1.0f - pitch_angle() / 0.6f, 0.0f, 1.0f);
    if (grounded_) {
        rate.z = roll * 4.0f;  // wheels keep the wings level
        rate.y =
            in_.yaw * kGroundTurnRate * std::clamp(std::abs(f.forward_speed) / 10.0f, 0.0f, 1.0f);
        // Nose up only as far as the tail allows, and only once there is air over the tail.
        if (nose_up > kMaxGroundPitch && rate.x < 0.0f) rate.x = 0.0f;
    }
    Vec3 world_rate = f.rotation * rate;
    if (!grounded_) world_rate.y += in_.yaw * t.yaw_rate * authority;
    // A banked aeroplane turns: heading follows the bank.
    world_rate.y += std::sin(roll) * t.turn_from_bank * f.flying * std::max(0.0f, f.up.y);
    // The nose's heading swings toward the path's (the fin in the airflow), about the vertical
    // so that a slip in a bank does not drop the nose.
    if (f.forward_speed > 1.0f) {
        const Vec3& v = f.velocity;
        const float slip = std::atan2(f.fwd.z * v.x - f.fwd.x * v.z, f.fwd.x * v.x + f.fwd.z * v.z);
        world_rate.y += slip * kWeathervane * f.flying;
    }
    return (world_rate - body_->angular_velocity()) * std::min(t.response, 1.0f / dt);
}

}  // namespace ondrivel
