#pragma once
// The aeroplane's sense of the world: turns the trigger volumes and solid bodies it meets into
// mission events by their tags. Runway ("OBSTACLE") shows the brake button and is a safe
// touchdown (a dive into it nose first is not); "WATER" and any other solid body end the mission in
// failure; "ring" advances the checkpoint chain; "EndPoint" (except the fleeing target's on a
// chase), or standing slowly in a "1park" bay, wins. Also spins the propellers with the forward
// speed. One per aeroplane; the first ending event wins, later ones are ignored.

#include <vector>

#include "objectives/CheckPoint.h"
#include "platform/object.h"

namespace ondrivel {

class parkPlane : public Behaviour<parkPlane> {
  public:
    parkPlane() : Behaviour(kUpdate) {}

    static constexpr float kParkingSpeed = 10.0f;  // world units per second
    // A runway hit this far nose down and this many times the stall speed is a crash.
    static constexpr float kNoseFirstPitch = 0.26f;  // radians, 15 degrees
    static constexpr float kNoseFirstSpeed = 1.5f;

    bool once = false;
    Ref<GameObject> Fire;
    Ref<CheckPoint> checkPointObj;
    bool ISPropeller = false;
    bool Pro2 = false;
    bool Pro4 = false;
    std::vector<Ref<GameObject>> Pro;
    float speed = 0.0f;  // forward speed, world units per second

    void start() override;
    void update() override;
    void on_trigger_enter(GameObject& other) override;
    void on_trigger_stay(GameObject& other) override;
    void on_trigger_exit(GameObject& other) override;
    void on_collision_enter(const Collision& collision) override;
    void visit_refs(RefVisitor& v) override {
        v(Fire);
        v(checkPointObj);
        v(Pro);
    }

  private:
    bool nose_first(const Collision& collision) const;
    float forward_speed() const;
    float body_speed() const;
    void disable_box_trigger(GameObject& volume);
};

}  // namespace ondrivel
