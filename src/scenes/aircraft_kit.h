#pragma once
// What the gameplay and menu scenes take from the aeroplane package: the ten aeroplane
// templates (with the game's user-input script and zone component on each), the chase camera
// rig and the mini-map.

#include <vector>

#include "platform/object.h"

namespace ondrivel {

// One slot per aeroplane; only those in `wanted` are made (the others are null).
std::vector<Template> make_player_templates(Engine& engine, const std::vector<int>& wanted);
// The main camera on a rig with the follow camera; its target is the spawned aeroplane.
GameObject& build_camera_rig(Engine& engine);
// The mini-map root; child 1 carries the canvas that the controller switches.
GameObject& build_minimap(Engine& engine);

}  // namespace ondrivel
