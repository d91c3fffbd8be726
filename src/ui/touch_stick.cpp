#include <algorithm>
#include <cmath>

#include "ui/touch_stick.h"

namespace ondrivel {

namespace {

float frame_seconds(const Time& t) {
    return static_cast<float>(std::min(t.unscaled_delta_time(), Time::kMaxFrameTime));
}

// One axis under a key pair: pressed (`target` -1 or 1), it starts at `start` and grows at `ramp`
// per second; released (`target` 0), it eases back at `back` per second. A reversal starts from
// the centre at once.
float key_axis(float value, float target, float start, float ramp, float back, float dt) {
    if (target == 0.0f) {
        const float step = back * dt;
        if (std::abs(value) <= step) return 0.0f;
        return value - (value > 0.0f ? step : -step);
    }
    float along = value * target;  // deflection toward the held key
    along = along <= 0.0f ? start : std::min(1.0f, std::max(along, start) + ramp * dt);
    return along * target;
}

}  // namespace

float TouchStick::pitch_sign() const {
    return input().stick_tuning().invert_pitch ? -1.0f : 1.0f;
}

void TouchStick::write(Vec2 v) {
    value_ = v;
    input().set_axis(horizontal_axis, v.x);
    input().set_axis(vertical_axis, v.y * pitch_sign());
}

void TouchStick::from_touch(Vec2 p) {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt || radius <= 0.0f) return;
    Vec2 d = (p - rt->canvas_rect().centre()) / radius;
    const float len = glm::length(d);
    if (len > 1.0f) d /= len;
    write(d);
    show_knob();
}

void TouchStick::pointer_down(const PointerEvent& e) {
    touched_ = true;
    writing_ = true;
    from_touch(e.position);
}

void TouchStick::pointer_drag(const PointerEvent& e) {
    if (touched_) from_touch(e.position);
}

void TouchStick::pointer_up(const PointerEvent&) {
    // The spring: a released stick is centred at once.
    touched_ = false;
    writing_ = false;
    write(Vec2(0.0f));
    show_knob();
}

void TouchStick::update() {
    Input& in = input();
    if (!touched_) {
        const Vec2 pad = past_dead_zone(in.steering_stick(), in.stick_tuning());
        const float len = glm::length(pad);
        if (len > 0.0f) {
            writing_ = true;
            from_pad_ = true;
            write(len > 1.0f ? pad / len : pad);
        } else {
            // The pad's own spring has centred its stick already: no easing back after it.
            if (from_pad_) value_ = Vec2(0.0f);
            from_pad_ = false;
            const float kx = (in.held(Action::BankRight) ? 1.0f : 0.0f) -
                             (in.held(Action::BankLeft) ? 1.0f : 0.0f);
            const float ky =
                (in.held(Action::NoseDown) ? 1.0f : 0.0f) - (in.held(Action::NoseUp) ? 1.0f : 0.0f);
            const bool keys = kx != 0.0f || ky != 0.0f;
            if (keys || writing_) {
                if (!writing_)
                    value_ = Vec2(in.axis(horizontal_axis), in.axis(vertical_axis) * pitch_sign());
                const float dt = frame_seconds(time());
                const Vec2 v(key_axis(value_.x, kx, key_start.x, key_ramp.x, key_return.x, dt),
                             key_axis(value_.y, ky, key_start.y, key_ramp.y, key_return.y, dt));
                write(v);
                // Back at the centre with no key held: the stick lets go of the axes.
                writing_ = keys || v != Vec2(0.0f);
            } else {
                value_ = Vec2(in.axis(horizontal_axis), in.axis(vertical_axis) * pitch_sign());
            }
        }
    }
    show_knob();
}

void TouchStick::show_knob() {
    GameObject* knob = game_object().child(0);
    if (!knob) return;
    if (auto* rt = knob->get_component<RectTransform>())
        rt->set_anchored_position(glm::clamp(value_, Vec2(-1.0f), Vec2(1.0f)) * radius);
}

void TouchStick::on_disable() {
    if (touched_ || writing_) write(Vec2(0.0f));
    touched_ = false;
    writing_ = false;
    from_pad_ = false;
}

}  // namespace ondrivel
