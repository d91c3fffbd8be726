#pragma once
// How an aeroplane flies: the numbers behind the flight model, made from the three garage bars
// (speed, handling, brake, each 0 to 1) so that what the garage shows is what the player gets.

#include <string>

namespace ondrivel {

struct AeroplaneTuning {
    float speed_bar = 0.5f;
    float handling_bar = 0.5f;
    float brake_bar = 0.5f;

    float max_speed = 150.0f;    // level top speed at full power, units/s
    float stall_speed = 32.0f;   // below it the wings give out
    float throttle_rate = 0.5f;  // power change per second at full throttle input: 2 s to full
    float roll_rate = 2.0f;      // rad/s at full stick
    float pitch_rate = 1.0f;
    float yaw_rate = 0.4f;
    float response = 5.0f;         // 1/s: how quickly the turn rates follow the stick
    float turn_from_bank = 1.45f;  // rad/s of heading change per sin(bank) x cos(bank)
    float wheel_brake = 6.0f;      // units/s² on the ground
    float air_brake = 2.5f;        // extra drag, as a multiple of the clean drag
    float mass = 1200.0f;
    // Level flight with the nose on the horizon: at this share of the top speed, at this power.
    float cruise_fraction = 0.72f;
    float cruise_power = 0.45f;
    float glide_ratio = 10.0f;  // power off, nose on the horizon
    float stall_alpha = 0.28f;  // rad
};

// The tuning behind a set of garage bars.
AeroplaneTuning tuning_from_bars(float speed, float handling, float brake);
// The garage catalogue's ten aeroplanes, 0 to 9; other numbers get number 0's.
AeroplaneTuning aeroplane_tuning(int number);
// Display name of catalogue entry `number`.
std::string aeroplane_name(int number);
constexpr int kAeroplaneCount = 10;

}  // namespace ondrivel
