#pragma once
// The aeroplane's flight model: aerodynamics that keep the energy honest and the handling
// forgiving. In the vertical plane it is a wing: lift grows with the square of the speed and
// with the angle of attack (the nose's elevation above the path) up to the stall angle, where
// it gives out and the nose drops; drag is parasitic plus induced; the engine pulls harder at
// low speed. So with the nose held on the horizon it flies level at its cruise speed and power,
// climbs gently on more power, and glides about 10:1 without it. Sideways it is arcade: lift
// holds the height in a bank up to 60 degrees, the heading follows the bank and the rudder
// about the vertical, and the path swings after the nose's heading. On the ground it rolls on
// free wheels, holds its line and brakes.
//
// Sits on the aeroplane's root object next to its Rigidbody; the game sees it as the Aeroplane
// of platform/aircraft.h. Whoever flies it (the user-input script, the computer pilot) calls
// move() once every physics step; a step without a move() applies no aerodynamic force (a
// crashed aeroplane whose controls were cut simply falls). After immobilise() the engine winds
// down by itself: the throttle input is forced to -0.5 on every physics step, and the flight
// model keeps flying itself with neutral controls if nobody calls move(); on the ground it also
// holds the brakes.
//
// Signs are those of FlightInputs: roll positive right wing down, pitch positive nose down, yaw
// positive nose right; the throttle input changes the engine power (0 to 1) at a rate, so 0
// holds the power where it is. Main thread, physics step.

#include "aircraft/aeroplane_tuning.h"
#include "platform/aircraft.h"
#include "platform/physics.h"

namespace ondrivel {

// What the tuning makes of the aeroplane's wings and engine. Lift and drag are in units of the
// weight at the stall speed: lift = weight x (speed / stall)² x lift_coefficient(alpha).
struct Aerodynamics {
    float stall_speed = 32.0f, max_speed = 150.0f, cruise_speed = 100.0f;
    float stall_alpha = 0.28f;  // rad
    float lift_at_zero = 0.1f;  // lift coefficient at zero angle of attack, in stall units
    float parasitic_drag = 0.01f, induced_drag = 0.1f;
    float thrust = 2.0f;  // units/s² at full power and top speed
};
// Worked out so that the tuning's cruise, top speed, cruise power and glide ratio come true.
Aerodynamics aerodynamics(const AeroplaneTuning& t);
// The engine's pull at `speed` as a share of its pull at top speed.
float thrust_factor(const Aerodynamics& a, float speed);
// 1 at the stall angle, lift_at_zero with the wings edge-on to the air, less past the stall.
float lift_coefficient(const Aerodynamics& a, float alpha);

class FlightModel : public Behaviour<FlightModel, Aeroplane> {
  public:
    FlightModel() : Behaviour(kFixedUpdate) {}
    explicit FlightModel(const AeroplaneTuning& t) : Behaviour(kFixedUpdate), tuning(t) {}

    AeroplaneTuning tuning;
    // World units from the aeroplane's origin down to the ground when it stands on its wheels.
    float gear_height = 1.5f;
    // Engine power at start, 0 to 1 (an aeroplane spawned in the air may start at speed).
    float initial_power = 0.0f;

    // Each input -1 to 1 (clamped); call once per physics step.
    void move(const FlightInputs& inputs) override;
    void immobilise() override;
    bool immobilised() const override { return immobilised_; }

    // World units above the ground, runway or sea straight below (measured every physics step;
    // the height above sea level, never below 0, when there is nothing below).
    float altitude() const override { return altitude_; }
    float forward_speed() const override;
    float roll_angle() const override;
    float pitch_angle() const override;
    float engine_power() const override { return power_; }
    float stall_speed() const override { return aero_.stall_speed; }
    const Aerodynamics& aero() const { return aero_; }
    bool grounded() const override { return grounded_; }
    // The last inputs as applied (after immobilise forced the throttle).
    const FlightInputs& last_inputs() const { return in_; }

    // Takes a fresh altitude reading now (it is also taken every physics step).
    void measure_altitude();

    void awake() override;
    void fixed_update() override;

  private:
    // The air over the aeroplane as it stands before a step.
    struct Airflow {
        Quat rotation{1, 0, 0, 0};
        Vec3 fwd{0, 0, 1}, up{0, 1, 0}, velocity{0.0f};
        float speed = 0.0f, forward_speed = 0.0f;
        float flying = 0.0f;  // 0..1, how much the wings grip the air
        float alpha = 0.0f;   // rad, the angle of attack in the vertical plane
    };
    void fly(float dt);
    Airflow airflow() const;
    // Accelerations (units/s²): thrust, lift, the sideways pull and drag; the wheels' grip,
    // rolling resistance and brakes taken off `accel`; the angular acceleration toward the
    // rates the stick and stability ask for.
    Vec3 air_forces(const Airflow& f, float dt) const;
    void wheel_forces(const Airflow& f, float dt, Vec3& accel) const;
    Vec3 turn(const Airflow& f, float dt) const;
    Rigidbody* body();

    Aerodynamics aero_;
    Ref<Rigidbody> body_;
    float power_ = 0.0f;
    float altitude_ = 0.0f;
    bool grounded_ = false;
    bool immobilised_ = false;
    bool moved_since_step_ = false;
    FlightInputs in_;
};

}  // namespace ondrivel
