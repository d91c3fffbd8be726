#pragma once
// The gameplay scene's controls help: every flight control with its keys and gamepad buttons,
// drawn as key caps and pad buttons, and a word on the two that surprise new pilots (the pitch
// keys and the throttle lever). A click anywhere on it closes it.

#include "mission/GameManager.h"
#include "platform/engine.h"

namespace ondrivel {

// Adds the (hidden) overlay to `canvas` and hands it to the controller.
GameObject& build_controls_help(GameObject& canvas, GameManager& gm);

}  // namespace ondrivel
