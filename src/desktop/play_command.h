#pragma once
// `ondrivel play`: the game in a window, a screenshot of frame N, or a frame-rate benchmark.
// Main thread.

#include <functional>
#include <iosfwd>
#include <memory>

#include "desktop/desktop_session.h"
#include "desktop/play_options.h"
#include "platform/component.h"

namespace ondrivel {

// Puts the view at `progress` (0 take-off to 1 the end) of a scripted flight over the scenery;
// false when the running scene has no such flight. The benchmark calls it before each frame.
using BenchFlight = std::function<bool(Engine&, double progress)>;

// Runs `engine` (its services installed and scenes registered) in a window from `scene`: real
// time until the player quits, a screenshot or a benchmark. The benchmark measures the start
// as it stands, then `flight` if given. Returns the exit code. Ask
// DesktopSession::start_video() first (and pass its `video` on) or display_available(), to fall
// back when there is no display.
int play_in_window(Engine& engine, const PlayOptions& options, std::ostream& out, std::ostream& err,
                   const BenchFlight& flight = {},
                   std::shared_ptr<DesktopSession::SdlVideo> video = nullptr);

}  // namespace ondrivel
