#pragma once
// `ondrivel play`: the game in a window, a screenshot of frame N, or a frame-rate benchmark.
// Main thread.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ondrivel {

struct PlayOptions {
    double seconds = 0.0;  // 0: until the player quits
    int frames = 0;        // 0: no limit
    std::filesystem::path screenshot;
    bool bench = false;
    bool headless = false;  // never open a window
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
};

// play's own arguments; nullopt with one line in `error` on a mistake.
std::optional<PlayOptions> parse_play_options(const std::vector<std::string>& args,
                                              std::string& error);

// Runs play in a window and returns the exit code; nullopt when there is no display (the
// caller decides what to do instead), having printed nothing.
std::optional<int> play_in_window(const std::filesystem::path& data_dir, const PlayOptions& options,
                                  std::ostream& out, std::ostream& err);

}  // namespace ondrivel
