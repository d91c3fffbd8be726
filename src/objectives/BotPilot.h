#pragma once
// A pilot for tests and `ondrivel sim --bot`: it flies the player's aeroplane through the
// virtual controls a player uses (stick "Horizontal"/"vert", throttle "Vertical", brake
// "Fire1"), so everything between the controls and the mission rules is exercised. It flies
// to the chain's next item (where a swinging gate will be when it gets there); once the chain
// is done it flies into an end point, or lands on the runway of a parking bay and taxis into
// the bay. On an escort it holds its speed to stay near the watched aeroplane; on a chase it
// flies at the target and sits on its tail.
//
// Sits on the aeroplane; finds the chain once and reads the mission volumes from the scene.
// Main thread; per-frame step.

#include <string>

#include "platform/object.h"

namespace ondrivel {

class CheckPoint;

class BotPilot : public Behaviour<BotPilot> {
  public:
    BotPilot() : Behaviour(kUpdate) {}

    // Airspeeds, world units per second.
    float cruise_speed = 85.0f;
    float approach_speed = 48.0f;
    float taxi_speed = 7.0f;

    float escort_distance = 150.0f;   // what it keeps from the escorted aeroplane
    float pursuit_distance = 110.0f;  // and from a chased one

    enum class Phase { TakeOff, Chain, EndPoint, Approach, Rollout, Chase, Done };
    Phase phase() const { return phase_; }
    const char* phase_name() const;

    void update() override;

  private:
    void fly_to(const Vec3& target, float speed);
    // Radians by which the nose flies above the path now.
    float angle_of_attack() const;
    // Height above what lies below the aeroplane now, or below where it will be in `seconds`.
    float altitude_ahead(float seconds = 0.0f) const;
    void fly_landing(GameObject& bay);
    void set_controls(float bank, float pitch_up, float speed, bool brake);
    GameObject* next_chain_item() const;
    // Where to aim for a chain item: where it is, or for a swinging gate where it will be.
    Vec3 lead(const GameObject& item) const;
    // The speed that closes on `other` to `keep` units (never past it on an escort).
    float speed_to_keep(GameObject& other, float keep, bool stay_behind) const;
    GameObject* runway_under(const Vec3& point) const;
    Phase phase_ = Phase::TakeOff;
    int landing_direction_ = 0;      // +1 along the runway's axis, -1 against it
    mutable Ref<CheckPoint> chain_;  // found at the first frame of a mission
};

}  // namespace ondrivel
