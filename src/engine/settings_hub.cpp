/*
 * Holds the player's settings, passes each change to the registered appliers and then to the
 * saver. The free functions edit a PlayerSettings value: the bind functions swap bindings, so that
 * taking a key, button or stick from another action gives that action the old one in return. The
 * maps store only departures from the defaults, and the bound functions fill in the rest.
 * SettingsHub also runs the capture of a new binding: begin_capture() arms it, offer_capture()
 * receives input, and take_captured() collects the name once.
 */
#include "engine/settings_hub.h"

#include <algorithm>
#include <utility>

namespace ondrivel {

int multisample_count(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low:
            return 0;
        case GraphicsQuality::Medium:
            return 2;
        case GraphicsQuality::High:
            return 4;
    }
    return 0;
}

const char* quality_name(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low:
            return "low";
        case GraphicsQuality::Medium:
            return "medium";
        case GraphicsQuality::High:
            return "high";
    }
    return "high";
}

// A slot is named after its default key, so the same string serves as the map key and as the
// fallback in bound_key().
const std::vector<KeyAction>& key_actions() {
    // The keys the flight controls, the menus and the controllers read.
    static const std::vector<KeyAction> kActions = {
        {"noseDown", "Nose down (dive)", {"W", "Up"}},
        {"noseUp", "Nose up (climb)", {"S", "Down"}},
        {"bankLeft", "Bank left", {"A", "Left"}},
        {"bankRight", "Bank right", {"D", "Right"}},
        {"throttleUp", "Throttle up", {"R"}},
        {"throttleDown", "Throttle down", {"F"}},
        {"brake", "Brake", {"Space"}},
        {"pause", "Pause", {"P"}},
        {"select", "Select in menus", {"Return"}},
        {"back", "Back", {"Escape"}},
        {"help", "Controls help", {"F1"}},
        {"fullScreen", "Full screen", {"F11"}},
        {"screenshot", "Screenshot", {"F12"}},
    };
    return kActions;
}

const std::vector<PadAction>& pad_actions() {
    static const std::vector<PadAction> kActions = {
        {"brakeSelect", "Brake, select", "Pad A", "a"},
        {"brake", "Brake", "Pad X", "x"},
        {"back", "Back", "Pad B", "b"},
        {"pause", "Pause", "Pad Start", "start"},
        {"menuUp", "Menu up", "Pad Up", "dpup"},
        {"menuDown", "Menu down", "Pad Down", "dpdown"},
        {"menuLeft", "Menu left", "Pad Left", "dpleft"},
        {"menuRight", "Menu right", "Pad Right", "dpright"},
    };
    return kActions;
}

const std::vector<PadAxisAction>& pad_axis_actions() {
    // What the flight stick (ui/touch_stick) and the throttle lever (ui/throttle_lever) read.
    static const std::vector<PadAxisAction> kActions = {
        {"steer", "Steering (roll, pitch)", {"left", "right"}},
        {"throttle", "Throttle stick", {"righty", "lefty", "none"}},
        {"throttleUp", "Throttle up", {"righttrigger", "lefttrigger", "none"}},
        {"throttleDown", "Throttle down", {"lefttrigger", "righttrigger", "none"}},
    };
    return kActions;
}

// Reduces a source to the physical control behind it, so that "left" and "lefty" count as the same
// stick. "none" gives an empty device, which several actions may share without conflict.
std::string pad_axis_device(const std::string& source) {
    if (source == "left" || source == "lefty") return "left";
    if (source == "right" || source == "righty") return "right";
    if (source == "none") return "";
    return source;
}

const std::vector<std::pair<int, int>>& offered_window_sizes() {
    static const std::vector<std::pair<int, int>> kSizes = {
        {800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440},
    };
    return kSizes;
}

std::string bound_key(const PlayerSettings& s, const std::string& slot) {
    auto it = s.keys.find(slot);
    return it == s.keys.end() ? slot : it->second;
}

std::string bound_pad_button(const PlayerSettings& s, const PadAction& a) {
    auto it = s.pad_buttons.find(a.slot);
    return it == s.pad_buttons.end() ? a.default_button : it->second;
}

namespace {

std::vector<std::string> all_key_slots() {
    std::vector<std::string> slots;
    for (const KeyAction& a : key_actions())
        slots.insert(slots.end(), a.slots.begin(), a.slots.end());
    return slots;
}

void set_or_forget(std::map<std::string, std::string>& m, const std::string& slot,
                   const std::string& value, const std::string& own) {
    // Going back to the default removes the entry, so a slot missing from the map means
    // "unchanged".
    if (value == own)
        m.erase(slot);
    else
        m[slot] = value;
}

}  // namespace

// Binding slot "W" to "R" from the defaults finds slot "R" holding that key and gives it "W", so
// the map holds W=R and R=W. Binding "W" back to "W" reverses the swap and erases both entries.
void bind_key(PlayerSettings& s, const std::string& slot, const std::string& key) {
    const std::string old = bound_key(s, slot);
    if (old == key) return;
    for (const std::string& other : all_key_slots())
        if (other != slot && bound_key(s, other) == key) set_or_forget(s.keys, other, old, other);
    set_or_forget(s.keys, slot, key, slot);
}

// F3 is fixed and has no slot. The other three follow their bindings: with slot "F1" moved to "H",
// it is "H" that counts as global.
bool global_key(const PlayerSettings& s, const std::string& key) {
    if (key == "F3") return true;
    for (const char* slot : {"F1", "F11", "F12"})
        if (bound_key(s, slot) == key) return true;
    return false;
}

// The same swap as bind_key(), except that a button's default is kept apart from its slot name.
void bind_pad_button(PlayerSettings& s, const PadAction& a, const std::string& button) {
    const std::string old = bound_pad_button(s, a);
    if (old == button) return;
    for (const PadAction& other : pad_actions())
        if (other.slot != a.slot && bound_pad_button(s, other) == button)
            set_or_forget(s.pad_buttons, other.slot, old, other.default_button);
    set_or_forget(s.pad_buttons, a.slot, button, a.default_button);
}

std::string bound_pad_axis(const PlayerSettings& s, const PadAxisAction& a) {
    auto it = s.pad_axes.find(a.id);
    // A stored source that this action does not offer is ignored in favour of the default, the
    // first in its list.
    if (it != s.pad_axes.end() &&
        std::find(a.sources.begin(), a.sources.end(), it->second) != a.sources.end())
        return it->second;
    return a.sources.front();
}

// The pointer refers to the static list, so it stays valid; an unknown id gives null.
const PadAxisAction* find_pad_axis_action(const std::string& id) {
    for (const PadAxisAction& a : pad_axis_actions())
        if (id == a.id) return &a;
    return nullptr;
}

// Conflicts are judged by device, not by source name. Moving the steering from "left" to "right"
// clashes with the throttle on "righty"; the freed device is "left", so the throttle becomes
// "lefty".
void bind_pad_axis(PlayerSettings& s, const PadAxisAction& a, const std::string& source) {
    if (std::find(a.sources.begin(), a.sources.end(), source) == a.sources.end()) return;
    const std::string old = bound_pad_axis(s, a);
    if (old == source) return;
    const std::string device = pad_axis_device(source), freed = pad_axis_device(old);
    for (const PadAxisAction& other : pad_axis_actions()) {
        // The action itself is skipped, and choosing "none" takes no device, so nobody else has to
        // move.
        if (other.id == std::string(a.id) || device.empty() ||
            pad_axis_device(bound_pad_axis(s, other)) != device)
            continue;
        // The other action moves to what this one let go of, in its own terms; failing that
        // to "none", or (the steering always has a stick) to the first stick left free.
        std::string swapped;
        for (const std::string& o : other.sources)
            if (!freed.empty() && pad_axis_device(o) == freed) swapped = o;
        // Reached when the old source was "none" or the other action cannot use the freed device.
        // If throttleUp goes from "none" to "lefttrigger", throttleDown on that trigger falls back
        // to "none".
        if (swapped.empty())
            for (const std::string& o : other.sources)
                if (swapped.empty() && pad_axis_device(o).empty()) swapped = o;
        if (swapped.empty())
            for (const std::string& o : other.sources)
                if (swapped.empty() && pad_axis_device(o) != device) swapped = o;
        if (!swapped.empty()) set_or_forget(s.pad_axes, other.id, swapped, other.sources.front());
    }
    set_or_forget(s.pad_axes, a.id, source, a.sources.front());
}

SettingsHub::SettingsHub(PlayerSettings initial, std::string file, Saver saver)
    : settings_(std::move(initial)), file_(std::move(file)), saver_(std::move(saver)) {}

int SettingsHub::add_applier(Applier applier) {
    // An empty function would throw when called, so it is not stored; 0 is never a registered id.
    if (!applier) return 0;
    applier(settings_);
    appliers_.emplace_back(next_applier_, std::move(applier));
    return next_applier_++;
}

void SettingsHub::remove_applier(int id) {
    std::erase_if(appliers_, [id](const auto& a) { return a.first == id; });
}

void SettingsHub::adopt(const PlayerSettings& s) {
    // Stored before the appliers run, so one that asks current() already sees the new values.
    settings_ = s;
    // A copy: an applier may add or remove appliers.
    const auto appliers = appliers_;
    for (auto& [_, apply] : appliers) apply(settings_);
}

// The settings take effect even if saving fails; false then means only that they were not written.
// Without a saver the change counts as a success.
bool SettingsHub::change(const PlayerSettings& s, std::string& problem) {
    adopt(s);
    // Once written, the quality in the file is the player's.
    quality_chosen_ = true;
    if (!saver_) return true;
    return saver_(settings_, problem);
}

void SettingsHub::set_screen_open(bool open) {
    screen_open_ = open;
    if (!open) cancel_capture();
}

void SettingsHub::begin_capture(Capture kind) {
    capture_ = kind;
    // Drops a name left over from an earlier capture, so take_captured() cannot return it for this
    // one.
    captured_.clear();
}

// True means the input was used up here, either as the binding or as a cancel; on false the caller
// may still act on it.
bool SettingsHub::offer_capture(Capture kind, const std::string& name) {
    if (capture_ == Capture::None) return false;
    // Escape is how a player changes their mind, whichever kind is awaited.
    if (name == "Escape" && kind == Capture::Key) {
        cancel_capture();
        return true;
    }
    // Input of the other kind, or a global key, leaves the capture armed for the next offer.
    if (kind != capture_) return false;
    if (kind == Capture::Key && global_key(settings_, name)) return false;
    captured_ = name;
    capture_ = Capture::None;
    return true;
}

std::string SettingsHub::take_captured() {
    // Reading empties the name, so a caller that polls gets each capture once.
    return std::exchange(captured_, std::string());
}

void SettingsHub::cancel_capture() {
    capture_ = Capture::None;
    captured_.clear();
}

}  // namespace ondrivel
