/*
 * Each event goes through handle, which records what is currently held (mouse button, fingers,
 * keys, pad buttons, raw axis values) and feeds the change to Input. What a press fed is stored
 * with it, and the release works from that record, so a release without a record feeds nothing.
 * That is how a pause or a rebinding can let everything go early without a second release arriving
 * later. Stick and trigger values stay raw, and write_pad_axes derives all the game's axes from
 * them together. Window events set two flags, which update_pause combines into one pause state.
 */
#include "desktop/event_pump.h"

#include <algorithm>
#include <cmath>

#include "engine/lazy_library.h"
#include "platform/settings.h"

namespace ondrivel {

namespace {

// The slot a button feeds while no binding concerns it. Buttons without a case here, such as the
// shoulders, give null and feed nothing unless the player moved a slot onto them.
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

// Null marks an axis the game has no name for; feed_pad_axis relies on that to drop it, and
// release_pad uses the names to zero every axis.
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

// Input is kept by reference and must outlive the pump. Any handler may be left empty, as each is
// tested before it is called.
EventPump::EventPump(Input& input, Handlers handlers)
    : input_(input), handlers_(std::move(handlers)) {}

// Closes the pads still connected, so the pump has to go before SDL is shut down.
EventPump::~EventPump() {
    for (auto& [_, pad] : pads_) SDL_GameControllerClose(pad);
}

void EventPump::set_window_size(Vec2 window, Vec2 drawable) {
    // At least 1 each way, because to_pixels divides by the window size and a size of 0 would give
    // infinite positions.
    window_ = glm::max(window, Vec2(1.0f));
    drawable_ = glm::max(drawable, Vec2(1.0f));
}

// SDL counts y from the top, so it is flipped after scaling. With a 1280x720 window and a
// 2560x1440 drawable, (100, 50) becomes (200, 1440 - 100) = (200, 1340).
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
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as mouse events; they are handled as touches already.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 p =
                to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Fed on clicks too, so the hover position is right even when no motion came before
            // the click.
            input_.feed_pointer(p);
            // The flag keeps downs and ups in pairs: after a pause has let the button go, the real
            // release finds it false and feeds nothing.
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
            // SDL gives finger positions as fractions of the window from 0 to 1, so the window
            // size plays no part. A y of 0.25 in a drawable 1440 high lands at 1080 from the
            // bottom.
            const Vec2 p(e.tfinger.x * drawable_.x, (1.0f - e.tfinger.y) * drawable_.y);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;  // already down: a duplicate
                const int id = next_finger_++;
                // Starts again at 1, since 0 belongs to the mouse; the wrap keeps the counter from
                // ever overflowing.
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
                    // The added event carries a device index, while the removed event carries an
                    // instance id, so the map is keyed by the instance id.
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    // SDL counts how often a pad is opened. One already in the map gives back the
                    // extra open here, and the stored pointer stays valid.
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
            // Which pad sent it is not passed on: all connected pads act as one.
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
                // A minimised window can come back straight to maximised, so any of these ends the
                // minimised state.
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

// Acts only when the two flags together change the answer. Losing the focus and then being
// minimised pauses once, and play resumes only when both flags are clear. Held input is let go
// before the pause handler runs.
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
        // A finger still on the glass has no entry from here on, so its later moves and lift are
        // ignored until it touches down again.
        fingers_.clear();
        release_pad();
        release_keys();
    }
    if (handlers_.pause) handlers_.pause(now);
}

// Read from a settings file, also headless: without SDL every name passes, since no window
// could use them anyway.
bool EventPump::is_key_name(const std::string& name) {
    std::string unused;
    if (!lazy_load(lazy_sdl2, unused)) return true;
    return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
}

// Expects SDL's own button strings, such as "a" or "dpup"; a slot name such as "Pad A" is not one.
// Without SDL everything passes, as for keys.
bool EventPump::is_pad_button_name(const std::string& name) {
    std::string unused;
    if (!lazy_load(lazy_sdl2, unused)) return true;
    return SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

void EventPump::set_bindings(const std::map<std::string, std::string>& keys,
                             const std::map<std::string, std::string>& pad_buttons) {
    // Applying the same bindings again must not drop keys the player is holding.
    if (keys == key_bindings_ && pad_buttons == pad_bindings_) return;
    // A key held across the change would be let go under another name.
    release_keys();
    // Like release_pad, but the sticks keep their values, since only button names change.
    for (auto& [key, held] : pad_keys_held_) {
        if (held > 0) input_.feed_key(key, false);
        held = 0;
    }
    // With the records gone, the later release of a button still held feeds nothing.
    pad_button_keys_.clear();
    key_bindings_ = keys;
    pad_bindings_ = pad_buttons;
}

// Uses the names recorded at the press and not the current bindings, so it must run before the
// records are cleared.
void EventPump::release_keys() {
    for (auto& [_, names] : held_keys_)
        for (const std::string& n : names) input_.feed_key(n, false);
    held_keys_.clear();
}

// Finds the slots a key position feeds, and remembers them for its release. With slot "W" moved to
// "Up", pressing Up feeds "W" and not "Up", while pressing W feeds nothing. Two slots on one key
// are both fed.
void EventPump::feed_key_position(SDL_Scancode position, bool down) {
    if (!down) {
        auto it = held_keys_.find(position);
        if (it == held_keys_.end()) return;  // taken by a rebinding, or held before the window
        for (const std::string& n : it->second) input_.feed_key(n, false);
        held_keys_.erase(it);
        return;
    }
    const char* raw = SDL_GetScancodeName(position);
    const std::string here = raw ? raw : "";
    if (here.empty() || held_keys_.count(position)) return;
    // Returns before the key is recorded, so the release of a captured key never reaches the game
    // either.
    if (handlers_.capture && handlers_.capture(false, here)) return;
    std::vector<std::string> names;
    for (const auto& [slot, key] : key_bindings_)
        if (key == here) names.push_back(slot);
    // A place no slot was moved to keeps its own name, unless that slot moved elsewhere.
    if (names.empty() && !key_bindings_.count(here)) names.push_back(here);
    std::vector<std::string> fed;
    for (const std::string& n : names) {
        // Compared by slot, after the bindings were applied, so fullscreen and the overlay follow
        // their slots when moved. F11 never reaches the game; F3 does when it has no handler.
        if (n == "F11") {
            if (handlers_.toggle_fullscreen) handlers_.toggle_fullscreen();
            continue;
        }
        if (n == "F3" && handlers_.toggle_frame_overlay) {
            handlers_.toggle_frame_overlay();
            continue;
        }
        input_.feed_key(n, true);
        fed.push_back(n);
    }
    // Stored even when empty: a key that fed nothing, such as F11, still counts as held, and a
    // second down without an up does not toggle again.
    held_keys_[position] = std::move(fed);
}

// Works as feed_key_position does, but with a count for each name. With "Pad A" moved to "b",
// button b feeds only "Pad A", and button a feeds nothing.
void EventPump::feed_pad_button(Uint8 button, bool pressed) {
    // The key goes down only as its count leaves 0 and up only as it returns there; testing held >
    // 0 first keeps the count from going negative.
    auto press = [&](const std::string& key, bool down) {
        int& held = pad_keys_held_[key];
        if (down) {
            if (held++ == 0) input_.feed_key(key, true);
        } else if (held > 0 && --held == 0) {
            input_.feed_key(key, false);
        }
    };
    if (!pressed) {
        auto it = pad_button_keys_.find(button);
        if (it == pad_button_keys_.end()) return;
        for (const std::string& k : it->second) press(k, false);
        pad_button_keys_.erase(it);
        return;
    }
    const char* raw =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    const std::string here = raw ? raw : "";
    if (here.empty()) return;
    if (handlers_.capture && handlers_.capture(true, here)) return;
    std::vector<std::string> names;
    for (const auto& [slot, b] : pad_bindings_)
        if (b == here) names.push_back(slot);
    const char* own = pad_button_name(button);
    if (own && names.empty() && !pad_bindings_.count(own)) names.push_back(own);
    std::vector<std::string> fed;
    for (const std::string& n : names) {
        fed.push_back(n);
        // Pad B is the back key wherever the player put it.
        if (n == "Pad B") fed.push_back(Input::kBackKey);
    }
    // A second pad pressing the same button adds to the counts of the same names.
    std::vector<std::string>& held = pad_button_keys_[button];
    for (const std::string& k : fed) {
        press(k, true);
        held.push_back(k);
    }
}

void EventPump::set_pad_axes(const std::map<std::string, std::string>& pad_axes) {
    if (pad_axes == pad_axes_) return;
    pad_axes_ = pad_axes;
    // Default settings that only carry the map, because bound_pad_axis takes a whole
    // PlayerSettings.
    PlayerSettings s;
    s.pad_axes = pad_axes;
    auto source = [&](const char* id) {
        const PadAxisAction* a = find_pad_axis_action(id);
        return a ? bound_pad_axis(s, *a) : std::string();
    };
    auto axis = [](const std::string& name) {
        // SDL answers -1 for a name it doesn't know, so an unknown source ends up the same as
        // "none".
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
        return name.empty() || name == "none" ? -1 : static_cast<int>(a);
    };
    // Anything but "right" steers with the left stick.
    steer_right_ = source("steer") == "right";
    throttle_axis_ = axis(source("throttle"));
    throttle_up_ = axis(source("throttleUp"));
    throttle_down_ = axis(source("throttleDown"));
    // A stick held across the change now feeds its new names.
    write_pad_axes();
}

void EventPump::feed_pad_axis(Uint8 axis, Sint16 value) {
    // Must come before the array write: this test is what keeps the index inside raw_axes_.
    if (!pad_axis_name(axis) || axis >= SDL_CONTROLLER_AXIS_MAX) return;
    // SDL's range is -32768 to 32767, so full negative travel comes out slightly past -1 and is
    // clamped.
    raw_axes_[axis] = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    write_pad_axes();
}

void EventPump::write_pad_axes() {
    // Both axes of a stick together: the dead zone is a circle, so a diagonal push reads the
    // same as a straight one, and past it the travel is rescaled to start from 0 smoothly.
    const Input::StickTuning& t = input_.stick_tuning();
    // The upper limit of 0.9 keeps the divisor 1 - dead at 0.1 or more.
    const float dead = std::clamp(t.dead_zone, 0.0f, 0.9f);
    auto stick = [&](Uint8 ax, Uint8 ay) {
        // SDL's Y grows downward; pushing a stick up reads positive here.
        const Vec2 raw(raw_axes_[ax], -raw_axes_[ay]);
        const float len = glm::length(raw);
        // Also catches a centred stick when the dead zone is 0, where dividing by the length would
        // be 0/0.
        if (len <= dead) return Vec2(0.0f);
        // With a dead zone of 0.2 and sensitivity 1, a push of 0.6 gives 0.4 / 0.8 = 0.5;
        // sensitivity 2 makes it 1. The length is capped first because a corner push can exceed 1.
        const float travel = std::min(
            1.0f, (std::min(len, 1.0f) - dead) / (1.0f - dead) * std::max(t.sensitivity, 0.0f));
        return raw / len * travel;
    };
    const Vec2 left = stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
    const Vec2 right = stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
    // Stick axes come from the values shaped above, triggers straight from the raw ones without
    // dead zone or sensitivity. An axis of -1 falls to the default and reads 0.
    auto read = [&](int axis) {
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                return left.x;
            case SDL_CONTROLLER_AXIS_LEFTY:
                return left.y;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                return right.x;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                return right.y;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                return std::max(raw_axes_[axis], 0.0f);
            default:
                return 0.0f;
        }
    };
    const Vec2 steer = steer_right_ ? right : left;
    input_.set_axis("Pad LeftX", steer.x);
    input_.set_axis("Pad LeftY", steer.y);
    input_.set_axis("Pad RightX", steer_right_ ? left.x : right.x);
    // Written even when the source is none, so that a 0 replaces whatever the old source left
    // there.
    input_.set_axis("Pad RightY", read(throttle_axis_));
    input_.set_axis("Pad RightTrigger", read(throttle_up_));
    input_.set_axis("Pad LeftTrigger", read(throttle_down_));
}

// Button counts and axis values are shared by all pads, so this lets go of every pad's input, not
// just one's.
void EventPump::release_pad() {
    for (auto& [key, held] : pad_keys_held_) {
        if (held > 0) input_.feed_key(key, false);
        held = 0;
    }
    pad_button_keys_.clear();
    // The raw values have to be cleared as well, or the next write_pad_axes would bring the old
    // deflection back.
    for (float& a : raw_axes_) a = 0.0f;
    for (Uint8 a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* name = pad_axis_name(a)) input_.set_axis(name, 0.0f);
}

}  // namespace ondrivel
