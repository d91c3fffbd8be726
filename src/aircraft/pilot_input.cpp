#include "aircraft/pilot_input.h"

#include <algorithm>
#include <cmath>

#include "platform/actions.h"
#include "platform/input.h"
#include "platform/time.h"

namespace ondrivel {

namespace {

float frame_seconds(const Time& t) {
    return static_cast<float>(std::min(t.unscaled_delta_time(), Time::kMaxFrameTime));
}

// One axis under a key pair: pressed (`target` -1 or 1), it starts at `start` and grows at `ramp`
// per second up to `limit`; released (`target` 0), it eases back at `back` per second. A reversal
// starts from the centre at once.
float key_axis(float value, float target, float start, float ramp, float back, float limit,
               float dt) {
    if (target == 0.0f) {
        const float step = back * dt;
        if (std::abs(value) <= step) return 0.0f;
        return value - (value > 0.0f ? step : -step);
    }
    float along = value * target;  // deflection toward the held key
    along = along <= 0.0f ? start
                          : std::max(along, std::min(limit, std::max(along, start) + ramp * dt));
    return along * target;
}

float pair(const Input& in, Action negative, Action positive) {
    return (in.held(positive) ? 1.0f : 0.0f) - (in.held(negative) ? 1.0f : 0.0f);
}

}  // namespace

float PilotInput::pitch_sign() const {
    return input().stick_tuning().invert_pitch ? -1.0f : 1.0f;
}

void PilotInput::write_stick(Vec2 v) {
    stick_ = v;
    input().set_axis(controls::kRollAxis, v.x);
    input().set_axis(controls::kPitchAxis, v.y * pitch_sign());
}

void PilotInput::set_brake(bool held) {
    brake_held_ = held;
    input().set_button(controls::kBrakeButton, held);
}

void PilotInput::touch_stick(Vec2 deflection) {
    stick_touched_ = true;
    writing_ = true;
    write_stick(deflection);
}

void PilotInput::release_stick() {
    // The spring: a released stick is centred at once.
    stick_touched_ = false;
    writing_ = false;
    write_stick(Vec2(0.0f));
}

void PilotInput::touch_lever(float throttle) {
    lever_touched_ = true;
    input().set_axis(controls::kThrottleAxis, throttle);
}

void PilotInput::release_lever() {
    lever_touched_ = false;
}

void PilotInput::touch_brake(bool down) {
    brake_touched_ = down;
    if (down && !brake_held_)
        set_brake(true);
    else if (!down && brake_held_ && !input().held(Action::Brake))
        set_brake(false);
}

bool PilotInput::listening() const {
    if (time().time_scale() <= 0.0) return false;
    const GameObject* panel = engine().state<FlightPanel>().panel.get();
    return !panel || panel->active_in_hierarchy();
}

void PilotInput::update() {
    const bool now = listening();
    if (!now) {
        // As the panel's own controls let go when it hides.
        if (listening_) let_go();
        listening_ = false;
        return;
    }
    listening_ = true;
    fly_stick();
    fly_throttle();
    fly_brake();
}

void PilotInput::on_disable() {
    let_go();
}

void PilotInput::let_go() {
    if (stick_touched_ || writing_) write_stick(Vec2(0.0f));
    stick_touched_ = false;
    writing_ = false;
    from_pad_ = false;
    lever_touched_ = false;
    if (throttle_writing_) input().set_axis(controls::kThrottleAxis, 0.0f);
    throttle_writing_ = false;
    brake_touched_ = false;
    if (brake_held_) set_brake(false);
}

void PilotInput::fly_stick() {
    if (stick_touched_) return;
    Input& in = input();
    const Vec2 pad = past_dead_zone(in.steering_stick(), in.stick_tuning());
    const float len = glm::length(pad);
    if (len > 0.0f) {
        writing_ = true;
        from_pad_ = true;
        write_stick(len > 1.0f ? pad / len : pad);
        return;
    }
    // The pad's own spring has centred its stick already: no easing back after it.
    if (from_pad_) stick_ = Vec2(0.0f);
    from_pad_ = false;
    const float kx = pair(in, Action::BankLeft, Action::BankRight);
    const float ky = pair(in, Action::NoseUp, Action::NoseDown);
    const bool keys = kx != 0.0f || ky != 0.0f;
    if (keys || writing_) {
        if (!writing_)
            stick_ =
                Vec2(in.axis(controls::kRollAxis), in.axis(controls::kPitchAxis) * pitch_sign());
        const float dt = frame_seconds(time());
        const Vec2 v(
            key_axis(stick_.x, kx, key_start.x, key_ramp.x, key_return.x, key_limit.x, dt),
            key_axis(stick_.y, ky, key_start.y, key_ramp.y, key_return.y, key_limit.y, dt));
        write_stick(v);
        // Back at the centre with no key held: the stick lets go of the axes.
        writing_ = keys || v != Vec2(0.0f);
    } else {
        // Not the player's: show what another writer (the test pilot, a script) put there.
        stick_ = Vec2(in.axis(controls::kRollAxis), in.axis(controls::kPitchAxis) * pitch_sign());
    }
}

void PilotInput::fly_throttle() {
    if (lever_touched_) return;
    Input& in = input();
    const float ask = std::clamp(in.axis(Action::ThrottleDown, Action::ThrottleUp) +
                                     past_dead_zone(in.throttle_stick(), in.stick_tuning()).y,
                                 -1.0f, 1.0f);
    // The throttle axis is the rate the engine's power changes at, so held keys, triggers and
    // the pad's throttle stick ask for more or less power while they are held, and letting go
    // leaves the power where it got to.
    if (ask != 0.0f) {
        throttle_writing_ = true;
        in.set_axis(controls::kThrottleAxis, ask);
    } else if (throttle_writing_) {
        throttle_writing_ = false;
        in.set_axis(controls::kThrottleAxis, 0.0f);
    }
}

void PilotInput::fly_brake() {
    const bool want = brake_touched_ || input().held(Action::Brake);
    if (want != brake_held_) set_brake(want);
}

}  // namespace ondrivel
