/*
 * Turns the command line of `play` or `adtest` into a PlayOptions, or into one line saying what is
 * wrong. Small functions each build a group of option entries whose handlers check a value and
 * store it in a shared PlayArgs; play_table joins the groups that fit the command. The same table
 * serves the help and the parsing, so an option added to a group appears in both. Each handler
 * judges its own value alone. Rules between options wait until parse_play_options has read all the
 * arguments, so the order of words on the command line does not matter to them.
 */
#include "desktop/play_options.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/parse_number.h"

namespace ondrivel {

namespace {
// The handlers' shared target. Each handler holds a shared_ptr to it, so a table stays usable
// after the function that built it has returned.
struct PlayArgs {
    PlayOptions o;
    // Tells an explicit `--scene 0` from the default 0: `--bench` alone moves to scene 2, while
    // `--bench --scene 0` stays at 0.
    bool scene_given = false;
};

// The window's size and how long it stays.
std::vector<OptionEntry> window_options(const std::shared_ptr<PlayArgs>& a) {
    // The handlers capture `a` by value. A captured reference would dangle once the caller's
    // pointer is gone, because the table outlives this call.
    return {
        {"--size", "WxH", "the window's size in pixels (default 1280x720)",
         [a](const std::string& v, std::string& error) {
             // Splits at the first 'x': for "1280x720" it is at 4, giving "1280" and "720". The
             // npos test comes first because without an 'x' the second substr would start at npos
             // + 1, which is 0, and read the whole text as the height.
             const auto x = v.find('x');
             if (x != std::string::npos && parse_number(v.substr(0, x), a->o.width) &&
                 parse_number(v.substr(x + 1), a->o.height) && a->o.width >= 64 &&
                 a->o.height >= 64 && a->o.width <= 8192 && a->o.height <= 8192) {
                 // Set only for an accepted size. session_options then leaves the player's
                 // remembered window size alone.
                 a->o.size_given = true;
                 return true;
             }
             error = "--size wants WIDTHxHEIGHT in pixels, 64 to 8192 each (for example 1280x720)";
             return false;
         }},
        {"--fullscreen", "", "full screen instead of a window",
         [a](const std::string&, std::string&) {
             a->o.fullscreen = true;
             return true;
         }},
        {"--seconds", "S", "quit after S seconds (at most 3600)",
         [a](const std::string& v, std::string& error) {
             // Zero is refused because PlayOptions uses it for "until the player quits". A NaN
             // fails both comparisons, so it is refused too.
             if (parse_number(v, a->o.seconds) && a->o.seconds > 0 && a->o.seconds <= 3600)
                 return true;
             error = "--seconds wants a number of seconds from 0 to 3600";
             return false;
         }},
        {"--frames", "N",
         "quit after N frames; the frame --screenshot writes (default 60)\n"
         "or the frames --bench measures (default 600)",
         [a](const std::string& v, std::string& error) {
             int& f = a->o.frames;
             // Zero would read as "no frame count given", which each mode replaces with its own
             // default, so the smallest accepted count is 1.
             if (parse_number(v, f) && f >= 1 && f <= 1000000) return true;
             error = "--frames wants a whole number from 1 to 1000000";
             return false;
         }},
    };
}

// A picture of a fixed frame, or the frame rate.
std::vector<OptionEntry> measure_options(const std::shared_ptr<PlayArgs>& a) {
    return {
        {"--screenshot", "FILE", "draw the frames with a fixed step and write the last as a PNG",
         [a](const std::string& v, std::string& error) {
             // Stored before the check, but an empty path is also what "no screenshot" looks like
             // later, so an empty name has to be an error here instead of passing silently.
             a->o.screenshot = v;
             if (!v.empty()) return true;
             error = "--screenshot needs a file name";
             return false;
         }},
        {"--bench", "",
         "frames per second and time per frame (from the gameplay scene\n"
         "unless --scene is given: there at the start, then along a scripted\n"
         "flight over the scenery of 1.5 times the frames)",
         [a](const std::string&, std::string&) {
             a->o.bench = true;
             return true;
         }},
    };
}

// Where the game starts, what it flies and how: play's own.
OptionEntry scene_option(const std::shared_ptr<PlayArgs>& a) {
    return {"--scene", "N", "start in scene N: 0 start, 1 menu, 2 gameplay",
            [a](const std::string& v, std::string& error) {
                a->scene_given = true;
                // Checks the range only. Whether the scene exists is known once scenes are
                // registered, and play_in_window refuses an unknown one with exit code 2.
                if (parse_number(v, a->o.scene) && a->o.scene >= 0 && a->o.scene <= 99) return true;
                error = "--scene wants a scene number (0 start, 1 menu, 2 gameplay)";
                return false;
            }};
}

// Options that only make sense for the game itself; play_table leaves them out for adtest, so
// there their fields keep the defaults and the rules about them in parse_play_options cannot fire.
std::vector<OptionEntry> game_options(const std::shared_ptr<PlayArgs>& a) {
    return {
        {"--bench-start", "",
         "start the game 5 times, each time afresh, and print how long each\n"
         "took from its start to its first frame on screen, and the median;\n"
         "after each, a bare SDL window with a GL context (ondrivel_first_frame,\n"
         "built with the benchmarks) started the same way, and the ratio",
         [a](const std::string&, std::string&) {
             a->o.bench_start = true;
             return true;
         }},
        {"--level", "N", "fly level N (1 to 20), in the gameplay scene unless --scene\nis given",
         [a](const std::string& v, std::string& error) {
             if (parse_number(v, a->o.level) && a->o.level >= 1 && a->o.level <= 99) return true;
             error = "--level wants a level number (1 to 20)";
             return false;
         }},
        {"--path-at", "F",
         "a --screenshot from point F (0 to 1) of the benchmark's flight\n"
         "(in the gameplay scene unless --scene is given)",
         [a](const std::string& v, std::string& error) {
             // Both ends count: 0 is the take-off and 1 the end of the flight. The default of -1
             // lies outside the range, so a later `path_at >= 0.0` means the option was given.
             if (parse_number(v, a->o.path_at) && a->o.path_at >= 0.0 && a->o.path_at <= 1.0)
                 return true;
             error = "--path-at wants a point of the flight from 0 to 1";
             return false;
         }},
        {"--headless", "", "never open a window: the game runs, drawing nothing",
         [a](const std::string&, std::string&) {
             a->o.headless = true;
             return true;
         }},
        {"--record", "FILE",
         "write each flight's replay to FILE (the second to FILE-2, and so\non)",
         [a](const std::string& v, std::string& error) {
             a->o.record = v;
             if (!v.empty()) return true;
             error = "--record needs a file name";
             return false;
         }},
    };
}

void append(std::vector<OptionEntry>& to, std::vector<OptionEntry> more) {
    // `more` is this function's own copy, so its strings and handlers can be moved out.
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

OptionTable play_table(const std::shared_ptr<PlayArgs>& a, bool window_only) {
    OptionTable t;
    t.command = window_only ? "adtest" : "play";
    // adtest has a scene of its own (no level to fly, no flight to place a picture on), no use
    // without a window, and no start of the game to time.
    if (!window_only) t.options.push_back(scene_option(a));
    append(t.options, window_options(a));
    append(t.options, measure_options(a));
    if (!window_only) append(t.options, game_options(a));
    return t;
}
}  // namespace

// For showing the options, not for reading values: nobody else holds this PlayArgs, so whatever
// its handlers store cannot be fetched. Parsing goes through parse_play_options, which keeps its
// own pointer.
OptionTable play_options_table(bool window_only) {
    return play_table(std::make_shared<PlayArgs>(), window_only);
}

std::optional<PlayOptions> parse_play_options(const std::vector<std::string>& args,
                                              std::string& error, bool window_only) {
    const auto a = std::make_shared<PlayArgs>();
    // The table is a temporary and is gone after this line; the values remain because `a` still
    // owns them.
    if (!play_table(a, window_only).parse(args, error)) return std::nullopt;
    PlayOptions& o = a->o;
    // The first broken rule decides the message. Without a screenshot the point would have no
    // effect, so it is refused instead of ignored.
    if (o.path_at >= 0.0 && o.screenshot.empty()) {
        error = "--path-at places a --screenshot";
        return std::nullopt;
    }
    if (o.bench && !o.screenshot.empty()) {
        error = "--bench and --screenshot do not go together";
        return std::nullopt;
    }
    // A benchmark measures the flight, and a level is flown, unless told otherwise.
    if ((o.bench || o.path_at >= 0.0 || o.level > 0) && !a->scene_given) o.scene = 2;
    // The timed runs repeat the game's command line without --bench-start, so any of these three
    // would be passed on and change what is being timed.
    if (o.bench_start && (o.bench || !o.screenshot.empty() || o.headless)) {
        error =
            "--bench-start times the game's own start, without --bench, --screenshot or "
            "--headless";
        return std::nullopt;
    }
    // Both measurements read from an open window: one captures its picture, the other times its
    // drawing and swaps.
    if (o.headless && (o.bench || !o.screenshot.empty())) {
        error = "--headless draws nothing, so it takes no --screenshot or --bench";
        return std::nullopt;
    }
    // --headless is not in this list: a run without a window may still record.
    if (!o.record.empty() && (o.bench || o.bench_start || !o.screenshot.empty())) {
        error = "--record keeps a player's flights, not those of --bench or --screenshot";
        return std::nullopt;
    }
    // `o` refers into `a`, so this copies the options out before `a` is released.
    return o;
}

}  // namespace ondrivel
