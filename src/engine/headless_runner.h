#pragma once
// Runs the engine without a window: fixed 1/60 s frames that also advance a simulated real
// clock, so runs are deterministic and as fast as the machine allows.

#include <functional>

#include "platform/component.h"

namespace ondrivel {

class HeadlessRunner {
  public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit HeadlessRunner(Engine& engine) : engine_(engine) {}

    void run_frames(int frames);
    // Runs until `game_seconds` more game time has passed, the app quits or `max_frames` ran.
    // Returns the frames run.
    int run_game_seconds(double game_seconds, int max_frames = 1 << 30);
    // Runs until `done` holds after a frame; false if `max_frames` ran out first or the app quit.
    bool run_until(const std::function<bool()>& done, int max_frames);

  private:
    Engine& engine_;
};

}  // namespace ondrivel
