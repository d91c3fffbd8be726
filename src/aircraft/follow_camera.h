#pragma once
// The chase camera: in the late step it eases its object (the camera rig) toward a point
// behind and above its target (easing the offset, so it keeps its distance at any speed) and
// turns it to look a little ahead of the target. Disabled, it
// stops following and leaves the rig where it is (the mission code then eases it level).
//
// At its start, without a target, it asks the current-plane hook (aircraft/current_plane_hook.h)
// and keeps asking each frame until it gets one. Frame-rate independent easing on the game
// clock. Main thread; late step.

#include "platform/engine.h"

namespace ondrivel {

class FollowCamera : public Behaviour<FollowCamera> {
  public:
    FollowCamera() : Behaviour(kLateUpdate) {}

    Ref<GameObject> target;
    float distance = 16.0f;     // behind the target
    float height = 5.0f;        // above it
    float look_ahead = 12.0f;   // aims this far ahead of the target's nose
    float move_speed = 5.0f;    // 1/s: how quickly it closes on its spot
    float turn_speed = 6.0f;    // 1/s: how quickly it turns to look
    float bank_follow = 0.35f;  // share of the target's bank the camera leans with

    void set_target(GameObject* t);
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
