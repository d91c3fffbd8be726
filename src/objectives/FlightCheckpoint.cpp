/*
 * Moves a two-ring marker through its states and plays the change each one brings. SetNextState
 * switches the state and sets one timer, anim, to 1; animate runs it down by game time and derives
 * the scales from it. Once anim is at or below 0 the change is over: an Active marker turns its
 * rings, a Disabled one stays at zero scale until a reset.
 */
#include "objectives/FlightCheckpoint.h"

#include <algorithm>
#include <cmath>

#include "platform/trace.h"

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
        trace("reset");
        return;
    }
    // Disabled is the last forward step: without this return another call would start the hold
    // again.
    if (crtState == State::Disabled) return;
    crtState = crtState == State::Inactive ? State::Active : State::Disabled;
    anim = 1.0f;
    trace("entered");
}

float FlightCheckpoint::turn() const {
    const GameObject* outer = OuterRing.get();
    if (!outer) return 0.0f;
    const Quat q = outer->transform().local_rotation();
    // The doubled half-angle can come out between -360 and 360, because q and -q are the same
    // rotation; the two fmods below fold it, so 90 and -270 both give 90.
    const float degrees = glm::degrees(2.0f * std::atan2(q.z, q.w));
    return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
}

void FlightCheckpoint::trace(const char* step) {
    if (game_object().is_template()) return;
    Trace* t = engine().service<Trace>();
    if (!t) return;
    static const char* const kStates[] = {"Inactive", "Active", "Disabled"};
    const GameObject* inner = InnerRing.get();
    t->line("checkpoint",
            "id=" + std::to_string(Id) + " state=" + kStates[static_cast<int>(crtState)] +
                " step=" + step + " anim=" + trace_number(anim, 3) +
                " scale=" + trace_number(transform().local_scale().x, 3) +
                " inner=" + trace_number(inner ? inner->transform().local_scale().x : 0.0f, 3) +
                " turn=" + trace_number(turn(), 1));
}

void FlightCheckpoint::animate(float dt) {
    switch (crtState) {
        case State::Inactive:
            break;
        case State::Active:
            if (anim > 0.0f) {
                anim -= dt * StateChangeAnimSpeed;
                // anim runs against the growth: 1 gives 0.55 of full size, 0.5 gives 0.775, and
                // the clamp in lerp01 turns an overshoot below 0 into exactly full size.
                if (GameObject* inner = InnerRing.get())
                    inner->transform().set_local_scale(NonUniformScale *
                                                       lerp01(1.0f, DefaultInnerRigScale, anim));
                if (anim <= 0.0f) trace("grown");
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
                if (anim <= 0.5f) trace("held");
            } else if (anim > 0.0f) {
                anim -= dt * 0.5f * StateChangeAnimSpeed;
                // The lower half of the timer covers the whole scale: 0.5 is full size, 0.25 is
                // half, and a last step past 0 is clamped to nothing.
                transform().set_local_scale(NonUniformScale * std::clamp(2.0f * anim, 0.0f, 1.0f));
                if (anim <= 0.0f) trace("shrunk");
            }
            break;
    }
}

}  // namespace ondrivel
