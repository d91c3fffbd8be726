#pragma once
// The chase camera: in the late step it eases its object (the camera rig) toward a point
// behind and above its target (easing the offset, so it keeps its distance at any speed) and
// turns it to look a little ahead of the target. Disabled, it
// stops following and leaves the rig where it is (the mission code then eases it level).
//
// The game sees it as the FollowCamera of platform/aircraft.h. At its start, without a target,
// it takes the player's aeroplane (CurrentAeroplane) and keeps looking each frame until there is
// one. Frame-rate independent easing on the game clock. Main thread; late step.

#include "platform/aircraft.h"

namespace ondrivel {

class ChaseCamera : public Behaviour<ChaseCamera, FollowCamera> {
  public:
    ChaseCamera() : Behaviour(kLateUpdate) {}

    Ref<GameObject> target;
    float distance = 16.0f;     // world units behind the target
    float height = 5.0f;        // world units above it
    float look_ahead = 12.0f;   // aims this many world units ahead of the target's nose
    float move_speed = 5.0f;    // 1/s: how quickly it closes on its spot
    float turn_speed = 6.0f;    // 1/s: how quickly it turns to look
    float bank_follow = 0.35f;  // share (0..1) of the target's bank the camera leans with

    void set_target(GameObject* t) override;

    // Jumps straight to the chase spot (no easing), e.g. after a respawn.
    void snap();

    void start() override;
    void late_update() override;
    void visit_refs(RefVisitor& v) override { v(target); }

  private:
    void desired(Vec3* position, Quat* rotation) const;
    bool snapped_ = false;
    Vec3 offset_{0.0f};  // from the target, eased
};

}  // namespace ondrivel
