#pragma once
// The player's settings (sound levels, controls, graphics) and the service that holds them.
//
// Ownership: whoever runs the engine installs one Settings service; the settings screen reads
// and changes them through it, the window, the sound and the input take them through the
// appliers the runner registers. Main thread only.
//
// The controls are the binding tables of platform/actions.h: keys by their place on a US
// keyboard, named as SDL names them ("W" is the key right of Q on QWERTY, Z on AZERTY), pad
// buttons and the pad's sticks and triggers by SDL's names ("a", "dpup"; "left", "righty",
// "lefttrigger", or "none"), all spelt by the one table of platform/keys.h.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/actions.h"

namespace ondrivel {

enum class GraphicsQuality { Low, Medium, High };

struct PlayerSettings {
    // Sound, 0..1: master scales everything the "Sound" preference leaves on, effects the
    // one-shot sounds (clicks, rings, splashes) on top of that.
    float master_volume = 1.0f;
    float effects_volume = 1.0f;

    // Controls: which keys, pad buttons, sticks and triggers do what.
    Bindings bindings = default_bindings();
    bool invert_pitch = false;
    float stick_sensitivity = 1.0f;  // 0.5..2: full deflection at 1/s of the travel
    float dead_zone = 0.15f;         // 0..0.5 of the stick's travel reads 0

    // Graphics.
    GraphicsQuality quality = GraphicsQuality::High;
    int window_width = 1280;
    int window_height = 720;
    bool fullscreen = false;
    bool vsync = true;
    float hud_scale = 1.0f;  // 0.7..1: the flight panel drawn smaller
    bool ghost = true;       // the ghost of the level's best run flies beside the player

    bool operator==(const PlayerSettings&) const = default;
};

// What a quality preset sets.
int multisample_count(GraphicsQuality q);     // 0 (none), 2 or 4
const char* quality_name(GraphicsQuality q);  // "low", "medium", "high"

// The rebindable controls as the settings file and the settings screen name them: the id in
// the file, the label on the screen, and what it binds.
struct KeyAction {
    const char* id;     // its name in the settings file ("noseDown")
    const char* label;  // its name on the settings screen
    Action action;
    std::size_t keys;  // 1 or 2: the main key and the spare
};
const std::vector<KeyAction>& key_actions();
struct PadAction {
    const char* id;
    const char* label;
    PadControl control;
};
const std::vector<PadAction>& pad_actions();
// The pad's analogue controls: "steer" (the stick that rolls and pitches), "throttle" (the
// stick axis that moves the throttle either way), "throttleUp" and "throttleDown" (the
// triggers that raise and lower it).
struct PadAxisAction {
    const char* id;
    const char* label;
    PadAnalogue analogue;
};
const std::vector<PadAxisAction>& pad_axis_actions();
const PadAxisAction* find_pad_axis_action(const std::string& id);

// The window sizes the settings screen offers, and the sides the settings file accepts (any
// size between, such as one the player dragged the window to, is kept too).
const std::vector<std::pair<int, int>>& offered_window_sizes();
constexpr int kMinWindowSide = 320;
constexpr int kMaxWindowSide = 8192;

class Settings {
  public:
    virtual ~Settings() = default;
    virtual const PlayerSettings& current() const = 0;
    // Takes `s` as the new settings: applies all of it at once and writes the settings file
    // (when the run has one). False with the reason when the file could not be written; the
    // settings apply all the same.
    virtual bool change(const PlayerSettings& s, std::string& problem) = 0;
    // Where they are kept; empty when this run keeps them only in memory.
    virtual std::string file() const = 0;
    // What was wrong in the file when it was read, a line per bad field (each kept its
    // default); empty when it read cleanly.
    virtual const std::vector<std::string>& file_problems() const = 0;

    // The settings screen is open over the scene: it takes the back key and the pause keys.
    virtual bool screen_open() const = 0;
    virtual void set_screen_open(bool open) = 0;

    // Rebinding: the next key (or pad button) pressed is handed to the settings screen instead
    // of the game. Escape cancels a key capture, and is never captured; nor is a global key
    // (platform/actions.h), which goes on to do its job, nor a key without a name.
    enum class Capture { None, Key, PadButton };
    virtual void begin_capture(Capture kind) = 0;
    virtual Capture capturing() const = 0;
    // The front end hands the press over; returns whether it was taken.
    virtual bool offer_key(Key key) = 0;
    virtual bool offer_pad_button(PadButton button) = 0;
    // What was captured since begin_capture, once: the key's or the button's name (by
    // platform/keys.h); empty while none (or cancelled).
    virtual std::string take_captured() = 0;
    virtual void cancel_capture() = 0;
};

}  // namespace ondrivel
