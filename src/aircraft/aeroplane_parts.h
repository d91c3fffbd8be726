#pragma once
// The named moving parts of an aeroplane model: its propellers (two or four, each spinning
// about its own Z axis, which points along the nose), its wheels and its fire effect. Mission
// code reads them to fill its own fields (the propeller list, the fire object); with
// `spin_propellers` on, this component spins the propellers with the engine power itself
// (turn it off where mission code spins them), and it always rolls the wheels on the ground.
// Main thread; per-frame step.

#include <vector>

#include "platform/object.h"

namespace ondrivel {

class AeroplaneParts : public Behaviour<AeroplaneParts> {
  public:
    AeroplaneParts() : Behaviour(kUpdate) {}

    int number = 0;  // catalogue number of the model
    std::vector<Ref<GameObject>> propellers;
    std::vector<Ref<GameObject>> wheels;
    Ref<GameObject> fire;
    float wheel_radius = 0.35f;
    bool spin_propellers = true;
    float idle_spin = 540.0f;   // degrees per second with the engine idling
    float full_spin = 2520.0f;  // extra at full power

    void update() override;
    void visit_refs(RefVisitor& v) override {
        v(propellers);
        v(wheels);
        v(fire);
    }
};

}  // namespace ondrivel
