/*
 * Maps the three bars linearly onto flight numbers and looks up the bars, name and mass of a
 * catalogue entry. A catalogue tuning is made by the same function as one from loose bars, with
 * the mass put in afterwards.
 */
#include "aircraft/aeroplane_tuning.h"

#include <algorithm>
#include <array>

namespace ondrivel {

namespace {
struct Bars {
    float speed, handling, brake;
    const char* name;
    float mass;
};
// The garage's bars, number by number.
constexpr std::array<Bars, kAeroplaneCount> kCatalogue{{
    {0.2f, 0.4f, 0.2f, "Skylark", 900.0f},
    {0.45f, 0.3f, 0.4f, "Courier", 1400.0f},
    {0.65f, 0.45f, 0.7f, "Dart", 1100.0f},
    {0.4f, 0.55f, 0.6f, "Barnstormer", 1000.0f},
    {0.65f, 0.73f, 0.4f, "Islander", 1500.0f},
    {0.8f, 0.85f, 0.5f, "Twin Boom", 1700.0f},
    {0.8f, 0.85f, 0.7f, "Falcon", 1600.0f},
    {0.85f, 0.9f, 0.75f, "Albatross", 2600.0f},
    {0.7f, 0.8f, 0.9f, "Fortress", 3000.0f},
    {0.85f, 0.95f, 0.7f, "Phantom", 2400.0f},
}};
}  // namespace

AeroplaneTuning tuning_from_bars(float speed, float handling, float brake) {
    // Clamped first, so the ranges below hold for whatever the caller passes.
    speed = std::clamp(speed, 0.0f, 1.0f);
    handling = std::clamp(handling, 0.0f, 1.0f);
    brake = std::clamp(brake, 0.0f, 1.0f);
    AeroplaneTuning t;
    t.speed_bar = speed;
    t.handling_bar = handling;
    t.brake_bar = brake;
    // Speed 0.2 gives a top speed of 104 and a stall speed of 28.8, so faster aeroplanes also need
    // more speed to stay up.
    t.max_speed = 70.0f + 170.0f * speed;
    t.stall_speed = 26.0f + 14.0f * speed;
    t.roll_rate = 1.0f + 2.2f * handling;
    t.pitch_rate = 0.55f + 0.9f * handling;
    t.yaw_rate = 0.25f + 0.35f * handling;
    t.response = 3.0f + 4.0f * handling;
    t.turn_from_bank = 1.2f + 0.5f * handling;
    t.wheel_brake = 2.5f + 7.0f * brake;
    t.air_brake = 1.0f + 3.0f * brake;
    return t;
}

AeroplaneTuning aeroplane_tuning(int number) {
    const Bars& b = kCatalogue[number >= 0 && number < kAeroplaneCount ? number : 0];
    AeroplaneTuning t = tuning_from_bars(b.speed, b.handling, b.brake);
    // The bars don't decide the mass; without this line every model would weigh the default 1200.
    t.mass = b.mass;
    return t;
}

std::string aeroplane_name(int number) {
    return kCatalogue[number >= 0 && number < kAeroplaneCount ? number : 0].name;
}

}  // namespace ondrivel
