#pragma once
// A small scene of the UI toolkit, standing in as scene 0 for scripts and screenshots until
// the game's scenes exist: a menu panel with a title and buttons, a flight panel with the
// on-screen controls and a fuel gauge, a pause panel and a quit panel.

#include "platform/engine.h"

namespace ondrivel {

void build_ui_demo_scene(Engine& engine);

}  // namespace ondrivel
