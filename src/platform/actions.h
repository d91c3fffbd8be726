#pragma once
// The game's actions and the player's bindings of them: which keys, pad buttons and pad sticks
// and triggers do what. Game code asks Input (platform/input.h) for an action, never for a key.
//
// Three binding tables, one per kind of device, as the settings file keeps them:
//   keys      each action the player can move gets one or two keys (by place, platform/keys.h);
//   pad       each pad control (a button's job, which may be two actions: A brakes and selects)
//             gets one button;
//   pad axes  the steering stick, the throttle's stick axis and the two throttle triggers each
//             get a stick, a stick's up-down axis, a trigger or nothing.
// A few keys are not the player's to move: F3 (the frame rate), Keypad Enter (select), G
// (reloads the promotion banners); a key the player gave a job does that job only. The menus
// move on the flight's second keys (the arrows unless moved): a menu is never flown.
//
// The tables and what they mean are worked out engine side (engine/action_bindings.cpp). Plain
// values: any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace ondrivel {

enum class Action : std::uint8_t {
    BankLeft,
    BankRight,
    NoseDown,
    NoseUp,
    ThrottleUp,
    ThrottleDown,
    Brake,
    Pause,
    Back,
    Select,
    Help,
    FullScreen,
    Screenshot,
    FrameRate,
    MenuUp,
    MenuDown,
    MenuLeft,
    MenuRight,
    ReloadBanners,
    Count
};
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

// A set of actions, one bit each.
using ActionSet = std::uint32_t;
static_assert(kActionCount <= 32);
constexpr ActionSet action_bit(Action a) {
    return ActionSet{1} << static_cast<unsigned>(a);
}

// The pad buttons' jobs, each moved as one.
enum class PadControl : std::uint8_t {
    BrakeSelect,
    Brake,
    Back,
    Pause,
    MenuUp,
    MenuDown,
    MenuLeft,
    MenuRight,
    Count
};
inline constexpr std::size_t kPadControlCount = static_cast<std::size_t>(PadControl::Count);

// The pad's analogue controls.
enum class PadAnalogue : std::uint8_t { Steer, Throttle, ThrottleUp, ThrottleDown, Count };
inline constexpr std::size_t kPadAnalogueCount = static_cast<std::size_t>(PadAnalogue::Count);

// What an analogue control reads: a whole stick (steering), a stick's up-down axis (the
// throttle's stick) or a trigger.
enum class PadSource : std::uint8_t {
    None,
    LeftStick,
    RightStick,
    LeftStickY,
    RightStickY,
    LeftTrigger,
    RightTrigger
};

struct Bindings {
    static constexpr std::size_t kKeysPerAction = 2;
    // Key::None where an action has no key (those the player cannot move have none here).
    std::array<std::array<Key, kKeysPerAction>, kActionCount> keys{};
    std::array<PadButton, kPadControlCount> pad{};
    std::array<PadSource, kPadAnalogueCount> pad_axes{};

    Key key(Action a, std::size_t place) const { return keys[static_cast<std::size_t>(a)][place]; }
    PadButton button(PadControl c) const { return pad[static_cast<std::size_t>(c)]; }
    PadSource source(PadAnalogue a) const { return pad_axes[static_cast<std::size_t>(a)]; }
    bool operator==(const Bindings&) const = default;
};

// W/Up dive, S/Down climb, A/Left and D/Right bank, R and F the throttle, Space the brake, P
// pause, Return select, Escape back, F1 the help, F11 full screen, F12 a screenshot; pad A brakes
// and selects, X brakes, B is back, Start pauses, the D-pad moves in menus; the left stick
// steers, the right stick's up-down axis and the triggers move the throttle.
Bindings default_bindings();

// Every key that does `a`, the player's first: what the controls help shows.
std::vector<Key> keys_for(const Bindings& b, Action a);
// The actions each key and each pad button does.
using KeyActions = std::array<ActionSet, kKeyCount>;
using PadButtonActions = std::array<ActionSet, kPadButtonCount>;
void action_tables(const Bindings& b, KeyActions& keys, PadButtonActions& pad);

// Moves `a`'s key at `place` to `key`; an action that had that key takes the one `a` had, so
// that no key does two jobs.
void bind_key(Bindings& b, Action a, std::size_t place, Key key);
// Whether `key` works everywhere (the help, full screen, the screenshot, the frame rate): a
// rebinding never takes it, so that it keeps its job while one waits.
bool global_key(const Bindings& b, Key key);
// Moves pad control `c` to `button`; a control on that button takes the one `c` had.
void bind_pad_button(Bindings& b, PadControl c, PadButton button);
// Moves `a` to `source`; a control that used the same stick or trigger takes the one `a` had
// (or none), so that no stick steers and moves the throttle at once. A source `a` does not
// offer changes nothing.
void bind_pad_axis(Bindings& b, PadAnalogue a, PadSource source);
// What each analogue control may read; the first is its default.
const std::vector<PadSource>& pad_sources(PadAnalogue a);
// The settings file's names: "left", "right", "lefty", "righty", "lefttrigger",
// "righttrigger", "none".
const char* pad_source_name(PadSource s);
std::optional<PadSource> pad_source_from_name(std::string_view name);

}  // namespace ondrivel
