#include "scenes/gameplay_scene.h"

#include "ads/showAds.h"

#include "frontend/StorePage.h"
#include "mission/GameManager.h"
#include "mission/MissionTemplate.h"
#include "platform/audio.h"
#include "scenes/aircraft_kit.h"
#include "scenes/ambience_builder.h"
#include "scenes/draw_distance.h"
#include "scenes/effects.h"
#include "scenes/gameplay_hud.h"
#include "scenes/ghost_flight.h"
#include "scenes/mission_builder.h"
#include "scenes/scenery_builder.h"
#include "scenes/world_layout.h"

namespace ondrivel {

namespace {
// Slow enough that the sun drawn into the sky stays near the light's direction in a mission.
constexpr float kGameplaySkySpeed = 0.25f;
}  // namespace

void build_gameplay_scene(Engine& engine, const std::filesystem::path& assets,
                          bool controls_help_on_first_flight) {
    build_sky_and_light(engine);
    // The mission controller switches on the one its level is flown in.
    auto& hills = build_scenery_on_demand(engine, Scenery::Hills);
    auto& beach = build_scenery_on_demand(engine, Scenery::Beach);
    auto& airport = build_mission_16_airport(engine);

    auto& controller = engine.create_object("GameManager");
    auto& gm = controller.add_component<GameManager>();
    gm.hills_Env = hills;
    gm.beach_env = beach;
    gm.mission_16_airport = airport;
    gm.controls_help_on_first_flight = controls_help_on_first_flight;
    // The where-to-go line turns the player back a little inside the terrain's edge; the flat
    // ground beyond it goes on without end.
    constexpr float kAreaInset = 500.0f;
    gm.mission_area_hills = world_layout(Scenery::Hills).half_size - kAreaInset;
    gm.mission_area_beach = world_layout(Scenery::Beach).half_size - kAreaInset;
    auto* store = engine.service<StorePageSetting>();
    gm.store_url = store ? store->url : store_page_url();

    // Only the mission flown is read and made: the other nineteen were most of a scene build.
    const int flown = GameManager::level_to_fly(engine.prefs());
    for (int level = 1; level <= 20; ++level) {
        if (level != flown) {
            gm.Missions.push_back(nullptr);
            gm.MissionErrors.emplace_back();
            gm.MissionTasks.emplace_back();
            continue;
        }
        const auto loaded = load_mission_template(mission_file(assets, level), level);
        gm.Missions.push_back(loaded.data ? build_mission_template(engine, *loaded.data) : nullptr);
        gm.MissionErrors.push_back(loaded.error);
        gm.MissionTasks.push_back(loaded.data ? mission_task(*loaded.data) : std::string());
    }
    // Only the aeroplane flown is made, and the first, which stands in for a stored choice
    // that does not exist: the ten were a tenth of a headless flight's start.
    gm.Player = make_player_templates(engine, {0, GameManager::plane_to_fly(engine.prefs())});
    gm.WaterSplash = make_water_splash(engine);
    gm.CrashExplosion = make_crash_explosion(engine);

    auto& speaker = engine.create_object("Audio");
    gm.source = speaker.add_component<AudioSource>();
    if (auto* audio = engine.service<Audio>()) {
        gm.button_sound = audio->clip("click");
        gm.pickupSound = audio->clip("pickup");
        gm.failClicp = audio->clip("failure");
        gm.crashSound = audio->clip("crash");
    }

    auto& rig = build_camera_rig(engine);
    if (GameObject* look = engine.find("RenderSettings")) {
        auto& dd = look->add_component<DrawDistance>();
        dd.look = Ref<RenderSettings>(look->get_component<RenderSettings>());
        dd.camera = Ref<Camera>(rig.get_component<Camera>());
    }
    // After the follow camera, so the sky camera copies this frame's turn.
    const auto* fog = engine.find_component<RenderSettings>();
    build_sky(engine, *rig.get_component<Camera>(),
              day_sky_for(fog, engine.find_component<Light>()), kGameplaySkySpeed);
    // Past the fog's end the world is all fog colour, which the sky's haze matches.
    if (fog && fog->fog) limit_world_distance(rig, fog->fog_end);
    gm.MiniMap = build_minimap(engine);
    auto& ad = engine.create_object("AdObject");
    ad.set_active(false);
    ad.add_component<showAds>();
    gm.AdObject = ad;
    build_gameplay_ui(engine, gm);
    build_ghost(engine, gm);
}

}  // namespace ondrivel
