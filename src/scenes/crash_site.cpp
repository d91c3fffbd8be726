#include "scenes/crash_site.h"

#include "aircraft/watch_camera.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "platform/aircraft.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/world_layout.h"
#include "scenes/wreck.h"

namespace ondrivel {

namespace {

const WorldLayout& flown_world() {
    const GameManager* gm = GameManager::Instance;
    return world_layout(MissionCatalogue::scenery(gm ? gm->CurrentLevelNumber : 1));
}

// The solid ground (or a building's roof) under a point, else the world's ground there.
float ground_under(Engine& engine, const GameObject* plane, float x, float z, float from) {
    RaycastHit hit;
    RayQuery query;
    query.ignore = plane;
    if (physics::raycast(engine, Vec3(x, from + 200.0f, z), Vec3(0.0f, -1.0f, 0.0f), 2000.0f, &hit,
                         query))
        return hit.point.y;
    return terrain_height(flown_world(), x, z);
}

}  // namespace

void CrashSite::start() {
    GameObject* plane = engine().state<CurrentAeroplane>().plane.get();
    if (where == Where::Land)
        settle_on_land(plane);
    else
        settle_on_water();
    // The place, not the aeroplane: one in the water goes under.
    if (auto* watch = engine().find_component<WatchCamera>()) watch->watch(&game_object());
}

void CrashSite::settle_on_land(GameObject* plane) {
    const Vec3 at = transform().position();
    Engine& e = engine();
    const GroundHeight ground = [&e, plane, at](float x, float z) {
        return ground_under(e, plane, x, z, at.y);
    };
    transform().set_position(Vec3(at.x, ground(at.x, at.z), at.z));
    if (!plane) return;
    GameObject& wreck = build_wreck(e, *plane, game_object(), ground);
    // What flies on is no longer the aeroplane the player sees: the wreck is.
    GameObject* fire = plane->find_child("Fire");
    for (const auto& child : plane->children())
        if (child.get() != fire)
            for (auto* r : child->get_components<MeshRenderer>()) r->set_enabled(false);
    if (fire) {
        GameObject* fuselage = wreck.find_child("Fuselage");
        fire->set_parent(fuselage ? fuselage : &wreck, false);
        fire->transform().set_local_position(Vec3(0.0f, 0.6f, 0.5f));
    }
}

void CrashSite::settle_on_water() {
    const Vec3 at = transform().position();
    transform().set_position(Vec3(at.x, flown_world().water_level + 0.1f, at.z));
}

}  // namespace ondrivel
