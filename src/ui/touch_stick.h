#pragma once
// The on-screen stick: feeds the virtual axes "Horizontal" and "vert" of platform/input.h
// (-1..1; right and forward are positive) that the aeroplane's input script reads on every
// physics step. While shown it also listens to Left/A, Right/D, Up/W (forward), Down/S (back)
// and the pad axes "Pad LeftX", "Pad LeftY" (set by the desktop layer, its dead zone already
// cut off; positive up). With the player's invert pitch on, it writes "vert" the other way
// round from all of them.
// Hiding the control (the flight panel during a pause) takes its keys away too. It writes only
// while one of its inputs is in use and once more when the last one lets go, so a value written
// by a script or by reset_all_input stays. Main thread; keys are read in the per-frame step,
// presses come from the UiSystem.

#include <string>

#include "platform/aircraft.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

// A round stick: drag from inside its rectangle; the knob (child 0, if any) follows within
// `radius`; the axes spring back to 0 when the touch lets go.
class TouchStick : public Behaviour<TouchStick>, public PointerHandler {
  public:
    TouchStick() : Behaviour(kUpdate) {}
    std::string horizontal_axis = controls::kRollAxis;
    std::string vertical_axis = controls::kPitchAxis;
    float radius = 90.0f;  // canvas units of full deflection
    // A key held pushes the stick out by degrees: a tap gives a small deflection, a hold a full
    // one; let go, it eases back to the centre. Sideways (x) and fore and aft (y) apart: the
    // pitch keys start finer, so a shallow climb or descent can be held.
    Vec2 key_start{0.25f, 0.1f};  // deflection on the first frame of a press
    Vec2 key_ramp{1.5f, 1.2f};    // growth per second while held
    Vec2 key_return{0.8f, 1.2f};  // back toward the centre per second once released

    Vec2 value() const { return value_; }

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void update() override;
    void on_disable() override;

  private:
    void write(Vec2 v);
    float pitch_sign() const;
    void from_touch(Vec2 canvas_position);
    void show_knob();
    bool touched_ = false;
    bool writing_ = false;
    bool from_pad_ = false;
    Vec2 value_{0.0f};
};

}  // namespace ondrivel
