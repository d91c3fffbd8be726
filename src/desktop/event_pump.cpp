#include "desktop/event_pump.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

namespace {

const char* pad_button_name(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "Pad A";
        case SDL_CONTROLLER_BUTTON_B:
            return "Pad B";
        case SDL_CONTROLLER_BUTTON_X:
            return "Pad X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Pad Y";
        case SDL_CONTROLLER_BUTTON_START:
            return "Pad Start";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Pad Back";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "Pad Up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "Pad Down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "Pad Left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "Pad Right";
        default:
            return nullptr;
    }
}

const char* pad_axis_name(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return "Pad LeftX";
        case SDL_CONTROLLER_AXIS_LEFTY:
            return "Pad LeftY";
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return "Pad RightX";
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return "Pad RightY";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return "Pad LeftTrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return "Pad RightTrigger";
        default:
            return nullptr;
    }
}

}  // namespace

EventPump::EventPump(Input& input, Handlers handlers)
    : input_(input), handlers_(std::move(handlers)) {}

EventPump::~EventPump() {
    for (auto& [_, pad] : pads_) SDL_GameControllerClose(pad);
}

void EventPump::set_window_size(Vec2 window, Vec2 drawable) {
    window_ = glm::max(window, Vec2(1.0f));
    drawable_ = glm::max(drawable, Vec2(1.0f));
}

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
        case SDL_KEYUP: {
            if (e.key.repeat) break;  // held keys stay held; repeats are not new presses
            const bool down = e.type == SDL_KEYDOWN;
            if (e.key.keysym.sym == SDLK_F11) {
                if (down && handlers_.toggle_fullscreen) handlers_.toggle_fullscreen();
                break;
            }
            const char* name = SDL_GetKeyName(e.key.keysym.sym);
            if (name && *name) input_.feed_key(name, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as mouse events; they are handled as touches already.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 p =
                to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input_.feed_pointer(p);
            if (e.type == SDL_MOUSEBUTTONDOWN && !mouse_down_) {
                mouse_down_ = true;
                input_.feed_touch_down(0, p);
            } else if (e.type == SDL_MOUSEBUTTONUP && mouse_down_) {
                mouse_down_ = false;
                input_.feed_touch_up(0, p);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 p =
                to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input_.feed_pointer(p);
            if (mouse_down_) input_.feed_touch_move(0, p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 p(e.tfinger.x * drawable_.x, (1.0f - e.tfinger.y) * drawable_.y);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;  // already down: a duplicate
                const int id = next_finger_++;
                if (next_finger_ > 1000000) next_finger_ = 1;
                fingers_[e.tfinger.fingerId] = id;
                input_.feed_touch_down(id, p);
            } else if (it == fingers_.end()) {
                break;  // a finger that went down before the window saw it
            } else if (e.type == SDL_FINGERMOTION) {
                input_.feed_touch_move(it->second, p);
            } else {
                input_.feed_touch_up(it->second, p);
                fingers_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // A pulled pad must not leave a stick deflected or a button held.
            release_pad();
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            feed_pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            feed_pad_axis(e.caxis.axis, e.caxis.value);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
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
            break;
        default:
            break;
    }
}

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
        for (auto& [_, id] : fingers_) input_.feed_touch_up(id, Vec2(0.0f), true);
        fingers_.clear();
        release_pad();
    }
    if (handlers_.pause) handlers_.pause(now);
}

void EventPump::feed_pad_button(Uint8 button, bool pressed) {
    const char* name = pad_button_name(button);
    if (!name) return;
    auto press = [&](const std::string& key) {
        int& held = pad_keys_held_[key];
        if (pressed) {
            if (held++ == 0) input_.feed_key(key, true);
        } else if (held > 0 && --held == 0) {
            input_.feed_key(key, false);
        }
    };
    press(name);
    if (button == SDL_CONTROLLER_BUTTON_B) press(Input::kBackKey);
}

void EventPump::feed_pad_axis(Uint8 axis, Sint16 value) {
    const char* name = pad_axis_name(axis);
    if (!name) return;
    float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    const bool trigger =
        axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (!trigger) {
        // Rescale past the dead zone so a small push still starts from 0 smoothly.
        const float mag = std::abs(v);
        v = mag < kStickDeadZone
                ? 0.0f
                : std::copysign((mag - kStickDeadZone) / (1.0f - kStickDeadZone), v);
        // SDL's Y grows downward; pushing a stick up reads positive here.
        if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
    }
    input_.set_axis(name, v);
}

void EventPump::release_pad() {
    for (auto& [key, held] : pad_keys_held_) {
        if (held > 0) input_.feed_key(key, false);
        held = 0;
    }
    for (Uint8 a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* name = pad_axis_name(a)) input_.set_axis(name, 0.0f);
}

}  // namespace ondrivel
