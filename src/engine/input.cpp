#include "platform/input.h"

#include <algorithm>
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
    "Pad LeftX",
    "Pad LeftY",
    "Pad RightX",
    "Pad RightY",
    "Pad LeftTrigger",
    "Pad RightTrigger",
};

bool default_name(std::string_view name) {
    return std::find(std::begin(kDefaultNames), std::end(kDefaultNames), name) !=
           std::end(kDefaultNames);
}

}  // namespace

void Input::declare(std::string_view name) {
    declared_.emplace(name);
}

bool Input::declared(std::string_view name) const {
    return default_name(name) || declared_.contains(name);
}

bool Input::known(std::string_view name, const char* kind) const {
    if (declared(name)) return true;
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

void Input::feed_key(const std::string& key, bool pressed) {
    pending_keys_.push_back({key, pressed});
}

void Input::feed_touch_down(int id, Vec2 position) {
    pending_touches_.push_back({id, TouchPhase::Began, position});
}

void Input::feed_touch_move(int id, Vec2 position) {
    pending_touches_.push_back({id, TouchPhase::Moved, position});
}

void Input::feed_touch_up(int id, Vec2 position, bool canceled) {
    pending_touches_.push_back({id, canceled ? TouchPhase::Canceled : TouchPhase::Ended, position});
}

void Input::feed_pointer(Vec2 position, bool present) {
    pending_pointer_ = position;
    pending_pointer_present_ = present;
    pointer_fed_ = true;
}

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
    down_.clear();
    down_list_.clear();
    for (const auto& k : pending_keys_) {
        if (k.pressed) {
            // Key repeat of a held key is not a new press.
            if (held_.insert(k.key).second && down_.insert(k.key).second)
                down_list_.push_back(k.key);
        } else {
            held_.erase(k.key);
        }
    }
    pending_keys_.clear();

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
        const bool waiting = std::any_of(later.begin(), later.end(),
                                         [&](const PendingTouch& l) { return l.id == p.id; });
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.id == p.id; });
        const bool ended = p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled;
        const bool gone = it != touches_.end() &&
                          (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled);
        const bool fresh = it != touches_.end() && it->phase == TouchPhase::Began;
        if (waiting || gone || (ended && fresh)) {
            later.push_back(p);
            continue;
        }
        if (p.phase == TouchPhase::Began) {
            if (it == touches_.end()) {
                touches_.push_back({p.id, TouchPhase::Began, p.position, Vec2(0.0f)});
            }
            continue;
        }
        if (it == touches_.end()) continue;  // a move or release of a touch we never saw begin
        it->delta += p.position - it->position;
        it->position = p.position;
        if (p.phase == TouchPhase::Moved) {
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else {
            it->phase = p.phase;
        }
    }
    pending_touches_ = std::move(later);
}

}  // namespace ondrivel
