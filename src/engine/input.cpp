/*
 * Turns fed input into state that holds still for a frame. Key, pad button, touch and pointer
 * feeds only queue or park what they get, and begin_frame applies it in one go. Pad axes, named
 * axes and named buttons skip the queue and change at once. Pad, key and touch feeds ask the tap
 * first, when there is one, and an event it answers false to goes no further. Held and pressed
 * actions are bit masks derived from keys, pad buttons and bindings, so they are worked out again
 * whenever one of these changes.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ondrivel {

namespace {

// Views, so a look-up compares lengths before any bytes: asked for several times a frame.
constexpr std::string_view kDefaultNames[] = {
    "Horizontal",
    "Vertical",
    "Fire1",
    "Fire2",
    "Fire3",
    "Jump",
    "Submit",
    "Cancel",
    "Mouse X",
    "Mouse Y",
    "Mouse ScrollWheel",
    "vert",
};

bool default_name(std::string_view name) {
    return std::find(std::begin(kDefaultNames), std::end(kDefaultNames), name) !=
           std::end(kDefaultNames);
}

}  // namespace

Input::Input() {
    set_bindings(default_bindings());
}

void Input::declare(std::string_view name) {
    declared_.emplace(name);
}

bool Input::declared(std::string_view name) const {
    return default_name(name) || declared_.contains(name);
}

bool Input::known(std::string_view name, const char* kind) const {
    if (declared(name)) return true;
    // The name is marked as warned before the log is looked at, so one first met without a log
    // stays silent later. Axes, buttons and key names share this set: a name reported as an axis
    // is not reported again as a button.
    if (warned_.emplace(name).second && log_)
        log_->warn(std::string("unknown input ") + kind + " \"" + std::string(name) +
                   "\" (reads 0)");
    return false;
}

// Only known names are ever stored and none is forgotten, so a stored one is answered at
// once; the list of known names is looked at only for the others.
float Input::axis(std::string_view name) const {
    if (const float* v = axes_.find(name)) return *v;
    if (known(name, "axis")) axes_.emplace(name, 0.0f);
    return 0.0f;
}

void Input::set_axis(std::string_view name, float value) {
    // A value for an unknown name is dropped. If the name is declared later, it reads 0 until it
    // is set again.
    if (float* v = axes_.find(name))
        *v = value;
    else if (known(name, "axis"))
        axes_.emplace(name, value);
}

bool Input::button(std::string_view name) const {
    if (const bool* v = buttons_.find(name)) return *v;
    if (known(name, "button")) buttons_.emplace(name, false);
    return false;
}

void Input::set_button(std::string_view name, bool held) {
    if (bool* v = buttons_.find(name))
        *v = held;
    else if (known(name, "button"))
        buttons_.emplace(name, held);
}

void Input::feed_key(Key key, bool pressed) {
    // Checked here because begin_frame indexes its key tables with the queued key unchecked.
    if (key == Key::None || static_cast<int>(key) >= kKeyCount) return;
    if (tap_ && !tap_->key(key, pressed)) return;
    pending_keys_.push_back({key, pressed});
}

void Input::feed_key(std::string_view name, bool pressed) {
    const Key key = key_from_name(name);
    if (key == Key::None) {
        if (warned_.emplace(name).second && log_)
            log_->warn("no key is named \"" + std::string(name) + "\"");
        return;
    }
    feed_key(key, pressed);
}

void Input::feed_pad_button(PadButton button, bool pressed) {
    if (static_cast<int>(button) >= kPadButtonCount) return;
    if (tap_ && !tap_->pad_button(button, pressed)) return;
    pending_buttons_.push_back({button, pressed});
}

void Input::set_pad_axis(PadAxis axis, float value) {
    if (static_cast<int>(axis) >= kPadAxisCount) return;
    if (tap_ && !tap_->pad_axis(axis, value)) return;
    pad_axes_[static_cast<std::size_t>(axis)] = value;
}

// Queued presses are dropped and the axes go to zero now, but the held counts wait for
// begin_frame. It zeroes them before replaying the queue, so a button fed after this call still
// counts.
void Input::release_pad() {
    if (tap_ && !tap_->pad_released()) return;
    pending_buttons_.clear();
    pad_released_ = true;
    pad_axes_.fill(0.0f);
}

void Input::set_bindings(const Bindings& b) {
    bindings_ = b;
    action_tables(bindings_, key_actions_, pad_actions_);
    // Keys already held take on their new actions at once, without waiting for the next frame.
    work_out_actions();
}

void Input::work_out_actions() {
    held_actions_ = down_actions_ = 0;
    // Both sets matter: a key tapped between two frames is in down_ but no longer in held_. Masks
    // are OR-ed, so an action bound to two keys stays held until both are up.
    if (held_.any() || down_.any())
        for (std::size_t k = 1; k < held_.size(); ++k) {
            if (held_[k]) held_actions_ |= key_actions_[k];
            if (down_[k]) down_actions_ |= key_actions_[k];
        }
    for (std::size_t b = 0; b < pad_held_.size(); ++b) {
        if (pad_held_[b] > 0) held_actions_ |= pad_actions_[b];
        if (pad_down_[b]) down_actions_ |= pad_actions_[b];
    }
}

float Input::trigger(PadSource s) const {
    switch (s) {
        case PadSource::LeftTrigger:
            return std::max(pad_axis(PadAxis::LeftTrigger), 0.0f);
        case PadSource::RightTrigger:
            return std::max(pad_axis(PadAxis::RightTrigger), 0.0f);
        default:
            return 0.0f;
    }
}

float Input::strength(Action a) const {
    // A held button or key wins over a partly pulled trigger and gives full strength.
    if (held(a)) return 1.0f;
    if (a == Action::ThrottleUp) return trigger(bindings_.source(PadAnalogue::ThrottleUp));
    if (a == Action::ThrottleDown) return trigger(bindings_.source(PadAnalogue::ThrottleDown));
    return 0.0f;
}

namespace {
Vec2 stick(const Input& in, bool right) {
    return right ? Vec2(in.pad_axis(PadAxis::RightX), in.pad_axis(PadAxis::RightY))
                 : Vec2(in.pad_axis(PadAxis::LeftX), in.pad_axis(PadAxis::LeftY));
}
}  // namespace

Vec2 Input::steering_stick() const {
    return stick(*this, bindings_.source(PadAnalogue::Steer) == PadSource::RightStick);
}

Vec2 Input::throttle_stick() const {
    switch (bindings_.source(PadAnalogue::Throttle)) {
        case PadSource::LeftStickY:
            return stick(*this, false);
        case PadSource::RightStickY:
            return stick(*this, true);
        default:
            return Vec2(0.0f);
    }
}

// Both axes of a stick together: the dead zone is a circle, so a diagonal push reads the same
// as a straight one, and past it the travel is rescaled to start from 0 smoothly.
Vec2 past_dead_zone(Vec2 raw, const Input::StickTuning& t) {
    // The upper limit keeps 1 - dead at 0.1 or more, so the division below cannot blow up.
    const float dead = std::clamp(t.dead_zone, 0.0f, 0.9f);
    const float len = glm::length(raw);
    // Also catches a centred stick when the dead zone is 0, which would otherwise divide by a zero
    // length.
    if (len <= dead) return Vec2(0.0f);
    // With a dead zone of 0.2 and sensitivity 1, a push of (0.36, 0.48) has length 0.6, so travel
    // is 0.4 / 0.8 = 0.5 and the result (0.3, 0.4). A corner push longer than 1 counts as 1.
    const float travel = std::min(
        1.0f, (std::min(len, 1.0f) - dead) / (1.0f - dead) * std::max(t.sensitivity, 0.0f));
    return raw / len * travel;
}

void Input::feed_touch_down(int id, Vec2 position) {
    if (tap_ && !tap_->touch(id, TouchPhase::Began, position)) return;
    pending_touches_.push_back({id, TouchPhase::Began, position});
}

void Input::feed_touch_move(int id, Vec2 position) {
    if (tap_ && !tap_->touch(id, TouchPhase::Moved, position)) return;
    pending_touches_.push_back({id, TouchPhase::Moved, position});
}

void Input::feed_touch_up(int id, Vec2 position, bool canceled) {
    const TouchPhase phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    if (tap_ && !tap_->touch(id, phase, position)) return;
    pending_touches_.push_back({id, phase, position});
}

// Only the last position fed before a frame survives.
void Input::feed_pointer(Vec2 position, bool present) {
    pending_pointer_ = position;
    pending_pointer_present_ = present;
    pointer_fed_ = true;
}

// Taking acts at once, while giving back waits for the next begin_frame, so the rest of the
// current frame still counts as taken. Taking again before then cancels the give-back.
void Input::take_for_overlay(bool taken) {
    if (taken) {
        taken_ = true;
        give_back_ = false;
    } else if (taken_) {
        give_back_ = true;
    }
}

void Input::begin_frame() {
    if (give_back_) {
        taken_ = false;
        give_back_ = false;
    }
    if (pointer_fed_) {
        pointer_position_ = pending_pointer_;
        pointer_present_ = pending_pointer_present_;
        pointer_fed_ = false;
    }
    down_.reset();
    down_list_.clear();
    for (const auto& k : pending_keys_) {
        const auto i = static_cast<std::size_t>(k.key);
        if (k.pressed) {
            // Key repeat of a held key is not a new press.
            if (held_[i]) continue;
            held_[i] = true;
            // Press, release and press again within one frame lists the key once.
            if (!down_[i]) {
                down_[i] = true;
                down_list_.push_back(k.key);
            }
        } else {
            held_[i] = false;
        }
    }
    pending_keys_.clear();
    pad_down_.reset();
    if (pad_released_) pad_held_.fill(0);
    pad_released_ = false;
    for (const auto& b : pending_buttons_) {
        int& held = pad_held_[static_cast<std::size_t>(b.button)];
        if (b.pressed) {
            // Held is a count, so two pads can share a button: after two presses and one release
            // it is still held, and only the first press counts as down.
            if (held++ == 0) pad_down_[static_cast<std::size_t>(b.button)] = true;
        } else if (held > 0) {
            --held;
        }
    }
    pending_buttons_.clear();
    // Must come after both loops, since it reads the key and pad state they have just set.
    work_out_actions();

    // Touches that ended last frame are gone; the rest stand still unless moved below.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2(0.0f);
    }
    // A touch that begins and ends between two frames (a quick tap, a touchpad click) shows
    // Began this frame and its end the next, so a press is never lost to its own release.
    std::vector<PendingTouch> later;
    for (const auto& p : pending_touches_) {
        // Once one event of a touch is put off, its later ones must wait too, or they would
        // overtake it.
        const bool waiting = std::any_of(later.begin(), later.end(),
                                         [&](const PendingTouch& l) { return l.id == p.id; });
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.id == p.id; });
        const bool ended = p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled;
        const bool gone = it != touches_.end() &&
                          (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled);
        const bool fresh = it != touches_.end() && it->phase == TouchPhase::Began;
        // Two quick taps with one id (Began, Ended, Began, Ended) queued together take four
        // frames, one event in each. The second Began waits while the ended touch is still listed,
        // as that entry is erased only at the next frame.
        if (waiting || gone || (ended && fresh)) {
            later.push_back(p);
            continue;
        }
        if (p.phase == TouchPhase::Began) {
            // A second Began for a touch that is still down is ignored.
            if (it == touches_.end()) {
                touches_.push_back({p.id, TouchPhase::Began, p.position, Vec2(0.0f)});
            }
            continue;
        }
        if (it == touches_.end()) continue;  // a move or release of a touch we never saw begin
        // Sums all moves of the frame: from x 10 to 12 and then 15 gives a delta of 5.
        it->delta += p.position - it->position;
        it->position = p.position;
        if (p.phase == TouchPhase::Moved) {
            // A touch that moves in its first frame still shows Began, so its start is not hidden.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else {
            it->phase = p.phase;
        }
    }
    // Put-off events keep their order and stand ahead of whatever is fed before the next frame.
    pending_touches_ = std::move(later);
}

}  // namespace ondrivel
