#pragma once
// The user-input script of an aeroplane: every physics step, while enabled, it reads the
// virtual controls (written by the on-screen stick, throttle and brake button, the keyboard or
// a pad) and flies the flight model with them. While disabled, nothing of the player's input
// reaches the flight model.
//
// The mapping from controls to inputs is a hook: by default "Horizontal" gives roll and yaw,
// "vert" pitch, "Vertical" throttle, and "Fire1" held puts the air brakes out, all passed on
// as they are. Mission code that adjusts the inputs (for example, turning the stick into a
// wanted bank and pitch attitude) sets `mapping`; the attitude limits are here for it.
// Main thread; physics step.

#include <functional>

#include "aircraft/flight_inputs.h"
#include "aircraft/flight_model.h"
#include "platform/engine.h"

namespace ondrivel {

class AeroplaneUserControl : public Behaviour<AeroplaneUserControl> {
  public:
    static constexpr const char* kRollAxis = "Horizontal";
    static constexpr const char* kPitchAxis = "vert";
    static constexpr const char* kThrottleAxis = "Vertical";
    static constexpr const char* kBrakeButton = "Fire1";

    using Mapping =
        std::function<FlightInputs(Input&, const FlightModel&, const AeroplaneUserControl&)>;

    AeroplaneUserControl() : Behaviour(kFixedUpdate) {}

    float max_roll_angle = 80.0f;  // degrees, for mappings that ask for an attitude
    float max_pitch_angle = 80.0f;
    Mapping mapping;  // empty: the controls straight through

    // What the last step handed to the flight model.
    const FlightInputs& last_inputs() const { return last_; }
    FlightModel* flight_model() const { return model_.get(); }

    // Centres the three axes (stick and throttle); "Fire1" is left alone.
    void reset_all_input();
    // Reads the controls and moves the aeroplane (the physics step does this).
    void NewControls();

    // Creation: links the flight model, releases "Fire1", centres the axes.
    void awake() override;
    void fixed_update() override { NewControls(); }

    static FlightInputs direct_mapping(Input& input);

  private:
    Ref<FlightModel> model_;
    FlightInputs last_;
};

}  // namespace ondrivel
