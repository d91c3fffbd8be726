#pragma once
// `ondrivel play`'s own words: what it reads from its command line, apart from the window and
// frame loop that act on them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/option_table.h"

namespace ondrivel {

struct PlayOptions {
    double seconds = 0.0;  // 0: until the player quits
    int frames = 0;        // 0: no limit
    // Game seconds of each fixed frame of a screenshot run (at most the engine's 0.1 s cap).
    double frame_time = 1.0 / 60.0;
    std::filesystem::path screenshot;
    bool bench = false;
    bool headless = false;  // never open a window
    bool fullscreen = false;
    // The scene to start in; --bench, --path-at and --level alone start in gameplay (2).
    int scene = 0;
    int width = 1280;
    int height = 720;
    std::filesystem::path screenshot_dir;  // where F12 saves the picture; empty: it does not
    bool size_given = false;               // --size: over the player's remembered window size
    int level = 0;                         // 0: the one the player chose last
    double path_at = -1.0;     // a screenshot from this point (0 to 1) of the benchmark's flight
    bool bench_start = false;  // start the game a few times, timing each to its first frame
    // A run of that benchmark: spawned at this monotonic_ns(); it reports its first frame and
    // quits. 0 in every other run.
    std::int64_t started_at_ns = 0;
    std::filesystem::path record;  // every flight's replay goes there (the second to FILE-2...)
};

// play's options, which read its command line and write its help; `window_only` leaves out
// --headless and names the table adtest's.
OptionTable play_options_table(bool window_only = false);

// play's own arguments; nullopt with one line in `error` on a mistake.
std::optional<PlayOptions> parse_play_options(const std::vector<std::string>& args,
                                              std::string& error, bool window_only = false);

}  // namespace ondrivel
