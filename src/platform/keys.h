#pragma once
// Keys, pad buttons and the pad's sticks and triggers, by number and by name: the one table of
// their names, which the settings file, the settings screen, scripts and tests use.
//
// Keys are read by their place on the keyboard, numbered as USB HID usages of the keyboard
// page, which are SDL's scancodes too: the desktop layer hands them over as they come. Names
// are those SDL gives the places on a US keyboard ("W" is the key right of Q there, Z on
// AZERTY; "Left", "Space", "Escape", "Keypad Enter", "Left Shift"), read in any case as SDL
// reads them. Pad buttons and axes are numbered and named as SDL's game controllers ("a",
// "dpup", "leftshoulder"). No SDL is needed to read a name. Plain tables: any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrivel {

// A key's place. The values the game's code names are listed; any other place is its number.
enum class Key : std::uint16_t {
    None = 0,
    A = 4,
    D = 7,
    F = 9,
    G = 10,
    P = 19,
    R = 21,
    S = 22,
    W = 26,
    Return = 40,
    Escape = 41,
    Backspace = 42,
    Space = 44,
    F1 = 58,
    F3 = 60,
    F11 = 68,
    F12 = 69,
    Right = 79,
    Left = 80,
    Down = 81,
    Up = 82,
    KeypadEnter = 88,
    LeftCtrl = 224,
    LeftShift = 225,
    LeftAlt = 226,
    RightCtrl = 228,
    RightShift = 229,
    RightAlt = 230,
};
// Places are numbered below this.
inline constexpr int kKeyCount = 512;

// The place's name; empty for a place without one.
std::string_view key_name(Key key);
// The place of that name, in any case ("space" is Space); Key::None for no key.
Key key_from_name(std::string_view name);

enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Misc1,
    Paddle1,
    Paddle2,
    Paddle3,
    Paddle4,
    Touchpad,
    Count
};
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

std::string_view pad_button_name(PadButton button);
std::optional<PadButton> pad_button_from_name(std::string_view name);

// The pad's sticks and triggers as Input keeps them: sticks -1..1 with right and up positive,
// triggers 0..1.
enum class PadAxis : std::uint8_t {
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    Count
};
inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

}  // namespace ondrivel
