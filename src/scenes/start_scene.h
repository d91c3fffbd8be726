#pragma once
// Scene 0: the splash and the rating prompt (five star buttons, the thank-you notice), driven
// by StartScene. Built on the main thread by the engine's scene load.

namespace ondrivel {

class Engine;

// The close control of the rating panel also moves on to the menu at once: closing the
// prompt is the player's "not now", and nothing else would leave the splash.
void build_start_scene(Engine& engine);

}  // namespace ondrivel
