#pragma once
// Makes a floating object bob on a sine wave of the game clock about the height it started at,
// and roll with the same wave 1.5 radians ahead, where frames are drawn. Main thread; game clock.

#include "platform/component.h"

namespace ondrivel {

class Boat : public Behaviour<Boat> {
  public:
    Boat() : Behaviour(kUpdate) {}

    static constexpr float kRollDegrees = 3.0f;
    static constexpr float kRollLead = 1.5f;  // radians

    float orgY = 0.0f;       // rest height, taken at start
    float waveSpeed = 1.0f;  // radians per second
    float moveDis = 0.2f;    // world units

    void start() override;
    void update() override;

  private:
    // Taken at start, so a frame sets the pose outright instead of reading it back (a world
    // round trip and an Euler decomposition per boat per frame).
    Vec3 rest_local_{0.0f};
    float rest_y_ = 0.0f;
    Vec3 rise_local_{0.0f, 1.0f, 0.0f};  // one world unit up, in the parent's space
    Vec3 heading_{0.0f};                 // local Euler angles; the roll is replaced
};

}  // namespace ondrivel
