#pragma once
// Scene 1: main menu, garage with the ten aeroplanes on a turntable, level selection with its
// locks, and the reward, quit and loading panels, driven by Vehicle_selection on the garage
// camera. Built on the main thread by the engine's scene load.

namespace ondrivel {

class Engine;

void build_menu_scene(Engine& engine);

}  // namespace ondrivel
