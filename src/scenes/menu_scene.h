#pragma once
// Scene 1: main menu, garage with the ten aeroplanes on a turntable, level selection with its
// locks, best stars and mission names, and the reward, quit and loading panels, driven by
// Vehicle_selection on the garage camera. Built on the main thread by the engine's scene load.

#include <filesystem>

namespace ondrivel {

class Engine;

// The level tiles take the missions' names from the mission files under `assets`; without it
// (or where a file does not load) a tile shows its number only.
void build_menu_scene(Engine& engine, const std::filesystem::path& assets);
void build_menu_scene(Engine& engine);

}  // namespace ondrivel
