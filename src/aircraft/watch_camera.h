#pragma once
// How the camera rig watches the end of a flight: told what to watch (a wreck, an aeroplane in
// the water), it draws the rig back to a point behind and above it, on the side the rig
// already was, clear of the ground, and keeps it turned to look at it, level. It moves the rig
// only while the rig's follow camera is disabled, as the mission code leaves it after a crash
// or a splash; the mission code's own easing of the rig level runs first each frame and this
// turns on from there. Frame-rate independent easing on the game clock; main thread, late step.

#include "platform/engine.h"

namespace ondrivel {

class WatchCamera : public Behaviour<WatchCamera> {
  public:
    WatchCamera() : Behaviour(kLateUpdate) {}

    float distance = 32.0f;   // world units from what it watches, along the ground
    float height = 11.0f;     // world units above it
    float clearance = 6.0f;   // at least this far above the ground under the rig
    float move_speed = 1.2f;  // 1/s: how quickly it draws back
    float turn_speed = 3.0f;  // 1/s: how quickly it turns to look

    // Watches `subject` from now on (null: stops); the point to draw back to is chosen now.
    void watch(GameObject* subject);
    GameObject* subject() const { return subject_.get(); }
    // Where it draws back to.
    Vec3 spot() const { return spot_; }

    void late_update() override;
    void visit_refs(RefVisitor& v) override { v(subject_); }

  private:
    Ref<GameObject> subject_;
    Vec3 spot_{0.0f};
};

}  // namespace ondrivel
