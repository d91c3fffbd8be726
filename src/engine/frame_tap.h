#pragma once
// Watches the frame loop from outside the scenes, for whoever records a flight: it hears each
// frame's real length before the frame reads its input, the frame's end (after any scene load
// the frame asked for), and the app going to the background and coming back, which reach the
// game between frames. Installed as the engine's service (engine.set_service<FrameTap>()),
// which calls it from Engine::frame and Engine::set_app_paused; main thread.
//
// The flight clock (FlightClock) is what a replay needs to start a flight where a recorded
// one started: the game and real clocks, the frame count and the physics step's remainder.

#include <cstdint>

#include "platform/engine.h"

namespace ondrivel {

class FrameTap {
  public:
    virtual ~FrameTap() = default;
    // Before the frame's time advances and its input is read; not called while the app is
    // paused (such frames do nothing).
    virtual void frame_begins(double real_seconds) = 0;
    virtual void frame_ended() = 0;
    virtual void app_paused(bool paused) = 0;
};

struct FlightClock {
    double time = 0.0;
    double real_time = 0.0;
    std::uint64_t frames = 0;
    // Game seconds the physics step has still to take (under one fixed step).
    double physics_accumulator = 0.0;
    double time_scale = 1.0;
    bool held = false;
    bool operator==(const FlightClock&) const = default;
};

FlightClock flight_clock(Engine& engine);
// Between frames only.
void set_flight_clock(Engine& engine, const FlightClock& clock);

}  // namespace ondrivel
