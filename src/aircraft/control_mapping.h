#pragma once
// The aeroplane's user-input script, with the maker's control mapping: every physics step while
// enabled it reads the virtual controls (platform/aircraft.h) and flies the aeroplane with them.
// The stick asks for a bank and pitch attitude; the roll and pitch inputs handed on are what
// remains to reach it, in radians, limited to -1..1, so a centred stick levels the aeroplane.
// Yaw follows the stick's sideways axis, throttle and brake pass straight through. Disabled, it
// hands the flight model nothing.
//
// Sits on every aeroplane template the gameplay scene spawns, beside the flight model and the
// pilot input; the game sees it as the UserInputScript of platform/aircraft.h. Signs are
// FlightInputs'. Main thread; physics step.

#include "platform/aircraft.h"
#include "platform/object.h"

namespace ondrivel {

class ControlMapping : public Behaviour<ControlMapping, UserInputScript> {
  public:
    ControlMapping() : Behaviour(kFixedUpdate) {}

    float max_roll_angle = 80.0f;   // degrees of bank a full sideways stick asks for
    float max_pitch_angle = 80.0f;  // degrees of pitch a full forward or back stick asks for

    // What the last step handed to the flight model.
    const FlightInputs& last_inputs() const { return last_; }

    // The mapping alone: the controls as read, the aeroplane's attitude in radians.
    FlightInputs map(const FlightInputs& stick, float roll_angle, float pitch_angle) const;
    // Centres the three axes (stick and throttle); the brake button is left as it is.
    void reset_all_input() override;
    // Reads the controls and moves the aeroplane (each physics step while enabled).
    void NewControls();

    // Creation: links the flight model, releases "Fire1", centres the axes.
    void awake() override;
    void fixed_update() override { NewControls(); }

  private:
    Ref<Aeroplane> model_;
    FlightInputs last_;
};

}  // namespace ondrivel
