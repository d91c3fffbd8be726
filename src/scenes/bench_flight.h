#pragma once
// The scripted flight of `play --bench`: the view takes off along the player's runway, climbs
// and turns slowly round over the scenery, then flies low over the nearest water. The flight
// is worked out from the running mission's scenery the first time it is asked for, so a given
// level always flies the same path. The chase camera is switched off and the mini-map follows
// the view; the aeroplane itself stays where it stands, so gameplay is untouched.

#include "platform/component.h"

namespace ondrivel {

// Puts the main camera at `progress` (0 to 1) of the flight; false before the gameplay scene
// has its aeroplane and camera.
bool fly_bench_path(Engine& engine, double progress);

}  // namespace ondrivel
