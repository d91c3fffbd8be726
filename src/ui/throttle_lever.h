#pragma once
// The on-screen throttle: feeds the virtual axis "Vertical" (-1..1) of platform/input.h. While
// shown it also listens to R (raises) and F (lowers), incrementally, so the value stays when
// released as a lever's does; "Pad RightTrigger" raises, "Pad LeftTrigger" lowers, "Pad RightY"
// either way.
// Hiding the control (the flight panel during a pause) takes its keys away too. It writes only
// while one of its inputs is in use and once more when the last one lets go, so a value written
// by a script or by reset_all_input stays. Main thread; keys are read in the per-frame step,
// presses come from the UiSystem.

#include <string>

#include "platform/aircraft.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

// A vertical lever: a touch sets the throttle by its height on the lever (bottom -1, top 1)
// and it stays there; the handle (child 0, if any) shows the value.
class ThrottleLever : public Behaviour<ThrottleLever>, public PointerHandler {
  public:
    ThrottleLever() : Behaviour(kUpdate) {}
    std::string axis = controls::kThrottleAxis;
    float key_rate = 0.8f;  // R and F move the throttle this much per second

    float value() const;

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void update() override;

  private:
    void from_touch(Vec2 canvas_position);
    void show_handle();
    bool touched_ = false;
};

}  // namespace ondrivel
