#pragma once
// The player's settings (sound levels, controls, graphics) and the service that holds them.
//
// Ownership: whoever runs the engine installs one Settings service; the settings screen reads
// and changes them through it, the window, the sound and the input take them through the
// appliers the runner registers. Main thread only.
//
// Keys are stored by physical position: a key slot is one of the key names the game reads
// ("W", "Up", "Space"...) and it is bound to the key found at a position of a US keyboard,
// named as SDL names scancodes ("W" is the key right of Q on QWERTY, Z on AZERTY). A slot with
// no binding sits at the position of its own name. Pad slots ("Pad A"...) are bound to a
// pad button by SDL's names ("a", "x", "start", "dpup"...). The pad's analogue controls are
// bound to a stick ("left", "right"), a stick's up-down axis ("lefty", "righty") or a trigger
// ("lefttrigger", "righttrigger"), or to "none".

#include <map>
#include <string>
#include <vector>

namespace ondrivel {

enum class GraphicsQuality { Low, Medium, High };

struct PlayerSettings {
    // Sound, 0..1: master scales everything the "Sound" preference leaves on, effects the
    // one-shot sounds (clicks, rings, splashes) on top of that.
    float master_volume = 1.0f;
    float effects_volume = 1.0f;

    // Controls. Only slots moved away from their own position are listed.
    std::map<std::string, std::string> keys;
    std::map<std::string, std::string> pad_buttons;
    std::map<std::string, std::string> pad_axes;  // analogue action id -> its source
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

    bool operator==(const PlayerSettings&) const = default;
};

// What a quality preset sets.
int multisample_count(GraphicsQuality q);     // 0 (none), 2 or 4
const char* quality_name(GraphicsQuality q);  // "low", "medium", "high"

// The rebindable controls: an action, what the settings screen calls it, and its slots (the
// key names the game reads; the first is the main key, the second the spare).
struct KeyAction {
    const char* id;     // its name in the settings file
    const char* label;  // its name on the settings screen
    std::vector<std::string> slots;
};
const std::vector<KeyAction>& key_actions();
struct PadAction {
    const char* id;
    const char* label;
    std::string slot;            // the pad key the game reads ("Pad A")
    std::string default_button;  // where it sits unless moved ("a")
};
const std::vector<PadAction>& pad_actions();
// The pad's analogue controls: "steer" (the stick feeding "Pad LeftX" and "Pad LeftY"),
// "throttle" (the axis feeding "Pad RightY"), "throttleUp" and "throttleDown" (what feeds
// "Pad RightTrigger" and "Pad LeftTrigger").
struct PadAxisAction {
    const char* id;
    const char* label;
    std::vector<std::string> sources;  // what it may be bound to; the first is its default
};
const std::vector<PadAxisAction>& pad_axis_actions();
// The stick or trigger a source moves ("left" for "lefty"); empty for "none".
std::string pad_axis_device(const std::string& source);

// The physical key a slot is on now (its own name unless moved).
std::string bound_key(const PlayerSettings& s, const std::string& slot);
std::string bound_pad_button(const PlayerSettings& s, const PadAction& a);
// Moves `slot` to `key`; a slot that held that key takes the one `slot` had, so that no key
// does two jobs.
void bind_key(PlayerSettings& s, const std::string& slot, const std::string& key);
// Whether `key` is one that works everywhere (the keys of the help, full screen and screenshot,
// and F3 for the frame rate): a rebinding never takes it, so it keeps its job while one waits.
bool global_key(const PlayerSettings& s, const std::string& key);
void bind_pad_button(PlayerSettings& s, const PadAction& a, const std::string& button);
std::string bound_pad_axis(const PlayerSettings& s, const PadAxisAction& a);
const PadAxisAction* find_pad_axis_action(const std::string& id);
// Moves `a` to `source`; an action that used the same stick or trigger takes the one `a` had
// (or "none"), so that no stick steers and moves the throttle at once. A source `a` does not
// offer changes nothing.
void bind_pad_axis(PlayerSettings& s, const PadAxisAction& a, const std::string& source);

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
    // of the game. Escape cancels a key capture, and is never captured; nor is a global key,
    // which goes on to do its job.
    enum class Capture { None, Key, PadButton };
    virtual void begin_capture(Capture kind) = 0;
    virtual Capture capturing() const = 0;
    // The front end hands the press over; returns whether it was taken.
    virtual bool offer_capture(Capture kind, const std::string& name) = 0;
    // The name captured since begin_capture, once; empty while none (or cancelled).
    virtual std::string take_captured() = 0;
    virtual void cancel_capture() = 0;
};

}  // namespace ondrivel
