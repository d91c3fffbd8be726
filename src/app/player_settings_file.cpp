/*
 * Loads the player's audio, control and graphics settings from a JSON file and saves them back.
 * Reading starts from a default PlayerSettings and overwrites a field only when its value passes
 * the check, so a bad value leaves what was there. The three section methods share one reader that
 * carries the file's name, the log and the optional problem list, and the binding tables go to
 * their own readers with callbacks into it. Saving reads the file again first, then lays its own
 * sections over what it found, so the keys written and the keys read must agree.
 */
#include "app/player_settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/ad_settings_file.h"
#include "app/cli.h"
#include "engine/binding_file.h"
#include "engine/disk_io.h"
#include "platform/files.h"

namespace ondrivel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// "%g" drops trailing zeros, so limits appear as 0.5 and 2, where std::to_string would print
// 0.500000 and 2.000000. Six significant digits with sign and exponent fit well within the 32
// bytes.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Holds references to the path and the log, so a reader must not outlive the call that made it.
// `problems` may be null.
struct PlayerFieldReader {
    const fs::path& file;
    Log& log;
    std::vector<std::string>* problems;

    void say(const std::string& line) {
        log.warn(line);
        if (problems) problems->push_back(line);
    }

    // `kept` is only text for the message: nothing is restored here, because callers report before
    // they have changed the setting. With 0.8 in force, an "audio.master" of 3 gives:
    // "audio.master" should be a number from 0 to 1; 0.8 kept.
    void bad(const std::string& field, const std::string& expected, const std::string& kept) {
        say(file.string() + ": \"" + field + "\" should be " + expected + "; " + kept + " kept");
    }
    // Fields this version does not know: most likely a typing mistake.
    void unknown(const json& section, const std::string& prefix,
                 std::initializer_list<const char*> known) {
        // An unknown key is reported but does not stop the section; the known keys beside it are
        // still read.
        for (const auto& [key, _] : section.items()) {
            bool ok = false;
            for (const char* k : known) ok = ok || key == k;
            if (!ok) say(file.string() + ": \"" + prefix + key + "\" is not a setting; ignored");
        }
    }
    void number(const json& o, const std::string& prefix, const char* key, double lo, double hi,
                float& out) {
        // An absent key is no mistake and keeps its value without a message. The test also has to
        // come first because operator[] on a const json needs the key to exist.
        if (!o.contains(key)) return;
        const json& v = o[key];
        // is_number() must come first, since get<double>() throws on a string. Both limits are
        // allowed: a deadZone of 0.5 is taken and 0.51 refused. The comparison is made in double,
        // before the value is narrowed to float.
        if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo &&
            v.get<double>() <= hi)
            out = static_cast<float>(v.get<double>());
        else
            bad(prefix + key, "a number from " + number_text(lo) + " to " + number_text(hi),
                number_text(out));
    }
    // There is no conversion: 1 or "true" in the file is not a JSON boolean, so it is reported and
    // the old value stays.
    void flag(const json& o, const std::string& prefix, const char* key, bool& out) {
        if (!o.contains(key)) return;
        if (o[key].is_boolean())
            out = o[key].get<bool>();
        else
            bad(prefix + key, "true or false", out ? "true" : "false");
    }
    // The controls' own reader reports through these.
    BindingProblems binding_problems() {
        // Both callbacks capture `this`, so they are valid only while this reader lives. The
        // second passes its text on as it is, for reports that do not fit the "should be" form of
        // bad().
        return {[this](const std::string& field, const std::string& expected,
                       const std::string& kept) { bad(field, expected, kept); },
                [this](const std::string& field, const std::string& text) {
                    say(file.string() + ": \"" + field + "\" " + text);
                }};
    }

    void audio(const json& a, PlayerSettings& s) {
        unknown(a, "audio.", {"master", "effects"});
        number(a, "audio.", "master", 0, 1, s.master_volume);
        number(a, "audio.", "effects", 0, 1, s.effects_volume);
    }

    void controls(const json& c, PlayerSettings& s) {
        unknown(c, "controls.",
                {"keys", "pad", "padAxes", "invertPitch", "stickSensitivity", "deadZone"});
        // Each binding table is checked for its type here, so its reader is handed only objects. A
        // table of another type gives one message for the whole of it.
        if (c.contains("keys")) {
            if (c["keys"].is_object())
                read_key_bindings(c["keys"], s.bindings, binding_problems());
            else
                bad("controls.keys", "an object of controls and their keys", "every key");
        }
        if (c.contains("pad")) {
            if (c["pad"].is_object())
                read_pad_bindings(c["pad"], s.bindings, binding_problems());
            else
                bad("controls.pad", "an object of pad controls and their buttons", "every button");
        }
        if (c.contains("padAxes")) {
            if (c["padAxes"].is_object())
                read_pad_axis_bindings(c["padAxes"], s.bindings, binding_problems());
            else
                bad("controls.padAxes", "an object of the pad's sticks and triggers",
                    "every stick and trigger");
        }
        flag(c, "controls.", "invertPitch", s.invert_pitch);
        number(c, "controls.", "stickSensitivity", 0.5, 2, s.stick_sensitivity);
        number(c, "controls.", "deadZone", 0, 0.5, s.dead_zone);
    }

    void graphics(const json& g, PlayerSettings& s) {
        unknown(g, "graphics.", {"quality", "window", "fullscreen", "vsync", "hudScale", "ghost"});
        if (g.contains("quality")) {
            const json& q = g["quality"];
            bool ok = false;
            // Compares with quality_name, which to_json also writes with, so a saved quality reads
            // back. The match is exact, case included, and a value that is not a string matches
            // none and ends in the message below.
            for (GraphicsQuality v :
                 {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High})
                if (q.is_string() && q.get<std::string>() == quality_name(v)) {
                    s.quality = v;
                    ok = true;
                }
            if (!ok)
                bad("graphics.quality", "\"low\", \"medium\" or \"high\"",
                    std::string("\"") + quality_name(s.quality) + "\"");
        }
        if (g.contains("window")) {
            const json& w = g["window"];
            // is_number_integer refuses 1280.0. The range is compared as long long because
            // 4294968576 read straight into an int would wrap to 1280 and look valid.
            auto side = [](const json& v) {
                return v.is_number_integer() && v.get<long long>() >= kMinWindowSide &&
                       v.get<long long>() <= kMaxWindowSide;
            };
            // Width and height are taken together or not at all, so one bad side never leaves a
            // mixed size. The size test guards the two index reads after it.
            if (w.is_array() && w.size() == 2 && side(w[0]) && side(w[1])) {
                s.window_width = w[0].get<int>();
                s.window_height = w[1].get<int>();
            } else {
                bad("graphics.window",
                    "[width, height] in pixels, " + std::to_string(kMinWindowSide) + " to " +
                        std::to_string(kMaxWindowSide) + " each",
                    std::to_string(s.window_width) + "x" + std::to_string(s.window_height));
            }
        }
        flag(g, "graphics.", "fullscreen", s.fullscreen);
        flag(g, "graphics.", "vsync", s.vsync);
        number(g, "graphics.", "hudScale", 0.7, 1, s.hud_scale);
        flag(g, "graphics.", "ghost", s.ghost);
    }
};

// The names used here must stay in the `known` lists of the reader above, or the next start would
// report the program's own file.
json to_json(const PlayerSettings& s) {
    // Two decimals: what the screen's steps make, without float noise in the file.
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    json root = json::object();
    // The reference stays valid while other sections are added, because json keeps its object
    // members in a std::map.
    json& audio = root["audio"] = json::object();
    audio["master"] = round2(s.master_volume);
    audio["effects"] = round2(s.effects_volume);
    json& controls = root["controls"] = json::object();
    controls["keys"] = key_bindings_json(s.bindings);
    controls["pad"] = pad_bindings_json(s.bindings);
    controls["padAxes"] = pad_axis_bindings_json(s.bindings);
    controls["invertPitch"] = s.invert_pitch;
    controls["stickSensitivity"] = round2(s.stick_sensitivity);
    controls["deadZone"] = round2(s.dead_zone);
    json& graphics = root["graphics"] = json::object();
    graphics["quality"] = quality_name(s.quality);
    graphics["window"] = json::array({s.window_width, s.window_height});
    graphics["fullscreen"] = s.fullscreen;
    graphics["vsync"] = s.vsync;
    // Rounding matters for reading back too: 0.7f widens to 0.699999988, which is under the 0.7
    // limit in graphics() and would be refused. Rounded, it is written as 0.7.
    graphics["hudScale"] = round2(s.hud_scale);
    graphics["ghost"] = s.ghost;
    return root;
}

}  // namespace

// An empty folder is passed on as an empty path; joining it would give a relative "settings.json"
// in the working directory.
fs::path default_settings_file() {
    const fs::path dir = default_config_dir();
    return dir.empty() ? fs::path() : dir / "settings.json";
}

PlayerSettings read_player_settings(const fs::path& file, Log& log,
                                    std::vector<std::string>* problems, bool* quality_given) {
    PlayerSettings s;
    // Set before the early returns, so the caller's flag is defined on every way out.
    if (quality_given) *quality_given = false;
    PlayerFieldReader r{file, log, problems};
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and goes on to the read instead of passing for a missing file.
    if (!fs::exists(fs::symlink_status(file, ec))) return s;
    std::string content, why;
    if (!read_text_file(file, kMaxSettingsBytes, content, why)) {
        r.say("cannot read the settings file " + file.string() + " (" + why +
              "); default settings used");
        return s;
    }
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception. The library also rejects a whole document over one number too large for a double,
    // hence the pass over the text first.
    const json root = json::parse(quote_overflowing_numbers(content), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        r.say(file.string() + " is not a JSON object; default settings used");
        return s;
    }
    auto section = [&](const char* name, auto&& read) {
        if (!root.contains(name)) return;
        if (root[name].is_object())
            read(root[name]);
        else
            r.bad(name, "an object", "every default of it");
    };
    section("audio", [&](const json& a) { r.audio(a, s); });
    section("controls", [&](const json& c) { r.controls(c, s); });
    section("graphics", [&](const json& g) {
        r.graphics(g, s);
        // Runs after graphics(), when s.quality equals the file's text only if that text was
        // accepted. An unknown name leaves the default in place, the two differ, and the answer is
        // false.
        if (quality_given)
            *quality_given = g.contains("quality") && g["quality"].is_string() &&
                             quality_name(s.quality) == g["quality"].get<std::string>();
    });
    return s;
}

bool write_player_settings(const fs::path& file, const PlayerSettings& s, std::string& why) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    json root = json::object();
    std::string content, unread;
    if (fs::exists(fs::symlink_status(file, ec))) {
        const bool read = read_text_file(file, kMaxSettingsBytes, content, unread);
        json old = read ? json::parse(quote_overflowing_numbers(content), nullptr, false) : json();
        struct stat st {};
        // stat follows links, so a link to a regular file counts as regular, while a dangling link
        // does not. If stat fails, `regular` is false and the branch below returns before st_size
        // is used.
        const bool regular = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (read && !old.is_discarded() && old.is_object()) {
            root = std::move(old);
        } else if (!regular) {
            why = "it is not a regular file";
            return false;
        } else if (!read && st.st_size > 0 &&
                   static_cast<std::uintmax_t>(st.st_size) <= kMaxSettingsBytes) {
            // Perhaps a good file that cannot be read now: its other keys must not be lost.
            why = "it " + unread + ", so its other settings cannot be kept";
            return false;
        } else if (read || st.st_size > 0) {
            // Not JSON, or too large to be settings: kept, under another name.
            fs::path aside = file;
            // += appends to the name itself, giving settings.json.bad; /= would add a path
            // component.
            aside += ".bad";
            if (io::rename(file.c_str(), aside.c_str()) != 0) {
                why = "the file is not JSON and cannot be kept aside (" + io::errno_text() + ")";
                return false;
            }
        }
    }
    const json ours = to_json(s);
    // The merge is one level deep: audio, controls and graphics are replaced whole, and other
    // top-level keys stay as they were read.
    for (auto& [key, value] : ours.items()) root[key] = value;
    return io::replace_file(file, root.dump(2) + "\n", 0644, true, why);
}

}  // namespace ondrivel
