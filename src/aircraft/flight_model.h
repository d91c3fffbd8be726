#pragma once
// The aeroplane's flight model: arcade aerodynamics that feel right with a stick and a
// throttle. Lift grows with forward speed and gives out below the stall speed; the flight path
// follows the nose; a bank turns the aeroplane; drag and air brakes slow it; on the ground it
// rolls on free wheels, holds its line and brakes.
//
// Sits on the aeroplane's root object next to its Rigidbody. Whoever flies it (the user-input
// script, the computer pilot) calls move() once every physics step; a step without a move()
// applies no aerodynamic force (a crashed aeroplane whose controls were cut simply falls).
// After immobilise() the engine winds down by itself: the throttle input is forced to -0.5 on
// every physics step, and the flight model keeps flying itself with neutral controls if nobody
// calls move(); on the ground it also holds the brakes.
//
// Signs: roll input and roll angle are positive toward the right wing down, pitch input and
// pitch angle positive nose up, yaw input positive nose right; the throttle input changes the
// engine power (0 to 1) at a rate, so 0 holds the power where it is. Main thread, physics step.

#include "aircraft/aeroplane_tuning.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace ondrivel {

class FlightModel : public Behaviour<FlightModel> {
  public:
    FlightModel() : Behaviour(kFixedUpdate) {}
    explicit FlightModel(const AeroplaneTuning& t) : Behaviour(kFixedUpdate), tuning(t) {}

    AeroplaneTuning tuning;
    // Height of the aeroplane's origin above the ground when it stands on its wheels.
    float gear_height = 1.5f;
    // Engine power at start, 0 to 1 (an aeroplane spawned in the air may start at speed).
    float initial_power = 0.0f;

    // Each input -1 to 1 (clamped); call once per physics step.
    void move(float roll, float pitch, float yaw, float throttle, bool air_brakes);
    void immobilise();
    bool immobilised() const { return immobilised_; }

    // Units above the ground, runway or sea straight below (measured every physics step; the
    // height above sea level when there is nothing below).
    float altitude() const { return altitude_; }
    // Units/s along the nose, never negative.
    float forward_speed() const;
    // Radians: bank (right wing down positive) and nose above the horizon.
    float roll_angle() const;
    float pitch_angle() const;
    // Engine power, 0 to 1.
    float throttle() const { return power_; }
    bool grounded() const { return grounded_; }
    bool air_brakes() const { return air_brakes_; }
    // Last inputs as applied (after immobilise forced the throttle).
    float roll_input() const { return roll_in_; }
    float pitch_input() const { return pitch_in_; }
    float yaw_input() const { return yaw_in_; }
    float throttle_input() const { return throttle_in_; }

    // Takes a fresh altitude reading now (it is also taken every physics step).
    void measure_altitude();

    void awake() override;
    void fixed_update() override;

  private:
    void fly(float dt);
    Rigidbody* body();

    Ref<Rigidbody> body_;
    float power_ = 0.0f;
    float altitude_ = 0.0f;
    bool grounded_ = false;
    bool immobilised_ = false;
    bool moved_since_step_ = false;
    bool air_brakes_ = false;
    float roll_in_ = 0.0f, pitch_in_ = 0.0f, yaw_in_ = 0.0f, throttle_in_ = 0.0f;
};

}  // namespace ondrivel
