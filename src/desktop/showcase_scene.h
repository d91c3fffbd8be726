#pragma once
// The scene `ondrivel play` shows until the game's own scenes are in: an airfield in green
// hills by a lake, aeroplane shapes circling, rings, clouds, a sky camera behind the main one,
// a map camera in a corner and a small UI. Everything is generated; no asset files.

#include "platform/engine.h"

namespace ondrivel {

// Layers the showcase uses.
inline constexpr int kShowcaseSkyLayer = 9;
inline constexpr int kShowcaseMapLayer = 10;
inline constexpr int kShowcaseTreeLayer = 11;
inline constexpr int kShowcaseCloudLayer = 12;

// Builds it into the current scene. With `with_ui` a canvas with labels and a button is added
// (needs a UiSystem on the engine to be seen).
void build_showcase_scene(Engine& engine, bool with_ui);

// The ground height of the showcase terrain at (x, z).
float showcase_ground_height(float x, float z);

}  // namespace ondrivel
