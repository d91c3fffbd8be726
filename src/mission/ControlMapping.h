#pragma once
// The maker's control mapping: how the virtual stick, throttle and brake become the flight
// model's inputs. The stick asks for a bank and pitch attitude; the inputs handed on are what
// remains to reach it, in radians, limited to -1..1, so a centred stick levels the aeroplane.
//
// Signs here are the game's: roll positive right wing down, pitch positive nose DOWN (a stick
// pushed forward dives), for both the angles read and the inputs returned.

#include "aircraft/flight_inputs.h"
#include "platform/input.h"

namespace ondrivel {

struct ControlMapping {
    static constexpr const char* kRollAxis = "Horizontal";
    static constexpr const char* kPitchAxis = "vert";
    static constexpr const char* kThrottleAxis = "Vertical";
    static constexpr const char* kBrakeButton = "Fire1";

    float max_roll_angle = 80.0f;   // degrees
    float max_pitch_angle = 80.0f;  // degrees

    // `roll_angle` and `pitch_angle` are the aeroplane's current attitude in radians.
    FlightInputs NewControls(const Input& input, float roll_angle, float pitch_angle) const;
    // Centres the stick and closes the throttle; the brake button is left as it is.
    static void reset_all_input(Input& input);
};

}  // namespace ondrivel
