#pragma once
// Flight trials of one catalogue aeroplane, each in a world of its own, flown as a player flies
// it: through the user-input script's control mapping (50 degrees of bank, 80 of pitch at full
// stick) and the pilot input's keys. The handling tests hold the figures to their bounds and the
// handling table (bench/handling_figures) prints them for every aeroplane.
//
// Runs its own headless engine and physics world; nothing is kept between calls. Main thread.

#include <string>

namespace ondrivel {

struct HandlingFigures {
    int aeroplane = 0;
    float stall_speed = 0.0f;   // units/s
    float cruise_speed = 0.0f;  // units/s: level flight with the stick centred
    float cruise_power = 0.0f;  // 0-1, the power that holds it

    // The throttle key held from cruise until the power is at idle, the stick centred.
    float cut_rise = 0.0f;           // most height gained after the cut, units
    float cut_descending_after = 0;  // seconds until it sinks at 0.5 units/s (-1: never)
    float glide_ratio = 0.0f;        // distance flown over height lost, settled
    float glide_speed = 0.0f;        // settled glide speed over the stall speed

    // Cruise power, stick centred, 20 s.
    float hold_deviation = 0.0f;  // largest change of height, units

    // A bank key held 3 s, then let go; 3 s more.
    float bank_heading = 0.0f;      // degrees turned
    float bank_height_lost = 0.0f;  // units below the start at the lowest

    // Slowed to half the stall speed at idle, the stick held a third back.
    float stall_nose_drop = 0.0f;     // most nose-down pitch, degrees
    float stall_speed_after = 0.0f;   // speed over the stall speed 5 s later
    float stall_highest_rise = 0.0f;  // most height gained (nothing floats up when slow)

    // A stabilised approach: aligned 800 units out and 60 up, power near idle, small pitch
    // inputs, a flare, then the brake.
    bool landed = false;           // touched the runway and stopped on it, nothing else hit
    float touchdown_along = 0.0f;  // units past the runway's threshold
    float touchdown_speed = 0.0f;  // units/s
    float stopped_along = 0.0f;    // units past the threshold where it stood still
    float runway_length = 0.0f;
    std::string approach_problem;  // what went wrong, if it did not land
};

HandlingFigures fly_handling_trials(int aeroplane);

}  // namespace ondrivel
