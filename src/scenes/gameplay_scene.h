#pragma once
// Scene 2, the gameplay scene: both scenery sets, the level 16 airport, the 20 mission
// templates read from their files, the ten aeroplane templates, the camera rig, the mini-map,
// the interface and the GameManager that wires them together.

#include <filesystem>

#include "platform/component.h"

namespace ondrivel {

// `assets` holds missions/levelNN.json; a file that does not load leaves its level unable to
// start, with the loader's message. With `controls_help_on_first_flight` the player's first
// flight opens the controls help (windowed play).
void build_gameplay_scene(Engine& engine, const std::filesystem::path& assets,
                          bool controls_help_on_first_flight = false);

}  // namespace ondrivel
