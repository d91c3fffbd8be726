#pragma once
// What a player sees of a flight at one moment, read from the flight panel's own labels and
// widgets: the readouts ALT, SPD and FUEL as printed, the PWR gauge's fill, the horizon's bank
// and pitch, the on-screen stick's knob, the where-to-go line (what it names, and the bearing,
// height and distance its arrows show) and the instruction banner. The screen-only test pilot
// and the pilot protocol (`ondrivel pilot`) both read it here, so the two cannot drift apart.
// Main thread, between frames.

#include <string>

#include "platform/engine.h"

namespace ondrivel {

class GameManager;

struct FlightSight {
    double t = 0.0;  // the game clock
    // As the labels print them (speed is twice the forward speed); the texts themselves too.
    float alt = 0.0f, spd = 0.0f, fuel = 100.0f;
    std::string alt_text, spd_text, fuel_text;
    float power = 0.0f;    // the PWR gauge, 0..1
    float roll = 0.0f;     // degrees, right wing down positive
    float pitch = 0.0f;    // degrees, nose above the horizon positive
    float heading = 0.0f;  // degrees of the nose about the vertical, 0 facing +Z, 90 facing +X
    // The on-screen stick's knob, -1..1: right, and pushed forward (nose down), positive.
    float stick_x = 0.0f, stick_y = 0.0f;
    bool has_next = false;
    std::string next;        // GATE, RING, LAST GATE, BAY, END POINT, AEROPLANE, TARGET...
    float bearing = 0.0f;    // degrees of the next thing from the nose, right positive
    float elevation = 0.0f;  // degrees of the next thing above the nose's horizontal
    float distance = 0.0f;   // units
    std::string banner;      // the instruction banner's text, empty while none shows
};

FlightSight look_at_hud(Engine& engine, GameManager& gm);

}  // namespace ondrivel
