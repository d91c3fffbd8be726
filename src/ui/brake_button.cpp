#include "ui/brake_button.h"

namespace ondrivel {

void BrakeButton::set_held(bool h) {
    held_ = h;
    input().set_button(button, h);
    // Pressed in a little while held, so keyboard braking shows on the button too.
    game_object().transform().set_local_scale(Vec3(h ? 0.92f : 1.0f));
}

void BrakeButton::pointer_down(const PointerEvent&) {
    touched_ = true;
    if (!held_) set_held(true);
}

// Held while the finger stays down, even if it slides off the button.
void BrakeButton::pointer_drag(const PointerEvent&) {}

void BrakeButton::pointer_up(const PointerEvent&) {
    touched_ = false;
    if (held_ && !keys_held()) set_held(false);
}

bool BrakeButton::keys_held() const {
    return input().held(Action::Brake);
}

void BrakeButton::update() {
    const bool want = touched_ || keys_held();
    if (want != held_) set_held(want);
}

void BrakeButton::on_disable() {
    touched_ = false;
    if (held_) set_held(false);
}

}  // namespace ondrivel
