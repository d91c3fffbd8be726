#include <algorithm>
#include <cmath>

#include "ui/throttle_lever.h"

namespace ondrivel {

float ThrottleLever::value() const {
    return input().axis(axis);
}

void ThrottleLever::from_touch(Vec2 p) {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return;
    const UiRect& r = rt->canvas_rect();
    const float h = r.size().y;
    if (h <= 0.0f) return;
    const float t = std::clamp((p.y - r.min.y) / h, 0.0f, 1.0f);
    input().set_axis(axis, t * 2.0f - 1.0f);
    show_handle();
}

void ThrottleLever::pointer_down(const PointerEvent& e) {
    touched_ = true;
    from_touch(e.position);
}

void ThrottleLever::pointer_drag(const PointerEvent& e) {
    if (touched_) from_touch(e.position);
}

void ThrottleLever::pointer_up(const PointerEvent&) {
    touched_ = false;
}

void ThrottleLever::update() {
    Input& in = input();
    if (!touched_) {
        const float rate = in.axis(Action::ThrottleDown, Action::ThrottleUp) +
                           past_dead_zone(in.throttle_stick(), in.stick_tuning()).y;
        if (rate != 0.0f) {
            // Incremental, like pushing a real lever: the value stays where it was left.
            const float dt =
                static_cast<float>(std::min(time().unscaled_delta_time(), Time::kMaxFrameTime));
            const float v =
                std::clamp(value() + std::clamp(rate, -1.0f, 1.0f) * key_rate * dt, -1.0f, 1.0f);
            in.set_axis(axis, v);
        }
    }
    show_handle();
}

void ThrottleLever::show_handle() {
    GameObject* handle = game_object().child(0);
    auto* rt = game_object().get_component<RectTransform>();
    if (!handle || !rt) return;
    if (auto* hrt = handle->get_component<RectTransform>()) {
        // A fixed-size lever's height is its size; a stretched one's comes from the layout.
        const bool fixed = rt->anchor_min.y == rt->anchor_max.y || !rt->laid_out();
        const float half = (fixed ? rt->size_delta.y : rt->canvas_rect().size().y) * 0.5f;
        hrt->set_anchored_position(
            Vec2(hrt->anchored_position().x, std::clamp(value(), -1.0f, 1.0f) * half));
    }
}

}  // namespace ondrivel
