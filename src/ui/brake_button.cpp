#include "ui/brake_button.h"

namespace ondrivel {

void BrakeButton::touch(bool down) {
    touched_ = down;
    if (PilotControls* pilot = player_pilot(engine())) pilot->touch_brake(down);
    show();
}

void BrakeButton::pointer_down(const PointerEvent&) {
    touch(true);
}

// Held while the finger stays down, even if it slides off the button.
void BrakeButton::pointer_drag(const PointerEvent&) {}

void BrakeButton::pointer_up(const PointerEvent&) {
    touch(false);
}

void BrakeButton::show() {
    const PilotControls* pilot = player_pilot(engine());
    const bool held = pilot && pilot->brake_held();
    if (held == shown_) return;
    shown_ = held;
    // Pressed in a little while held, so keyboard braking shows on the button too.
    game_object().transform().set_local_scale(Vec3(held ? 0.92f : 1.0f));
}

void BrakeButton::on_disable() {
    if (touched_) touch(false);
}

}  // namespace ondrivel
