#pragma once
// The on-screen stick: it draws and takes touches. A finger's place on it goes to the player's
// pilot input (PilotControls, platform/aircraft.h), which flies by it as by the keys and the
// pad; the knob shows where the pilot input's stick stands, whatever moved it. Hidden, it lets
// go of its finger. Main thread; presses come from the UiSystem, the knob moves in the late
// step, after the pilot input's.

#include "platform/aircraft.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace ondrivel {

// A round stick: drag from inside its rectangle; the knob (child 0, if any) follows within
// `radius`; the stick springs back to the centre when the touch lets go.
class TouchStick : public Behaviour<TouchStick>, public PointerHandler {
  public:
    TouchStick() : Behaviour(kLateUpdate) {}
    float radius = 90.0f;  // canvas units of full deflection

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void late_update() override { show_knob(); }
    void on_disable() override;

  private:
    void from_touch(Vec2 canvas_position);
    void show_knob();
    bool touched_ = false;
};

}  // namespace ondrivel
