/*
 * Builds the option tables through which command words become settings. In the tables of sim,
 * preview, promo, script, pilot and replay, the handlers share ownership of one settings object,
 * write parsed values into its fields, and refuse a word by returning false with a reason in the
 * error string. A caller that wants the values makes the settings object itself and passes it to
 * the table function; the matching options function makes one that nobody outside the table can
 * reach. The prefs table has actions instead of handlers, and read_prefs_words checks a command
 * line against it and turns the value of a set into an integer, a float or text.
 */
#include "app/command_tables.h"

#include <charconv>
#include <cmath>

#include "app/cli.h"
#include "engine/parse_number.h"
#include "mission/MissionCatalogue.h"

namespace ondrivel {

namespace {

// "600" is an integer, "1.5" a float, anything else text. A whole number outside the 32-bit
// range is refused rather than silently stored as something else.
bool typed_value(const std::string& text, PrefStore::Value& out, std::string& error) {
    // from_chars takes no account of the locale, skips no leading spaces and accepts no plus sign,
    // so " 5" and "+5" fail both number readings and end up as text.
    const char* b = text.data();
    const char* e = b + text.size();
    // Reading into 64 bits lets 3000000000 be read in full and then refused by the 32-bit check
    // below with a message of its own.
    std::int64_t wide = 0;
    auto ri = std::from_chars(b, e, wide);
    // The whole text must be used up: "12abc" stops after "12", fails this test and goes on to the
    // next reading. Empty text is no number and goes the same way.
    if (!text.empty() && ri.ec == std::errc() && ri.ptr == e) {
        if (wide < INT32_MIN || wide > INT32_MAX) {
            error = "'" + text + "' is outside the integer range";
            return false;
        }
        out = static_cast<std::int32_t>(wide);
        return true;
    }
    // A number too long even for 64 bits, such as 99999999999999999999, ends here. Without this
    // test the float reading below would accept it and store a rounded value.
    if (ri.ec == std::errc::result_out_of_range) {
        error = "'" + text + "' is outside the integer range";
        return false;
    }
    // The fixed format knows no exponent, so "1e5" stops at the "e" and is kept as text, while
    // "1.5" is used up and becomes a float.
    float f = 0;
    auto rf = std::from_chars(b, e, f, std::chars_format::fixed);
    if (!text.empty() && rf.ec == std::errc() && rf.ptr == e) {
        // "nan" and "inf" read as numbers, but no reader of the store could use one.
        if (!std::isfinite(f)) {
            error = "'" + text + "' is not a finite number";
            return false;
        }
        out = f;
        return true;
    }
    out = text;
    return true;
}

// The flight's level and aeroplane, as sim and pilot take them; each keeps the arguments alive.
template <class Args>
OptionEntry level_option(const std::shared_ptr<Args>& a) {
    // The handler's copy of the shared pointer is what keeps the settings alive. Args can be any
    // type with a level field that parse_number can fill.
    return {"--level", "N", "the mission to fly, 1 to 20",
            [a](const std::string& v, std::string& error) {
                // The number is written to a->level before its range is checked, so after a
                // refusal the settings can hold the refused number and must not be used.
                if (parse_number(v, a->level) && MissionCatalogue::valid_level(a->level))
                    return true;
                error = "--level wants a level number from 1 to 20";
                return false;
            },
            true};
}

template <class Args>
OptionEntry plane_option(const std::shared_ptr<Args>& a) {
    return {"--plane", "P", "the aeroplane, 0 to 9 (default: the stored choice)",
            [a](const std::string& v, std::string& error) {
                // The bounds keep -1, the starting value of plane in SimArgs and PilotArgs, from
                // being accepted as a choice, so it can go on meaning that no aeroplane was named.
                if (parse_number(v, a->plane) && a->plane >= 0 && a->plane <= 9) return true;
                error = "--plane wants an aeroplane number from 0 to 9";
                return false;
            }};
}

}  // namespace

// The handler holds a bare pointer, so the string must outlive the entry. Inside a table this
// holds because the neighbouring handlers share ownership of the settings that contain the string;
// an entry copied out of its table has no such hold.
OptionEntry record_option(std::string* into) {
    return {"--record", "FILE",
            "write the flight's replay to FILE (a run's second flight to\nFILE-2, and so on)",
            [into](const std::string& v, std::string& error) {
                *into = v;
                // An empty name is refused because an empty record file stands for no recording at
                // all.
                if (!v.empty()) return true;
                error = "--record needs a file name";
                return false;
            }};
}

// The entry owns its copy of the callback, which must not be empty: calling an empty std::function
// throws. The empty second field goes with a switch that takes no value, and the handler ignores
// its value argument.
OptionEntry trace_option(std::function<void()> turn_on) {
    return {"--trace", "",
            "add lines for rules the transcript does not show: staged\n"
            "checkpoints, route hand-overs, end points, hits on a chased\n"
            "aeroplane, links opened, render limits, analytics events",
            [turn_on = std::move(turn_on)](const std::string&, std::string&) {
                turn_on();
                return true;
            }};
}

OptionTable sim_table(const std::shared_ptr<SimArgs>& a) {
    OptionTable t;
    t.command = "sim";
    t.brief = "fly a mission headless and print its events";
    t.summary =
        "Flies a mission headless from the gameplay scene and prints one line per event,\n"
        "\"t=<game seconds> <kind> <details>\" (exit 0 won; 1 lost, timed out or not saved;\n"
        "2 bad arguments).";
    // The help's default of 600 seconds repeats the initial value in SimArgs, so the two have to
    // change together.
    t.options = {
        level_option(a),
        plane_option(a),
        {"--bot", "",
         "the test pilot flies the route (else the stick stays centred\nwith the throttle open)",
         [a](const std::string&, std::string&) {
             a->bot = true;
             return true;
         }},
        {"--seconds", "S", "give up after S game seconds (default 600, at most 7200)",
         [a](const std::string& v, std::string& error) {
             // Zero is refused and 7200 is the last value accepted. A NaN would fail both
             // comparisons and be refused as well.
             if (parse_number(v, a->seconds) && a->seconds > 0 && a->seconds <= 7200) return true;
             error = "--seconds wants a number of game seconds up to 7200";
             return false;
         }},
        trace_option([a] { a->trace = true; }),
        record_option(&a->record),
    };
    return t;
}

// The new settings object lives on inside the handlers after this returns, but no caller can read
// it, so this form serves for the table's texts and not for its results. The other options
// functions that build on a table function work alike.
OptionTable sim_options() {
    return sim_table(std::make_shared<SimArgs>());
}

OptionTable preview_table(const std::shared_ptr<PreviewArgs>& a) {
    OptionTable t;
    t.command = "preview";
    t.brief = "draw a top-down map of a mission (for level designers)";
    t.summary =
        "Draws a top-down map of a mission's route and scenery as a PNG (for level\n"
        "designers).";
    t.options = {
        {"--level", "N", "the mission, 1 to 20",
         [a](const std::string& v, std::string& error) {
             // As in level_option, the field is overwritten before the check, so a refused level
             // may remain in it.
             if (parse_number(v, a->level) && MissionCatalogue::valid_level(a->level)) return true;
             error = "--level wants a level number from 1 to 20";
             return false;
         },
         true},
        {"--out", "FILE.png", "where to write the map",
         [a](const std::string& v, std::string&) {
             a->file = v;
             return true;
         },
         true},
    };
    return t;
}

OptionTable preview_options() {
    return preview_table(std::make_shared<PreviewArgs>());
}

OptionTable promo_table(const std::shared_ptr<PromoArgs>& a) {
    OptionTable t;
    t.command = "promo";
    t.brief = "build both promotion banner sets from a feed and print them";
    t.summary =
        "Builds both promotion banner sets (main and back screen) from a feed and prints\n"
        "them (exit 0 both ready, 1 not).";
    t.options = {
        {"--feed", "URL", "the feed, over http(s) or file://",
         [a](const std::string& v, std::string& error) {
             a->feed = v;
             if (!v.empty()) return true;
             error = "--feed needs a URL";
             return false;
         },
         true},
        {"--installed", "a,b", "apps to count as installed",
         [a](const std::string& v, std::string&) {
             // The comma-separated list is stored whole; splitting it is left to whoever reads the
             // settings.
             a->installed = v;
             return true;
         }},
        {"--seed", "N", "fixes the shuffle",
         [a](const std::string& v, std::string& error) {
             // have_seed tells a given seed of 0 from no seed at all, since seed starts at 0 as
             // well. The upper bound in the message is the largest 32-bit unsigned number.
             a->have_seed = parse_number(v, a->seed);
             if (a->have_seed) return true;
             error = "--seed needs a whole number from 0 to 4294967295";
             return false;
         }},
    };
    return t;
}

OptionTable promo_options() {
    return promo_table(std::make_shared<PromoArgs>());
}

OptionTable script_table(const std::shared_ptr<ScriptArgs>& a) {
    OptionTable t;
    t.command = "script";
    t.brief = "run a script of waits, key presses, clicks and expectations";
    t.operands = "FILE";
    t.summary =
        "Runs a script of waits, key presses, clicks and expectations from scene 0,\n"
        "headless unless --window (exit 0 passed, 1 an expectation failed, 2 a bad script).\n"
        "Both run fixed 1/60 s steps, so a script flies the same path in a window as\n"
        "headless; --real-time gives each windowed frame the time it really took.";
    t.options = {
        {"--window", "", "run it in a window, drawing every frame as fast as it can",
         [a](const std::string&, std::string&) {
             a->window = true;
             return true;
         }},
        trace_option([a] { a->trace = true; }),
        {"--real-time", "", "with --window: frames as long as they really took (not repeatable)",
         [a](const std::string&, std::string&) {
             a->real_time = true;
             return true;
         }},
        {"--size", "WxH", "with --window: the window's size in pixels (default 1280x720)",
         [a](const std::string& v, std::string& error) {
             // For "1280x720" the x is at index 4, giving "1280" and "720". The npos test must
             // come first, because without an x the expression x + 1 would wrap to 0 and pick the
             // whole word as the height. "1280x" is harmless to substr, which returns an empty
             // string at the very end.
             const auto x = v.find('x');
             // The lower limit of 64 also keeps out 0, which in ScriptArgs means the default size.
             // Width is parsed before height, so a bad height can leave a new width behind.
             if (x != std::string::npos && parse_number(v.substr(0, x), a->width) &&
                 parse_number(v.substr(x + 1), a->height) && a->width >= 64 && a->height >= 64 &&
                 a->width <= 8192 && a->height <= 8192)
                 return true;
             error = "--size wants WIDTHxHEIGHT in pixels, 64 to 8192 each (for example 1280x720)";
             return false;
         }},
        record_option(&a->record),
    };
    t.operand = [a](const std::string& word, std::string& error) {
        // A file name already stored means a second operand, which is refused and leaves the first
        // in place. A missing operand is not noticed here: file just stays empty.
        if (!a->file.empty()) {
            error = "one script file only";
            return false;
        }
        a->file = word;
        return true;
    };
    return t;
}

OptionTable script_options() {
    return script_table(std::make_shared<ScriptArgs>());
}

OptionTable pilot_table(const std::shared_ptr<PilotArgs>& a) {
    OptionTable t;
    t.command = "pilot";
    t.brief = "fly a mission by JSON lines on stdin and stdout (test pilots, agents)";
    t.summary =
        "Flies a mission headless for a program at the other end of stdin and stdout, one\n"
        "JSON line each way: {\"hold\": [\"R\", \"Left\"], \"steps\": 6} holds those keys for\n"
        "six steps of 1/60 s, optionally {\"axes\": {\"Horizontal\": 0.3}} sets virtual axes,\n"
        "{\"quit\": true} ends; each line is answered with what the HUD shows and what\n"
        "happened (exit 0; 2 at a line that does not read).";
    // The shared entries fit because PilotArgs gives its fields the same names as SimArgs does.
    t.options = {
        level_option(a),
        plane_option(a),
        trace_option([a] { a->trace = true; }),
        record_option(&a->record),
    };
    return t;
}

OptionTable pilot_options() {
    return pilot_table(std::make_shared<PilotArgs>());
}

OptionTable replay_table(const std::shared_ptr<ReplayArgs>& a) {
    OptionTable t;
    t.command = "replay";
    t.operands = "FILE";
    t.brief = "fly a recorded flight again and print its transcript";
    t.summary =
        "Flies a recorded flight (a replay: its per-frame inputs) again headless and prints\n"
        "its transcript as sim prints one, or shows it in a window with --window (P or\n"
        "Escape pause, 1, 2 and 4 the speed). Exit 0 won, 1 lost or unfinished, 2 a file\n"
        "that is damaged or from a game whose flight differs, 3 a flight that went\n"
        "otherwise than recorded.";
    t.options = {
        {"--window", "", "show it in a window with the chase camera",
         [a](const std::string&, std::string&) {
             a->window = true;
             return true;
         }},
    };
    t.operand = [a](const std::string& word, std::string& error) {
        // The same rule as for a script: the first word is kept and a second one is an error.
        if (!a->file.empty()) {
            error = "one replay file only";
            return false;
        }
        a->file = word;
        return true;
    };
    return t;
}

OptionTable replay_options() {
    return replay_table(std::make_shared<ReplayArgs>());
}

OptionTable prefs_options() {
    OptionTable t;
    t.command = "prefs";
    t.brief = "show and change the stored preferences";
    t.summary =
        "Shows and changes the stored preferences (progress, coins, choices). The words\n"
        "after an action are taken as they stand, even when they look like options.";
    // read_prefs_words looks at the second and third words of a set after no more than a
    // word-count check, so set has to go on taking exactly two words after its name.
    t.actions = {
        {"list", "", "show every stored key, its type and value"},
        {"get", "KEY", "print one stored value"},
        {"set", "KEY VALUE", "store a value (600 is an integer, 1.5 a float, else text)"},
        {"reset", "", "remove every stored key and say what was removed"},
    };
    return t;
}

bool read_prefs_words(const std::vector<std::string>& args, PrefsWords& out, std::string& error) {
    // This must come before args[0] is read. The verb is then stored before it is looked up, so
    // out is partly filled even when the result is false.
    if (args.empty()) {
        error = "say what to do";
        return false;
    }
    out.verb = args[0];
    // The table is kept in a local because find_action returns a pointer, which is still used
    // after the lookup.
    const OptionTable table = prefs_options();
    const ActionEntry* action = table.find_action(out.verb);
    if (!action) {
        error = "unknown action '" + out.verb + "'";
        return false;
    }
    // The extra one is the action itself: "set coins 600" has three words, two of them belonging
    // to set.
    if (args.size() != action->word_count() + 1) {
        error = "wrong number of words for '" + out.verb + "'";
        return false;
    }
    // The other actions leave out.value untouched, so it has meaning for set alone.
    if (out.verb != "set") return true;
    if (args[1].empty()) {
        error = "the key is empty";
        return false;
    }
    // For "set coins 600" this stores the integer 600. An empty value is accepted and stored as
    // empty text.
    return typed_value(args[2], out.value, error);
}

}  // namespace ondrivel
