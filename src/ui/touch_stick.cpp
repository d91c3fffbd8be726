/*
 * Maps a finger's canvas position to a deflection of length at most 1, hands it to the pilot
 * input, then places the knob by the value read back from there. `touched_` spans one press, so a
 * drag counts only after a press, and a disable lets go of the stick only if a finger held it.
 */
#include "ui/touch_stick.h"

namespace ondrivel {

void TouchStick::from_touch(Vec2 p) {
    auto* rt = game_object().get_component<RectTransform>();
    PilotControls* pilot = player_pilot(engine());
    if (!rt || radius <= 0.0f || !pilot) return;
    Vec2 d = (p - rt->canvas_rect().centre()) / radius;
    const float len = glm::length(d);
    // Pulled back to the rim with its direction kept: at radius 90, a finger 180 units right of
    // the centre gives (2, 0), then (1, 0).
    if (len > 1.0f) d /= len;
    pilot->touch_stick(d);
    show_knob();
}

void TouchStick::pointer_down(const PointerEvent& e) {
    touched_ = true;
    from_touch(e.position);
}

void TouchStick::pointer_drag(const PointerEvent& e) {
    if (touched_) from_touch(e.position);
}

void TouchStick::pointer_up(const PointerEvent&) {
    touched_ = false;
    if (PilotControls* pilot = player_pilot(engine())) pilot->release_stick();
    show_knob();
}

void TouchStick::show_knob() {
    GameObject* knob = game_object().child(0);
    if (!knob) return;
    const PilotControls* pilot = player_pilot(engine());
    const Vec2 at = pilot ? glm::clamp(pilot->stick(), Vec2(-1.0f), Vec2(1.0f)) : Vec2(0.0f);
    if (auto* rt = knob->get_component<RectTransform>()) rt->set_anchored_position(at * radius);
}

void TouchStick::on_disable() {
    if (!touched_) return;
    touched_ = false;
    if (PilotControls* pilot = player_pilot(engine())) pilot->release_stick();
}

}  // namespace ondrivel
