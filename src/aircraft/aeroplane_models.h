#pragma once
// The ten aeroplanes of the catalogue as templates: low-poly models built from boxes,
// cylinders and cones (fuselage, wings, tail, two or four propellers as separate parts, wheels),
// each ready to fly: Rigidbody, hull and wheel colliders, FlightModel tuned from the garage
// bars, AeroplaneParts and an inactive "Fire" child. The game adds its user-input script.
//
// Layout of a template (root named after the model, tag "plane"):
//   "Body"            one mesh: fuselage, wings, tail, nacelles, struts
//   "Propeller0".."3" spinning parts, their Z axis along the nose
//   "WheelNose", "WheelLeft", "WheelRight"
//   "Fire"            inactive until a crash
// The origin sits on the fuselage's axis; standing on its wheels it is FlightModel::gear_height
// above the ground. Main thread.

#include <vector>

#include "platform/object.h"

namespace ondrivel {

// Catalogue number 0 to 9 (others give number 0's model).
Template make_aeroplane_template(Engine& engine, int number);
// All ten, indexed by catalogue number.
std::vector<Template> make_aeroplane_templates(Engine& engine);

}  // namespace ondrivel
