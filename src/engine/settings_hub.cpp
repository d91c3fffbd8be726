/*
 * Holds the player's settings, hands each change to the registered appliers and then to the saver.
 * It also runs input capture for rebinding: begin_capture arms one kind, offer_key or
 * offer_pad_button stores the name of an accepted input and disarms, and take_captured hands that
 * name over once.
 */
#include "engine/settings_hub.h"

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
    // Reached only by a value outside the enumerators, such as one cast from a number.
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

// This table and the ones below are built at the first call and last until the program exits, so
// references to them, and the pointers find_pad_axis_action returns, stay valid.
const std::vector<KeyAction>& key_actions() {
    // The keys the flight controls, the menus and the controllers read.
    static const std::vector<KeyAction> kActions = {
        {"noseDown", "Nose down (dive)", Action::NoseDown, 2},
        {"noseUp", "Nose up (climb)", Action::NoseUp, 2},
        {"bankLeft", "Bank left", Action::BankLeft, 2},
        {"bankRight", "Bank right", Action::BankRight, 2},
        {"throttleUp", "Throttle up", Action::ThrottleUp, 1},
        {"throttleDown", "Throttle down", Action::ThrottleDown, 1},
        {"brake", "Brake", Action::Brake, 1},
        {"pause", "Pause", Action::Pause, 1},
        {"select", "Select in menus", Action::Select, 1},
        {"back", "Back", Action::Back, 1},
        {"help", "Controls help", Action::Help, 1},
        {"fullScreen", "Full screen", Action::FullScreen, 1},
        {"screenshot", "Screenshot", Action::Screenshot, 1},
    };
    return kActions;
}

const std::vector<PadAction>& pad_actions() {
    static const std::vector<PadAction> kActions = {
        {"brakeSelect", "Brake, select", PadControl::BrakeSelect},
        {"brake", "Brake", PadControl::Brake},
        {"back", "Back", PadControl::Back},
        {"pause", "Pause", PadControl::Pause},
        {"menuUp", "Menu up", PadControl::MenuUp},
        {"menuDown", "Menu down", PadControl::MenuDown},
        {"menuLeft", "Menu left", PadControl::MenuLeft},
        {"menuRight", "Menu right", PadControl::MenuRight},
    };
    return kActions;
}

const std::vector<PadAxisAction>& pad_axis_actions() {
    static const std::vector<PadAxisAction> kActions = {
        {"steer", "Steering (roll, pitch)", PadAnalogue::Steer},
        {"throttle", "Throttle stick", PadAnalogue::Throttle},
        {"throttleUp", "Throttle up", PadAnalogue::ThrottleUp},
        {"throttleDown", "Throttle down", PadAnalogue::ThrottleDown},
    };
    return kActions;
}

// The match is exact, case included: "throttleUp" finds an entry, "throttleup" gives null.
const PadAxisAction* find_pad_axis_action(const std::string& id) {
    for (const PadAxisAction& a : pad_axis_actions())
        if (id == a.id) return &a;
    return nullptr;
}

const std::vector<std::pair<int, int>>& offered_window_sizes() {
    static const std::vector<std::pair<int, int>> kSizes = {
        {800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440},
    };
    return kSizes;
}

SettingsHub::SettingsHub(PlayerSettings initial, std::string file, Saver saver)
    : settings_(std::move(initial)), file_(std::move(file)), saver_(std::move(saver)) {}

int SettingsHub::add_applier(Applier applier) {
    // Real ids start at 1, so 0 says nothing was registered and removing it later does nothing.
    if (!applier) return 0;
    applier(settings_);
    // The id is read only after the applier has run, so an applier that registers another during
    // that call does not end up sharing its id.
    appliers_.emplace_back(next_applier_, std::move(applier));
    return next_applier_++;
}

void SettingsHub::remove_applier(int id) {
    std::erase_if(appliers_, [id](const auto& a) { return a.first == id; });
}

void SettingsHub::adopt(const PlayerSettings& s) {
    settings_ = s;
    // A copy: an applier may add or remove appliers.
    const auto appliers = appliers_;
    // Each receives settings_ itself, so if one applier makes a nested change, those after it get
    // the newer values. One removed during the loop is still called this once, from the copy.
    for (auto& [_, apply] : appliers) apply(settings_);
}

bool SettingsHub::change(const PlayerSettings& s, std::string& problem) {
    adopt(s);
    // Once written, the quality in the file is the player's.
    quality_chosen_ = true;
    // Without a saver the change lives in memory only and still counts as a success.
    if (!saver_) return true;
    // A failed save undoes nothing: the appliers have run and settings_ keeps the new values.
    return saver_(settings_, problem);
}

void SettingsHub::set_screen_open(bool open) {
    screen_open_ = open;
    // Otherwise a capture left armed would swallow a key pressed after the screen has closed.
    if (!open) cancel_capture();
}

void SettingsHub::begin_capture(Capture kind) {
    capture_ = kind;
    // Drops a result nobody took, so take_captured cannot return a name from an earlier capture.
    captured_.clear();
}

bool SettingsHub::offer_key(Key key) {
    if (capture_ == Capture::None) return false;
    // Escape is how a player changes their mind, whichever kind is awaited.
    if (key == Key::Escape) {
        cancel_capture();
        return true;
    }
    // A refused key leaves the capture armed, so the player can try another. A key without a name
    // is refused because the name is what gets stored.
    if (capture_ != Capture::Key || global_key(settings_.bindings, key) || key_name(key).empty())
        return false;
    captured_ = key_name(key);
    capture_ = Capture::None;
    return true;
}

bool SettingsHub::offer_pad_button(PadButton button) {
    // The first button offered is taken, with no filter as for keys. A pad capture can still be
    // called off with Escape through offer_key.
    if (capture_ != Capture::PadButton) return false;
    captured_ = pad_button_name(button);
    capture_ = Capture::None;
    return true;
}

std::string SettingsHub::take_captured() {
    return std::exchange(captured_, std::string());
}

void SettingsHub::cancel_capture() {
    capture_ = Capture::None;
    captured_.clear();
}

}  // namespace ondrivel
