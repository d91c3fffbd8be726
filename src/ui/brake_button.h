#pragma once
// The on-screen air brake: it draws and takes touches. A finger on it goes to the player's
// pilot input (PilotControls, platform/aircraft.h), which holds the brake "Fire1" by it as by
// the brake keys and buttons, shown or not; the button looks pressed while the player holds
// the brake either way. Away from runways the scene hides it; hidden, it lets go of its
// finger. Main thread; presses come from the UiSystem, the look follows in the late step.

#include "platform/aircraft.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace ondrivel {

class BrakeButton : public Behaviour<BrakeButton>, public PointerHandler {
  public:
    BrakeButton() : Behaviour(kLateUpdate) {}

    // Shown pressed: the player holds the brake.
    bool held() const { return shown_; }

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    bool claims_navigation_keys() const override { return true; }
    void late_update() override { show(); }
    void on_disable() override;

  private:
    void touch(bool down);
    void show();
    bool touched_ = false;
    bool shown_ = false;
};

}  // namespace ondrivel
