#pragma once
// A crashed aeroplane's remains, made from its own model: the body broken into the fuselage,
// both wings and the tail, its propellers and wheels thrown about, all charred, each piece
// lying on the ground where it came down. Drawn only: the pieces have no colliders.

#include <functional>

#include "platform/engine.h"

namespace ondrivel {

// Height of the ground at a world point (x, z).
using GroundHeight = std::function<float(float x, float z)>;

// Builds "Wreck" under `site` (at the site's position, facing the aeroplane's heading) from
// the models under `plane` (its body, propellers and wheels, but not its fire). The pieces'
// names: Fuselage, LeftWing, RightWing, Tail, Propeller0..., Wheel0...
GameObject& build_wreck(Engine& engine, const GameObject& plane, GameObject& site,
                        const GroundHeight& ground);

}  // namespace ondrivel
