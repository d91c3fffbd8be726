#pragma once
// On-screen flight controls. They feed the virtual axes and buttons of platform/input.h that
// the aeroplane's input script reads on every physics step:
//   "Horizontal", "vert"  the stick (-1..1; right and forward are positive)
//   "Vertical"            the throttle (-1..1)
//   "Fire1"               the air brake, held while pressed
// Each control also listens to the keyboard and a gamepad while it is shown, so hiding a
// control (the brake button away from runways, the whole flight panel during a pause) takes
// its keys away too. A control writes only while one of its inputs is in use and once more
// when the last one lets go, so a value written by a script or by reset_all_input stays.
//
// Keys (SDL names) and pad axes (set by the desktop layer; pad Y axes are positive up):
//   stick     Left/A, Right/D, Up/W (forward), Down/S (back); "Pad LeftX", "Pad LeftY"
//   throttle  R raises, F lowers, incrementally (the value stays when released, as a lever
//             does); "Pad RightTrigger" raises, "Pad LeftTrigger" lowers, "Pad RightY" either
//   brake     Space, "Pad X", "Pad A"
// Main thread; keys are read in the per-frame step, presses come from the UiSystem.

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

// A round stick: drag from inside its rectangle; the knob (child 0, if any) follows within
// `radius`; the axes spring back to 0 when the touch lets go.
class TouchStick : public Behaviour<TouchStick>, public PointerHandler {
  public:
    TouchStick() : Behaviour(kUpdate) {}
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "vert";
    float radius = 90.0f;   // canvas units of full deflection
    float key_rate = 3.0f;  // keys move the stick this much per second
    float pad_dead_zone = 0.15f;

    Vec2 value() const { return value_; }

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void update() override;
    void on_disable() override;

  private:
    void write(Vec2 v);
    void from_touch(Vec2 canvas_position);
    void show_knob();
    bool touched_ = false;
    bool writing_ = false;
    Vec2 value_{0.0f};
};

// A vertical lever: a touch sets the throttle by its height on the lever (bottom -1, top 1)
// and it stays there; the handle (child 0, if any) shows the value.
class ThrottleLever : public Behaviour<ThrottleLever>, public PointerHandler {
  public:
    ThrottleLever() : Behaviour(kUpdate) {}
    std::string axis = "Vertical";
    float key_rate = 0.8f;  // R and F move the throttle this much per second
    float pad_dead_zone = 0.15f;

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

// Holds the virtual button while pressed (touch, or a brake key), released when let go or
// hidden.
class BrakeButton : public Behaviour<BrakeButton>, public PointerHandler {
  public:
    BrakeButton() : Behaviour(kUpdate) {}
    std::string button = "Fire1";

    bool held() const { return held_; }

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void update() override;
    void on_disable() override;

  private:
    void set_held(bool held);
    bool keys_held() const;
    bool touched_ = false;
    bool held_ = false;
};

}  // namespace ondrivel
