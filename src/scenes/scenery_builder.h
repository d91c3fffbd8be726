#pragma once
// Builds the two scenery sets of the gameplay scene from their world layouts: ground with its
// heightfield collider, the runways (solid surface and brake zone, both tagged "OBSTACLE"),
// lakes or sea with "WATER" volumes, trees, the sky, the sun and the fog.

#include "mission/MissionCatalogue.h"
#include "platform/component.h"

namespace ondrivel {

// The set's root is named "hills_Env" or "beach_env"; it starts active.
GameObject& build_scenery(Engine& engine, Scenery scenery);
// The same set with its parts (colliders included) made only when its root is first switched
// on; the root starts inactive. A mission is flown in one set, so the other then costs nothing.
GameObject& build_scenery_on_demand(Engine& engine, Scenery scenery);
// The extra buildings of level 16, inactive until the mission shows its briefing.
GameObject& build_mission_16_airport(Engine& engine);
// Sun, ambient light and fog shared by both sets.
void build_sky_and_light(Engine& engine);

}  // namespace ondrivel
