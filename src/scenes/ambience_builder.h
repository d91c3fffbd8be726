#pragma once
// What makes the scenes look alive without touching the game: the turning sky dome with its
// own camera, flowing water, boats on the sea and the main camera's render distance. The sky
// leaves the main camera drawing layer 0 only, so world geometry lives there.

#include "ambience/DaySky.h"
#include "platform/component.h"
#include "platform/render.h"
#include "scenes/world_layout.h"

namespace ondrivel {

// The layer the sky dome lives on, named "Skybox" in the engine's layer table.
constexpr int kSkyLayer = 8;

// Names the layers the game uses beyond the built-in ones (once per engine; again is harmless).
void name_scene_layers(Engine& engine);

// A sky dome for `main`, turning at `degrees_per_second`, far below the world so that no world
// camera comes near it. The day picture is painted to match the scene's fog and sun.
GameObject& build_sky(Engine& engine, Camera& main, const DaySkyLook& look,
                      float degrees_per_second);
// The look that matches `settings`' fog colour and `sun`'s direction (either may be null).
DaySkyLook day_sky_for(const RenderSettings* settings, const Light* sun);

// Scrolls `surface`'s water texture.
void add_moving_water(GameObject& surface, const MaterialPtr& material);

// Fishing boats, sailing boats and a motor yacht off the islands' shores, bobbing.
void build_boats(Engine& engine, GameObject& root, const WorldLayout& world);

// Stops `camera` drawing the world beyond `distance` (where the fog has hidden it anyway).
void limit_world_distance(GameObject& camera, float distance);

}  // namespace ondrivel
