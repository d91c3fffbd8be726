#include "scenes/aircraft_kit.h"

#include <algorithm>

#include "aircraft/aeroplane_models.h"
#include "aircraft/aeroplane_parts.h"
#include "aircraft/chase_camera.h"
#include "aircraft/control_mapping.h"
#include "aircraft/flight_model.h"
#include "aircraft/mini_map.h"
#include "aircraft/pilot_input.h"
#include "aircraft/watch_camera.h"
#include "objectives/parkPlane.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ondrivel {

namespace {

constexpr float kMaxRollAngle = 50.0f;  // degrees

// The engine drone follows the engine's power (the throttle axis is only its rate of change).
class EnginePowerSound : public Behaviour<EnginePowerSound> {
  public:
    EnginePowerSound() : Behaviour(kUpdate) {}
    void update() override {
        auto* loop = game_object().get_component<EngineLoop>();
        auto* model = game_object().get_component<FlightModel>();
        if (loop && model) loop->throttle = model->engine_power();
    }
};

}  // namespace

std::vector<Template> make_player_templates(Engine& engine, const std::vector<int>& wanted) {
    std::vector<Template> planes(static_cast<std::size_t>(kAeroplaneCount));
    for (int i = 0; i < kAeroplaneCount; ++i)
        if (std::find(wanted.begin(), wanted.end(), i) != wanted.end())
            planes[static_cast<std::size_t>(i)] = make_aeroplane_template(engine, i);
    for (auto& plane : planes) {
        if (!plane) continue;
        // A bank a keyboard player can hold through a whole turn without losing the aeroplane.
        plane->add_component<ControlMapping>().max_roll_angle = kMaxRollAngle;
        plane->add_component<PilotInput>();
        auto* parts = plane->get_component<AeroplaneParts>();
        plane->add_component<EngineLoop>().throttle_axis.clear();
        plane->add_component<EnginePowerSound>();
        auto& zone = plane->add_component<parkPlane>();
        if (parts) {
            // The zone component spins the propellers with the forward speed.
            parts->spin_propellers = false;
            zone.Fire = parts->fire;
            zone.Pro = parts->propellers;
            zone.ISPropeller = !parts->propellers.empty();
            zone.Pro2 = parts->propellers.size() == 2;
            zone.Pro4 = parts->propellers.size() == 4;
        }
    }
    return planes;
}

GameObject& build_camera_rig(Engine& engine) {
    auto& rig = engine.create_object("MainCamera");
    auto& cam = rig.add_component<Camera>();
    cam.field_of_view = 60.0f;
    // The fog is whole by 7 km (see build_sky_and_light): nothing beyond shows but fog.
    cam.far_plane = 7500.0f;
    cam.depth = 0.0f;
    // The picture sits lower than the chase camera's aim: the aeroplane goes to the lower part
    // of the screen and the middle shows where it is heading.
    cam.lens_shift = Vec2(0.0f, -0.3f);
    rig.add_component<ChaseCamera>();
    // With the chase camera off at the end of a lost flight, it watches what came down.
    rig.add_component<WatchCamera>();

    return rig;
}

GameObject& build_minimap(Engine& engine) {
    GameObject& map = build_mini_map(engine);
    // Part of the flight panel: it shrinks with the player's HUD scale.
    if (GameObject* canvas = map.find_child("MiniMapCanvas"))
        if (auto* c = canvas->get_component<Canvas>()) c->hud = true;
    return map;
}

}  // namespace ondrivel
