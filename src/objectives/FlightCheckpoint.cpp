/*
 * Runs a ring display as a small state machine. SetNextState picks the state and winds anim up to
 * 1, and animate then counts anim down each frame and derives the scales from it. Disabled is
 * final until a reset, which puts back the state, scales and rotations at once without animation.
 */
#include "objectives/FlightCheckpoint.h"

#include <algorithm>

namespace ondrivel {

namespace {
float lerp01(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

void FlightCheckpoint::SetNextState(bool reset) {
    if (reset) {
        crtState = State::Inactive;
        transform().set_local_scale(NonUniformScale);
        if (GameObject* outer = OuterRing.get())
            outer->transform().set_local_rotation(Quat(1, 0, 0, 0));
        if (GameObject* inner = InnerRing.get()) {
            inner->transform().set_local_rotation(Quat(1, 0, 0, 0));
            inner->transform().set_local_scale(NonUniformScale * DefaultInnerRigScale);
        }
        anim = 0.0f;
        return;
    }
    if (crtState == State::Disabled) return;
    crtState = crtState == State::Inactive ? State::Active : State::Disabled;
    anim = 1.0f;
}

void FlightCheckpoint::animate(float dt) {
    switch (crtState) {
        case State::Inactive:
            break;
        case State::Active:
            if (anim > 0.0f) {
                anim -= dt * StateChangeAnimSpeed;
                // anim falls from 1 to 0 in 1.2 s, so the inner scale goes from 0.55 to 1; the
                // clamp in lerp01 stops a last step below 0 from overshooting full size.
                if (GameObject* inner = InnerRing.get())
                    inner->transform().set_local_scale(NonUniformScale *
                                                       lerp01(1.0f, DefaultInnerRigScale, anim));
            } else {
                if (GameObject* outer = OuterRing.get())
                    outer->transform().rotate(Vec3(0.0f, 0.0f, RotationSpeed * dt));
                if (GameObject* inner = InnerRing.get())
                    inner->transform().rotate(Vec3(0.0f, 0.0f, -RotationSpeed * dt));
            }
            break;
        case State::Disabled:
            if (anim > 0.5f) {
                // The hold: 1 s from 1 down to 0.5.
                anim -= dt * 0.5f / WaitTimeBeforeDisable;
            } else if (anim > 0.0f) {
                // Falling from 0.5 at about 0.417 per second, the shrink takes 1.2 s; doubling
                // anim makes the scale start at 1 and end at 0.
                anim -= dt * 0.5f * StateChangeAnimSpeed;
                transform().set_local_scale(NonUniformScale * std::clamp(2.0f * anim, 0.0f, 1.0f));
            }
            break;
    }
}

}  // namespace ondrivel
