/*
 * Drains SDL's queue one event at a time and sorts each into the engine's input or a call to the
 * owner's handlers. Mouse and finger positions are scaled to drawable pixels with y turned upward,
 * using the sizes last given to set_window_size(). What is down is remembered for mouse, fingers
 * and keys, so that each release fed to the input matches a press fed before it. Window events set
 * the minimised and unfocused flags, and a change in their combined state lets go of everything
 * held before the pause handler hears of it.
 */
#include "desktop/event_pump.h"

#include <algorithm>

namespace ondrivel {

// Input keeps keys, pad buttons and axes by SDL's own numbers.
static_assert(static_cast<int>(Key::Escape) == SDL_SCANCODE_ESCAPE &&
              static_cast<int>(Key::KeypadEnter) == SDL_SCANCODE_KP_ENTER &&
              kKeyCount == SDL_NUM_SCANCODES);
// The pad handlers cast SDL's numbers straight to these enums, so a reordered enum must fail here
// and not at play time.
static_assert(static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadAxis::LeftY) == SDL_CONTROLLER_AXIS_LEFTY &&
              static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

EventPump::EventPump(Input& input, Handlers handlers)
    : input_(input), handlers_(std::move(handlers)) {}

// SDL's controller subsystem must still be running here, so the pump has to be destroyed before
// whatever shuts SDL down.
EventPump::~EventPump() {
    for (auto& [_, pad] : pads_) SDL_GameControllerClose(pad);
}

// At least 1 on each side, since to_pixels() divides by the window size and a window can report 0.
void EventPump::set_window_size(Vec2 window, Vec2 drawable) {
    window_ = glm::max(window, Vec2(1.0f));
    drawable_ = glm::max(drawable, Vec2(1.0f));
}

// With a 1280x720 window over 2560x1440 drawable pixels the scale is 2, so the mouse at (100, 50)
// becomes (200, 1440 - 100) = (200, 1340).
Vec2 EventPump::to_pixels(float x, float y) const {
    const Vec2 scale = drawable_ / window_;
    return Vec2(x * scale.x, drawable_.y - y * scale.y);
}

void EventPump::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void EventPump::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (handlers_.quit) handlers_.quit();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;  // held keys stay held; repeats are not new presses
            feed_key_position(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handle_mouse_button(e.button);
            break;
        case SDL_MOUSEMOTION:
            handle_mouse_motion(e.motion);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handle_finger(e.tfinger);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            open_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            feed_pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            feed_pad_axis(e.caxis.axis, e.caxis.value);
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(e.window);
            break;
        default:
            break;
    }
}

void EventPump::handle_mouse_button(const SDL_MouseButtonEvent& b) {
    // Touches also arrive as mouse events; they are handled as touches already.
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const Vec2 p = to_pixels(static_cast<float>(b.x), static_cast<float>(b.y));
    input_.feed_pointer(p);
    // The flag pairs the calls: a button-up after update_pause() has already ended the touch is
    // dropped here, and so is a second button-down.
    if (b.type == SDL_MOUSEBUTTONDOWN && !mouse_down_) {
        mouse_down_ = true;
        input_.feed_touch_down(0, p);
    } else if (b.type == SDL_MOUSEBUTTONUP && mouse_down_) {
        mouse_down_ = false;
        input_.feed_touch_up(0, p);
    }
}

void EventPump::handle_mouse_motion(const SDL_MouseMotionEvent& m) {
    if (m.which == SDL_TOUCH_MOUSEID) return;
    const Vec2 p = to_pixels(static_cast<float>(m.x), static_cast<float>(m.y));
    input_.feed_pointer(p);
    if (mouse_down_) input_.feed_touch_move(0, p);
}

void EventPump::handle_finger(const SDL_TouchFingerEvent& f) {
    // SDL gives finger positions as fractions of the window from 0 to 1, so they scale by the
    // drawable size directly and not through to_pixels().
    const Vec2 p(f.x * drawable_.x, (1.0f - f.y) * drawable_.y);
    auto it = fingers_.find(f.fingerId);
    if (f.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return;  // already down: a duplicate
        const int id = next_finger_++;
        // Ids run from 1 to 1000000 and then start again at 1, skipping 0, which is the mouse.
        if (next_finger_ > 1000000) next_finger_ = 1;
        fingers_[f.fingerId] = id;
        input_.feed_touch_down(id, p);
    } else if (it == fingers_.end()) {
        return;  // a finger that went down before the window saw it
    } else if (f.type == SDL_FINGERMOTION) {
        input_.feed_touch_move(it->second, p);
    } else {
        input_.feed_touch_up(it->second, p);
        fingers_.erase(it);
    }
}

void EventPump::open_pad(int device) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(device)) {
        // The added event carries a device index but the removed event an instance id, so pads are
        // kept under the instance id for close_pad() to find.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // Opening a pad that is already open only raises SDL's reference count, so a duplicate is
        // closed once to give that reference back.
        if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);
    }
}

void EventPump::close_pad(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
    // A pulled pad must not leave a stick deflected or a button held.
    input_.release_pad();
}

void EventPump::handle_window_event(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            unfocused_ = false;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input_.feed_pointer(Vec2(0.0f), false);
            break;
        default:
            break;
    }
    update_pause();
}

// Minimising can bring both a focus loss and a minimise event: the first pauses, the second
// changes nothing, and play resumes only once both flags are clear.
void EventPump::update_pause() {
    const bool now = paused();
    if (now == was_paused_) return;
    was_paused_ = now;
    if (now) {
        // Whatever was held when the window went away is let go, as on a phone.
        if (mouse_down_) {
            mouse_down_ = false;
            input_.feed_touch_up(0, Vec2(0.0f), true);
        }
        // With the map emptied, later motion or lifting of these fingers finds no entry and is
        // ignored; a finger must go down again to count.
        for (auto& [_, id] : fingers_) input_.feed_touch_up(id, Vec2(0.0f), true);
        fingers_.clear();
        input_.release_pad();
        release_keys();
    }
    if (handlers_.pause) handlers_.pause(now);
}

void EventPump::release_keys() {
    for (Key k : held_keys_) input_.feed_key(k, false);
    held_keys_.clear();
}

// Order matters here. Releases come first, so a key held when a rebinding starts still gets its
// release. The capture handler comes before the window's own keys, so those can be captured as
// well.
void EventPump::feed_key_position(SDL_Scancode position, bool down) {
    const auto key = static_cast<Key>(position);
    // A place without a name is no key the game reads.
    if (position <= SDL_SCANCODE_UNKNOWN || position >= kKeyCount || key_name(key).empty()) return;
    if (!down) {
        // Not held: taken by a rebinding, the window's own, or held before the window.
        if (held_keys_.erase(key)) input_.feed_key(key, false);
        return;
    }
    // SDL's repeats are filtered in handle(); this stops a second press of a key that is still
    // held from reaching capture or the toggles.
    if (held_keys_.count(key)) return;
    if (handlers_.capture_key && handlers_.capture_key(key)) return;
    if (input_.does(key, Action::FullScreen)) {
        if (handlers_.toggle_fullscreen) handlers_.toggle_fullscreen();
        return;
    }
    // Without an overlay handler this key goes on to the game like any other, whereas the full
    // screen key is swallowed either way.
    if (input_.does(key, Action::FrameRate) && handlers_.toggle_frame_overlay) {
        handlers_.toggle_frame_overlay();
        return;
    }
    input_.feed_key(key, true);
    held_keys_.insert(key);
}

void EventPump::feed_pad_button(Uint8 button, bool pressed) {
    if (button >= kPadButtonCount) return;
    const auto b = static_cast<PadButton>(button);
    if (pressed && handlers_.capture_pad_button && handlers_.capture_pad_button(b)) return;
    input_.feed_pad_button(b, pressed);
}

void EventPump::feed_pad_axis(Uint8 axis, Sint16 value) {
    if (axis >= kPadAxisCount) return;
    // SDL's range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    // SDL's Y grows downward; pushing a stick up reads positive.
    const bool y = axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY;
    input_.set_pad_axis(static_cast<PadAxis>(axis), y ? -v : v);
}

}  // namespace ondrivel
