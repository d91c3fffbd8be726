#pragma once
// One physics step's worth of control inputs for a flight model.

namespace ondrivel {

struct FlightInputs {
    float roll = 0.0f;      // -1..1, right wing down positive
    float pitch = 0.0f;     // -1..1, nose up positive
    float yaw = 0.0f;       // -1..1, nose right positive
    float throttle = 0.0f;  // -1..1, rate of power change
    bool air_brakes = false;
};

}  // namespace ondrivel
