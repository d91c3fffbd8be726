#pragma once
// The on-screen throttle: it draws and takes touches. A finger's height on it goes to the
// player's pilot input (PilotControls, platform/aircraft.h), which sets the throttle "Vertical"
// by it as by the keys and the pad; the handle shows the throttle, whatever moved it. Main
// thread; presses come from the UiSystem, the handle moves in the late step, after the pilot
// input's.

#include "platform/aircraft.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace ondrivel {

// A vertical lever: a touch sets the throttle by its height on the lever (bottom -1, top 1)
// and it stays there; the handle (child 0, if any) shows the value.
class ThrottleLever : public Behaviour<ThrottleLever>, public PointerHandler {
  public:
    ThrottleLever() : Behaviour(kLateUpdate) {}

    // The throttle as the handle shows it.
    float value() const;

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void late_update() override { show_handle(); }
    void on_disable() override;

  private:
    void from_touch(Vec2 canvas_position);
    void show_handle();
    bool touched_ = false;
};

}  // namespace ondrivel
