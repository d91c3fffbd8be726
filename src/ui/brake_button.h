#pragma once
// The on-screen air brake: holds the virtual button "Fire1" of platform/input.h while pressed.
// While shown it also listens to Space, "Pad X" and "Pad A"; away from runways the scene hides it.
// Hiding the control (the flight panel during a pause) takes its keys away too. It writes only
// while one of its inputs is in use and once more when the last one lets go, so a value written
// by a script or by reset_all_input stays. Main thread; keys are read in the per-frame step,
// presses come from the UiSystem.

#include <string>

#include "platform/aircraft.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

// Holds the virtual button while pressed (touch, or a brake key), released when let go or
// hidden.
class BrakeButton : public Behaviour<BrakeButton>, public PointerHandler {
  public:
    BrakeButton() : Behaviour(kUpdate) {}
    std::string button = controls::kBrakeButton;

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
