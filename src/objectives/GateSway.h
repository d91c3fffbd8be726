#pragma once
// Swings a gate to and fro about its place, so the player has to time the pass: every moved
// object (the gate with its trigger, and a staged checkpoint standing for it) sits at its
// start position + offset x sin(2 pi t / period), t in game seconds since the mission started.
// Moved each physics step, so the trigger is where it is drawn whatever the frame rate; it
// stands still while the game is paused. Main thread.

#include <optional>
#include <vector>

#include "platform/object.h"

namespace ondrivel {

class GateSway : public Behaviour<GateSway> {
  public:
    GateSway() : Behaviour(kFixedUpdate) {}

    std::vector<Ref<GameObject>> moved;  // moved together, each about its own start position
    Vec3 offset{0.0f};                   // world units, the far end of the swing
    float period = 10.0f;                // seconds for a full swing there and back

    void start() override;
    void fixed_update() override;
    void visit_refs(RefVisitor& v) override { v(moved); }

    // Where the swing puts an object that started at `home`, `t` seconds in.
    Vec3 position_at(const Vec3& home, double t) const;
    // Where `o` will be `ahead` game seconds from now; nullopt when this swing does not move it.
    std::optional<Vec3> predict(const GameObject& o, double ahead) const;

  private:
    std::vector<Vec3> home_;
    double started_ = 0.0;
};

}  // namespace ondrivel
