/*
 * Steps the engine in fixed frames until a count, a stretch of game time or a predicate ends the
 * run, and looks for a quit request before each frame.
 */
#include "engine/headless_runner.h"

#include "platform/app.h"
#include "platform/engine.h"
#include "platform/time.h"

namespace ondrivel {

void HeadlessRunner::run_frames(int frames) {
    for (int i = 0; i < frames && !engine_.app().quit_requested(); ++i)
        engine_.frame(kFrameSeconds);
}

int HeadlessRunner::run_game_seconds(double game_seconds, int max_frames) {
    // The slack absorbs rounding in the summed frame times, which could otherwise cost one extra
    // frame.
    const double until = engine_.time().time() + game_seconds - 1e-9;
    int n = 0;
    while (engine_.time().time() < until && n < max_frames && !engine_.app().quit_requested()) {
        engine_.frame(kFrameSeconds);
        ++n;
    }
    return n;
}

bool HeadlessRunner::run_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames && !engine_.app().quit_requested(); ++i) {
        engine_.frame(kFrameSeconds);
        if (done()) return true;
    }
    return false;
}

}  // namespace ondrivel
