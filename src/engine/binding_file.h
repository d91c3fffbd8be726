#pragma once
// The binding tables as the settings file's "controls" section keeps them:
//   "keys":    {"noseDown": ["W", "Up"], "brake": ["Space"], ...}   each action's key names
//   "pad":     {"brakeSelect": "a", "back": "b", ...}               each pad control's button
//   "padAxes": {"steer": "left", "throttle": "righty", ...}         each stick or trigger job
// Names go through the game's own table (platform/keys.h), so reading needs no SDL. Each bad
// field is reported and keeps what it had; the others still apply. The settings file's reader
// (app/player_settings_file) owns the file and its other sections. Main thread.

#include <functional>
#include <string>

#include "platform/actions.h"
#include "platform/json.h"

namespace ondrivel {

// Where a reader's problems go, a line each.
struct BindingProblems {
    // `field` ("controls.keys.brake[0]") should have been `expected`; it kept `kept`.
    std::function<void(const std::string& field, const std::string& expected,
                       const std::string& kept)>
        bad;
    // Anything else about `field`: "is not a control; ignored".
    std::function<void(const std::string& field, const std::string& text)> note;
};

void read_key_bindings(const Json& keys, Bindings& b, const BindingProblems& problems);
void read_pad_bindings(const Json& pad, Bindings& b, const BindingProblems& problems);
// One stick that steers and moves the throttle at once is refused: the pad's sticks and
// triggers go back to their defaults.
void read_pad_axis_bindings(const Json& pad_axes, Bindings& b, const BindingProblems& problems);

Json key_bindings_json(const Bindings& b);
Json pad_bindings_json(const Bindings& b);
Json pad_axis_bindings_json(const Bindings& b);

}  // namespace ondrivel
