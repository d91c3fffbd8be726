#pragma once
// The player's pilot input: the one place where a person's keys, pad and fingers become the
// virtual flight controls "Horizontal", "vert", "Vertical" and "Fire1" (platform/aircraft.h)
// that the user-input script (ControlMapping) flies the aeroplane by.
//
//   stick     the bank keys and the pitch keys push it out by degrees (a tap gives a small
//             deflection, a hold a full one) and let it ease back to the centre; the pad's
//             steering stick moves it as far as it is pushed, past the one dead zone and times
//             the sensitivity; a finger on the on-screen stick puts it where the finger is.
//             Invert pitch flips "vert" from all three.
//   throttle  the rate of the engine's power: the throttle keys, triggers and the pad's
//             throttle stick ask for more or less power while held, and the power stays where
//             it got to once they let go; a finger on the on-screen lever sets the rate by its
//             height, and the lever stays where it is left.
//   brake     held while a brake key or button, or a finger on the brake, holds it.
//
// It writes only while one of these is in use, and once more when the last one lets go, so
// what the test pilot, a script or the mission controller's reset wrote stays. While the game
// clock stands still, or the scene's flight panel (FlightPanel) is hidden, it does not listen,
// and lets go as the panel's own controls do.
//
// Sits on every aeroplane template the gameplay scene spawns, beside ControlMapping; the
// on-screen controls reach it as the PilotControls of the player's aeroplane. Main thread;
// per-frame step, on the real frame time (a slowed game does not slow the keys).

#include "platform/aircraft.h"
#include "platform/component.h"

namespace ondrivel {

class PilotInput : public Behaviour<PilotInput, PilotControls> {
  public:
    PilotInput() : Behaviour(kUpdate) {}

    // A key held pushes the stick out by degrees. Sideways (x) and fore and aft (y) apart: the
    // pitch keys start finer, so a shallow climb or descent can be held.
    // The stick asks for an attitude (a full one 50 degrees of bank, 80 of pitch), so the keys
    // move it gently enough for a player who sees the horizon a moment late: a tap nudges it,
    // a hold walks it out, and the pitch keys stop at 40 degrees of nose.
    Vec2 key_start{0.25f, 0.05f};  // deflection on the first frame of a press
    Vec2 key_ramp{0.8f, 0.35f};    // growth per second while held
    Vec2 key_return{0.8f, 1.0f};   // back toward the centre per second once released
    Vec2 key_limit{1.0f, 0.5f};    // the most the keys deflect it

    void touch_stick(Vec2 deflection) override;
    void release_stick() override;
    void touch_lever(float throttle) override;
    void release_lever() override;
    void touch_brake(bool down) override;
    Vec2 stick() const override { return stick_; }
    bool brake_held() const override { return brake_held_; }

    void update() override;
    void on_disable() override;

  private:
    bool listening() const;
    void let_go();
    void fly_stick();
    void fly_throttle();
    void fly_brake();
    void write_stick(Vec2 v);
    void set_brake(bool held);
    float pitch_sign() const;

    bool listening_ = false;
    bool stick_touched_ = false;
    bool writing_ = false;  // the stick writes: keys held, easing back, or a pad stick out
    bool from_pad_ = false;
    Vec2 stick_{0.0f};
    bool lever_touched_ = false;
    bool throttle_writing_ = false;  // throttle keys, triggers or stick held
    bool brake_touched_ = false;
    bool brake_held_ = false;
};

}  // namespace ondrivel
