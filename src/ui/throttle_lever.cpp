/*
 * Turns a finger's height on the lever into a throttle request and places the handle by the
 * throttle axis. The two directions are separate: touches go to the player's PilotControls, while
 * the handle reads the input axis back, so the lever stores no throttle value. touched_ marks a
 * press that still has to be released.
 */
#include "ui/throttle_lever.h"

#include <algorithm>

#include "platform/input.h"

namespace ondrivel {

float ThrottleLever::value() const {
    return input().axis(controls::kThrottleAxis);
}

void ThrottleLever::from_touch(Vec2 p) {
    auto* rt = game_object().get_component<RectTransform>();
    PilotControls* pilot = player_pilot(engine());
    if (!rt || !pilot) return;
    const UiRect& r = rt->canvas_rect();
    const float h = r.size().y;
    if (h <= 0.0f) return;
    // Clamped so a drag beyond either end holds that end. On a lever 200 units high, a touch 150
    // above the bottom gives 0.75, sent as 0.5.
    const float t = std::clamp((p.y - r.min.y) / h, 0.0f, 1.0f);
    pilot->touch_lever(t * 2.0f - 1.0f);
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
    if (PilotControls* pilot = player_pilot(engine())) pilot->release_lever();
}

// Lets go of the pilot input if the lever is disabled in mid-press; an untouched lever releases
// nothing.
void ThrottleLever::on_disable() {
    if (!touched_) return;
    touched_ = false;
    if (PilotControls* pilot = player_pilot(engine())) pilot->release_lever();
}

void ThrottleLever::show_handle() {
    GameObject* handle = game_object().child(0);
    auto* rt = game_object().get_component<RectTransform>();
    if (!handle || !rt) return;
    if (auto* hrt = handle->get_component<RectTransform>()) {
        // A fixed-size lever's height is its size; a stretched one's comes from the layout.
        const bool fixed = rt->anchor_min.y == rt->anchor_max.y || !rt->laid_out();
        // With a height of 200 and a throttle of 0.5 the handle sits 50 units above its anchor,
        // its x unchanged.
        const float half = (fixed ? rt->size_delta.y : rt->canvas_rect().size().y) * 0.5f;
        hrt->set_anchored_position(
            Vec2(hrt->anchored_position().x, std::clamp(value(), -1.0f, 1.0f) * half));
    }
}

}  // namespace ondrivel
