/*
 * Turns pointer events into a pressed look and a click. Down and drag only update `pressed_`; the
 * release decides on the click from the event itself. state() ranks the flags and tint() picks the
 * matching colour.
 */
#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel {

Button::Button()
    : normal_colour(theme::kButtonNormalTint),
      highlighted_colour(theme::kButtonHoverTint),
      pressed_colour(theme::kButtonPressedTint),
      disabled_colour(theme::kButtonDisabledTint) {}

// Returns true once the click is accepted, even with no sound or handler set. No member is touched
// after the handler runs, as the button may be gone.
bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    if (click_sound)
        if (auto* audio = engine().service<Audio>())
            audio->play_one_shot(click_sound, click_volume);
    // A copy: the handler may replace on_click or destroy this button's scene.
    auto fn = on_click;
    if (fn) fn();
    return true;
}

Button::State Button::state() const {
    if (!interactable) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_ || focused_) return State::Highlighted;
    return State::Normal;
}

Vec4 Button::tint() const {
    switch (state()) {
        case State::Normal:
            return normal_colour;
        case State::Highlighted:
            return highlighted_colour;
        case State::Pressed:
            return pressed_colour;
        case State::Disabled:
            return disabled_colour;
    }
    return normal_colour;
}

std::string Button::label() const {
    if (auto* t = game_object().get_component_in_children<Text>()) return t->text;
    return {};
}

void Button::pointer_down(const PointerEvent&) {
    pressed_ = interactable;
}

void Button::pointer_drag(const PointerEvent& e) {
    // Sliding back onto the button shows it pressed again.
    pressed_ = interactable && e.inside;
}

void Button::pointer_up(const PointerEvent& e) {
    // Cleared before click(), whose handler may destroy the button.
    pressed_ = false;
    // A press that slid off before letting go is no click, as on a phone.
    if (e.inside && !e.canceled) click();
}

void Button::on_disable() {
    // Otherwise a button hidden mid-press would come back looking pressed.
    pressed_ = false;
    hovered_ = false;
}

}  // namespace ondrivel
