#pragma once
// The gameplay scene's controls help: every flight control with its keys and gamepad sticks,
// triggers and buttons where the player put them, drawn as key caps and pad buttons, the
// window's own keys, and a word on the two that surprise new pilots (the pitch keys and the
// throttle lever). A click anywhere on it closes it.

#include "mission/GameManager.h"
#include "platform/component.h"

namespace ondrivel {

// Adds the (hidden) overlay, on a canvas of its own, and hands it to the controller.
GameObject& build_controls_help(Engine& engine, GameManager& gm);

}  // namespace ondrivel
