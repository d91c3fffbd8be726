#pragma once
// An animated checkpoint of two concentric rings: Inactive, Active (the inner ring grows to
// full size, then both rings turn opposite ways), Disabled (holds a moment, then shrinks to
// nothing). Purely visual: it detects nothing and tells nobody; whoever drives it calls
// SetNextState. Main thread; per-frame step on the game clock.

#include <cstdint>

#include "platform/object.h"
#include "platform/time.h"

namespace ondrivel {

class FlightCheckpoint : public Behaviour<FlightCheckpoint> {
  public:
    enum class State : std::int32_t { Inactive = 0, Active = 1, Disabled = 2 };

    static constexpr float DefaultInnerRigScale = 0.55f;
    static constexpr float StateChangeAnimSpeed = 0.8333333f;  // a change lasts 1.2 s
    static constexpr float WaitTimeBeforeDisable = 1.0f;       // s
    static constexpr float RotationSpeed = 45.0f;              // degrees per second
    static constexpr Vec3 NonUniformScale{1.0f, 1.0f, 1.01f};
    static constexpr Vec4 GizmoColor{1.0f, 0.5f, 0.0f, 1.0f};  // the editor's guide line

    FlightCheckpoint() : Behaviour(kUpdate) {}

    std::int32_t Id = 0;  // for the scene's own use
    Ref<GameObject> OuterRing, InnerRing;
    State crtState = State::Inactive;
    float anim = 0.0f;

    // reset: back to Inactive with the initial look; otherwise one state forward.
    void SetNextState(bool reset);
    void update() override { animate(static_cast<float>(time().delta_time())); }
    // One step of the animation for `dt` seconds of game time.
    void animate(float dt);
    // The outer ring's turn about its own axis, in degrees from 0 to 360.
    float turn() const;
    void visit_refs(RefVisitor& v) override {
        v(OuterRing);
        v(InnerRing);
    }

  private:
    // With --trace, a line for each state entered and each step of its animation done.
    void trace(const char* step);
};

}  // namespace ondrivel
