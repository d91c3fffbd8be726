#pragma once
// The computer pilot: every physics step it flies its aeroplane's flight model toward a target
// transform, banking into turns with a slow lateral wander so that two computer aeroplanes
// never fly quite the same line, climbing out straight after take-off and holding a gentle
// throttle. Without a target it sends neutral input (no steering, power held).
//
// Mission code hands it targets one after the other (set_target, through the ComputerPilot of
// platform/aircraft.h); it sits on the aeroplane's root object next to the flight model. Main
// thread; physics step.

#include "aircraft/flight_model.h"
#include "platform/aircraft.h"

namespace ondrivel {

class AeroplaneAiControl : public Behaviour<AeroplaneAiControl, ComputerPilot> {
  public:
    AeroplaneAiControl() : Behaviour(kFixedUpdate) {}

    float takeoff_height = 40.0f;   // climbs out wings level until this high above the ground
    float climb_out_angle = 0.22f;  // rad of nose up while climbing out
    float max_bank = 0.9f;          // rad
    float max_climb = 0.35f;        // rad, up or down, toward the target
    float cruise_power = 0.75f;     // the gentle throttle it holds once climbed out
    float wander_angle = 0.12f;     // rad of heading wander either way
    float wander_speed = 0.35f;     // rad/s of the wander's phase
    float wander_seed = 0.0f;
    float bank_per_heading_error = 1.6f;
    float roll_gain = 2.5f;
    float pitch_gain = 2.5f;

    void set_target(GameObject* t) override { target_ = Ref<GameObject>(t); }
    GameObject* target() const override { return target_.get(); }
    void clear_target() { target_ = nullptr; }
    bool has_target() const { return static_cast<bool>(target_); }
    bool climbing_out() const { return climbing_out_; }
    const FlightInputs& last_inputs() const { return last_; }

    void awake() override;
    void fixed_update() override;
    void visit_refs(RefVisitor& v) override { v(target_); }

  private:
    FlightInputs steer(FlightModel& model, const Vec3& target_position);

    Ref<GameObject> target_;
    Ref<FlightModel> model_;

    bool climbing_out_ = false;
    bool decided_ = false;
    FlightInputs last_;
};

}  // namespace ondrivel
