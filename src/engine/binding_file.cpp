/*
 * Converts the binding tables to and from the JSON objects of the settings file's controls
 * section. Each reader walks the entries present in the object and changes the tables in place, so
 * a control the file leaves out keeps its binding. Bad entries go to the caller's BindingProblems
 * callbacks and reading goes on. The stick and trigger reader also checks the finished result for
 * clashes, while the writers produce the same ids and names that the readers look up.
 */
#include "engine/binding_file.h"

#include <algorithm>
#include <optional>

#include "platform/settings.h"

namespace ondrivel {

namespace {

// The stick or trigger a source uses, in words; empty for none.
std::string device_name(PadSource source) {
    switch (source) {
        case PadSource::LeftStick:
        case PadSource::LeftStickY:
            return "left stick";
        case PadSource::RightStick:
        case PadSource::RightStickY:
            return "right stick";
        case PadSource::LeftTrigger:
            return "left trigger";
        case PadSource::RightTrigger:
            return "right trigger";
        case PadSource::None:
            break;
    }
    // Callers take the empty string as "no device", so two controls set to none do not clash.
    return "";
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// The ids come from key_actions(), which also says how many keys an action may have. A list of the
// wrong shape or length is refused whole, but within a good list each name stands alone.
void read_key_bindings(const Json& k, Bindings& b, const BindingProblems& problems) {
    for (const auto& [id, value] : k.items()) {
        const KeyAction* action = nullptr;
        for (const KeyAction& a : key_actions())
            if (id == a.id) action = &a;
        const std::string field = "controls.keys." + id;
        if (!action) {
            problems.note(field, "is not a control; ignored");
            continue;
        }
        // A reference into the tables: places the list does not reach keep their key. For
        // noseDown, ["I"] replaces W and leaves Up as the second key.
        auto& places = b.keys[static_cast<std::size_t>(action->action)];
        const std::string example =
            "(as SDL names keys by position, e.g. " + quoted(key_name(places[0])) + ")";
        if (!value.is_array() || value.empty() || value.size() > action->keys) {
            problems.bad(field,
                         action->keys == 1 ? "a list of one key name " + example
                                           : "a list of one or two key names " + example,
                         "its keys");
            continue;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Key key =
                value[i].is_string() ? key_from_name(value[i].get<std::string>()) : Key::None;
            // A value that is not a string ends up here too, as Key::None, and is reported with
            // its position, such as controls.keys.brake[0].
            if (key == Key::None)
                problems.bad(field + "[" + std::to_string(i) + "]", "a key name",
                             std::string(key_name(places[i])));
            else
                places[i] = key;
        }
    }
}

void read_pad_bindings(const Json& p, Bindings& b, const BindingProblems& problems) {
    for (const auto& [id, value] : p.items()) {
        const PadAction* action = nullptr;
        for (const PadAction& a : pad_actions())
            if (id == a.id) action = &a;
        const std::string field = "controls.pad." + id;
        if (!action) {
            problems.note(field, "is not a pad control; ignored");
            continue;
        }
        PadButton& button = b.pad[static_cast<std::size_t>(action->control)];
        // A value that is not a string is handled as an unknown name.
        const auto named =
            value.is_string() ? pad_button_from_name(value.get<std::string>()) : std::nullopt;
        if (named)
            button = *named;
        else
            problems.bad(field, "a pad button name (a, b, x, y, start, back, dpup, ...)",
                         quoted(pad_button_name(button)));
    }
}

void read_pad_axis_bindings(const Json& p, Bindings& b, const BindingProblems& problems) {
    for (const auto& [id, value] : p.items()) {
        const PadAxisAction* action = find_pad_axis_action(id);
        const std::string field = "controls.padAxes." + id;
        if (!action) {
            problems.note(field, "is not a pad control; ignored");
            continue;
        }
        const auto& offered = pad_sources(action->analogue);
        PadSource& bound = b.pad_axes[static_cast<std::size_t>(action->analogue)];
        const auto source =
            value.is_string() ? pad_source_from_name(value.get<std::string>()) : std::nullopt;
        // A known name is not enough: "lefty" is a source, but steering does not offer it.
        if (!source || std::find(offered.begin(), offered.end(), *source) == offered.end()) {
            std::string expected;
            // Joins the choices as a sentence would: `"left" or "right"` for two, `"righty",
            // "lefty" or "none"` for three.
            for (std::size_t i = 0; i < offered.size(); ++i)
                expected += (i == 0                    ? ""
                             : i + 1 == offered.size() ? " or "
                                                       : ", ") +
                            quoted(pad_source_name(offered[i]));
            problems.bad(field, expected, quoted(pad_source_name(bound)));
            continue;
        }
        bound = *source;
    }
    // One stick steering and moving the throttle at once is no choice anyone makes on purpose:
    // the pad's analogue controls go back to where they start.
    const auto& actions = pad_axis_actions();
    // Compares devices, not sources, so "left" and "lefty" count as the same stick.
    auto device = [&](const PadAxisAction& a) { return device_name(b.source(a.analogue)); };
    // Runs after every entry is read, so a file may swap two sticks in either order. A file that
    // moves only the steering to "right" while the throttle is still on "righty" clashes here.
    for (std::size_t i = 0; i < actions.size(); ++i)
        for (std::size_t j = i + 1; j < actions.size(); ++j) {
            const std::string shared = device(actions[i]);
            if (shared.empty() || shared != device(actions[j])) continue;
            problems.note(std::string("controls.padAxes.") + actions[i].id,
                          "and " + quoted(actions[j].id) + " both use the " + shared +
                              "; the pad's default sticks and triggers kept");
            // All the analogue controls are reset, not just the two that clash, so nothing is left
            // to check and the reader returns.
            b.pad_axes = default_bindings().pad_axes;
            return;
        }
}

// Writes exactly as many names as the action may have keys, the longest list read_key_bindings
// accepts.
Json key_bindings_json(const Bindings& b) {
    Json keys = Json::object();
    for (const KeyAction& a : key_actions()) {
        Json list = Json::array();
        for (std::size_t i = 0; i < a.keys; ++i) list.push_back(key_name(b.key(a.action, i)));
        keys[a.id] = list;
    }
    return keys;
}

Json pad_bindings_json(const Bindings& b) {
    Json pad = Json::object();
    for (const PadAction& a : pad_actions()) pad[a.id] = pad_button_name(b.button(a.control));
    return pad;
}

Json pad_axis_bindings_json(const Bindings& b) {
    Json axes = Json::object();
    for (const PadAxisAction& a : pad_axis_actions())
        axes[a.id] = pad_source_name(b.source(a.analogue));
    return axes;
}

}  // namespace ondrivel
