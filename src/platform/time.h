#pragma once
// The two clocks a component can read. Owned by the engine; main thread only.
//
// Game clock: each frame advances by min(real frame time, 0.1 s) x time scale. Time scale 0
// stops it, and with it physics, named calls and game-time waits. Real clock: wall time since
// start-up; headless runs simulate it with fixed frames so real-time waits are exact.

#include <cstdint>

namespace ondrivel {

class Time {
  public:
    static constexpr double kMaxFrameTime = 0.1;
    static constexpr double kFixedStep = 0.02;

    // Game seconds of this frame; inside a physics step, the fixed step.
    double delta_time() const { return in_physics_step_ ? kFixedStep : delta_; }
    // Game seconds since start-up.
    double time() const { return time_; }
    // Real seconds of this frame, uncapped and unscaled.
    double unscaled_delta_time() const { return real_delta_; }
    double real_time() const { return real_time_; }
    double time_scale() const { return time_scale_; }
    // Negative values are treated as 0.
    void set_time_scale(double scale) { time_scale_ = scale > 0.0 ? scale : 0.0; }
    std::uint64_t frame_count() const { return frame_count_; }
    bool in_physics_step() const { return in_physics_step_; }
    // Held, game time stands still whatever the scale (a full-screen ad over the game, as the
    // phone stops the app under one); real time goes on, and the scale is left as it was.
    bool held() const { return held_; }
    void set_held(bool held) { held_ = held; }

    // Engine side: start a frame that took `real_seconds` of wall time.
    void advance(double real_seconds);
    void set_in_physics_step(bool on) { in_physics_step_ = on; }
    // Engine side: a replayed flight starts its clocks where the recorded one's stood.
    void resume_at(double time, double real_time, std::uint64_t frame_count) {
        time_ = time;
        real_time_ = real_time;
        frame_count_ = frame_count;
    }

  private:
    double delta_ = 0.0;
    double time_ = 0.0;
    double real_delta_ = 0.0;
    double real_time_ = 0.0;
    double time_scale_ = 1.0;
    std::uint64_t frame_count_ = 0;
    bool in_physics_step_ = false;
    bool held_ = false;
};

}  // namespace ondrivel
