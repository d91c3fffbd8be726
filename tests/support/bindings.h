#pragma once
// The player's bindings as tests write them: a key's place is named by the key it holds by
// default ("W" is the dive's first key, "Up" its second, "Space" the brake's), and keys,
// buttons, sticks and triggers by their names, so that a case reads like the settings file.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/actions.h"
#include "platform/input.h"
#include "platform/settings.h"

namespace ondrivel::test {

struct KeyPlace {
    Action action = Action::Count;
    std::size_t place = 0;
};

inline KeyPlace place_of(const std::string& default_key) {
    const Bindings d = default_bindings();
    for (std::size_t a = 0; a < kActionCount; ++a)
        for (std::size_t p = 0; p < Bindings::kKeysPerAction; ++p)
            if (d.keys[a][p] != Key::None && key_name(d.keys[a][p]) == default_key)
                return {Action(a), p};
    ADD_FAILURE() << "no action has " << default_key << " by default";
    return {};
}

inline Key key_named(const std::string& name) {
    const Key k = key_from_name(name);
    EXPECT_NE(k, Key::None) << "no key is named " << name;
    return k;
}

// The key now at the place that holds `default_key` by default.
inline std::string bound_key(const PlayerSettings& s, const std::string& default_key) {
    const KeyPlace p = place_of(default_key);
    if (p.action == Action::Count) return {};
    return std::string(key_name(s.bindings.key(p.action, p.place)));
}

inline void bind_key(PlayerSettings& s, const std::string& default_key, const std::string& key) {
    const KeyPlace p = place_of(default_key);
    if (p.action != Action::Count)
        ondrivel::bind_key(s.bindings, p.action, p.place, key_named(key));
}

inline std::string bound_pad(const PlayerSettings& s, PadControl c) {
    return std::string(pad_button_name(s.bindings.button(c)));
}

inline void bind_pad(PlayerSettings& s, PadControl c, const std::string& button) {
    const auto b = pad_button_from_name(button);
    EXPECT_TRUE(b) << "no pad button is named " << button;
    if (b) bind_pad_button(s.bindings, c, *b);
}

// The pad's analogue controls away from their defaults: id -> source, as the file names them.
inline std::map<std::string, std::string> moved_pad_axes(const PlayerSettings& s) {
    std::map<std::string, std::string> out;
    for (const PadAxisAction& a : pad_axis_actions())
        if (s.bindings.source(a.analogue) != pad_sources(a.analogue).front())
            out[a.id] = pad_source_name(s.bindings.source(a.analogue));
    return out;
}

inline void bind_pad_axis(PlayerSettings& s, const std::string& id, const std::string& source) {
    const PadAxisAction* a = find_pad_axis_action(id);
    const auto src = pad_source_from_name(source);
    EXPECT_TRUE(a && src) << id << " " << source;
    if (a && src) ondrivel::bind_pad_axis(s.bindings, a->analogue, *src);
}

inline void set_pad_axes(PlayerSettings& s, const std::map<std::string, std::string>& axes) {
    s.bindings.pad_axes = default_bindings().pad_axes;
    for (const auto& [id, source] : axes) {
        const PadAxisAction* a = find_pad_axis_action(id);
        const auto src = pad_source_from_name(source);
        if (a && src) s.bindings.pad_axes[static_cast<std::size_t>(a->analogue)] = *src;
    }
}

// Feeds a key by its name, or a pad button as "Pad " and SDL's name ("Pad a", "Pad dpup"), as
// scripts name them.
inline void feed(Input& in, const std::string& name, bool down) {
    if (name.rfind("Pad ", 0) == 0) {
        const auto b = pad_button_from_name(name.substr(4));
        EXPECT_TRUE(b) << "no pad button is named " << name;
        if (b) in.feed_pad_button(*b, down);
        return;
    }
    in.feed_key(key_named(name), down);
}

}  // namespace ondrivel::test
