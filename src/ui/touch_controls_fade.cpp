#include "ui/touch_controls_fade.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/time.h"

namespace ondrivel {

void TouchControlsFade::collect(GameObject& o) {
    for (Graphic* g : o.get_components<Graphic>())
        parts_.emplace_back(Ref<Graphic>(*g), g->colour.w);
    for (const auto& child : o.children()) collect(*child);
}

void TouchControlsFade::start() {
    parts_.clear();
    for (const Ref<GameObject>& c : controls)
        if (GameObject* o = c.get()) collect(*o);
}

void TouchControlsFade::update() {
    const Input& in = input();
    // A touch (or a click) brings them back; a key press or a pad stick sends them away. Keys
    // that are only held change nothing, so a key held through a touch does not fight it.
    if (!in.touches().empty())
        by_keys_ = false;
    else if (!in.keys_down().empty() || in.pad_pressed() ||
             past_dead_zone(in.steering_stick(), in.stick_tuning()) != Vec2(0.0f))
        by_keys_ = true;
    const float target = by_keys_ ? hidden_share : 1.0f;
    const float dt =
        static_cast<float>(std::min(time().unscaled_delta_time(), Time::kMaxFrameTime));
    const float step = fade_seconds > 0.0f ? dt / fade_seconds : 1.0f;
    const float before = shown_;
    shown_ = shown_ < target ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
    if (shown_ != before) apply();
}

void TouchControlsFade::apply() {
    for (auto& [graphic, opacity] : parts_)
        if (Graphic* g = graphic.get()) g->colour.w = opacity * shown_;
}

}  // namespace ondrivel
