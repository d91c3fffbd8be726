#pragma once
// A small scene that shows the engine running headless until the game's scenes exist.

#include <ostream>

#include "platform/engine.h"

namespace ondrivel {

// Three aeroplane stand-ins circle a tower; every game second a status line goes to `out`.
void build_demo_scene(Engine& engine, std::ostream& out);

}  // namespace ondrivel
