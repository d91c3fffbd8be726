// Physics figures: one physics step of a mission-sized world — three aeroplanes flown by the
// computer pilot over a heightfield terrain, 60 trigger volumes (rings, gates, zones).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "aircraft/aeroplane_ai_control.h"
#include "aircraft/aeroplane_models.h"
#include "aircraft/flight_model.h"
#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "physics/world.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "scenes/scenery_builder.h"

namespace ondrivel {
namespace {

// A world of its own for one benchmark: the engine over a store in a temporary folder, the
// physics world, and the aeroplane templates it has made.
struct BenchWorld {
    explicit BenchWorld(const char* name)
        : dir(std::filesystem::temp_directory_path() / name),
          prefs(dir, log),
          engine(app, prefs, log),
          world(engine) {
        log.set_echo_to_stderr(false);
    }
    ~BenchWorld() { std::filesystem::remove_all(dir); }

    // Aeroplane model `model` at `at`, level.
    GameObject& add_plane(int model, Vec3 at) {
        planes.push_back(make_aeroplane_template(engine, model));
        return engine.instantiate(*planes.back(), at, Quat(1, 0, 0, 0));
    }

    std::filesystem::path dir;
    Log log;
    PrefStore prefs;
    HeadlessApp app;
    Engine engine;
    PhysicsWorld world;
    std::vector<Template> planes;
};

struct Mission : BenchWorld {
    Mission() : BenchWorld("ondrivel-physics-bench") {
        // Terrain: 129 x 129 samples, 20 units apart, rolling hills.
        auto& ground = engine.create_object("Terrain");
        ground.set_tag("TERRAIN");
        ground.transform().set_position(Vec3(-1280, 0, -1280));
        auto& t = ground.add_component<TerrainCollider>();
        t.columns = t.rows = 129;
        t.cell = 20.0f;
        t.heights.resize(129 * 129);
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i)
                t.heights[j * 129 + i] = 25.0f * std::sin(i * 0.11f) * std::cos(j * 0.07f) + 30.0f;
        // Sixty triggers on a circuit around the centre, where the aeroplanes fly.
        for (int k = 0; k < 60; ++k) {
            const float a = 6.2831853f * k / 60.0f;
            auto& ring = engine.create_object("Ring" + std::to_string(k));
            ring.set_tag("ring");
            ring.transform().set_position(
                Vec3(600 * std::sin(a), 160 + 20 * std::sin(3 * a), 600 * std::cos(a)));
            ring.add_component<BoxCollider>(Vec3(40, 40, 6), true);
        }
        auto& goal = engine.create_object("Goal");
        goal.transform().set_position(Vec3(0, 180, 0));
        for (int p = 0; p < 3; ++p) {
            auto& plane = add_plane(p * 3, Vec3(400.0f * p - 400, 200, -900));
            plane.get_component<FlightModel>()->initial_power = 0.8f;
            plane.get_component<Rigidbody>()->set_velocity(Vec3(0, 0, 90));
            auto& ai = plane.add_component<AeroplaneAiControl>();
            ai.set_target(&goal);
            ai.wander_seed = static_cast<float>(p);
        }
        engine.frame(0.0);  // starts
        for (int i = 0; i < 50; ++i) engine.frame(0.02);
    }
};

// A whole frame holding exactly one physics step: the flight models' and pilots' physics
// steps (with their altitude rays), the Bullet step and the trigger and contact events.
void BM_PhysicsStepThreePlanesTerrainSixtyTriggers(benchmark::State& state) {
    Mission m;
    for (auto _ : state) m.engine.frame(0.02);
    int airborne = 0;
    for (auto* fm : m.engine.find_components<FlightModel>()) airborne += fm->altitude() > 20.0f;
    state.counters["airborne"] = airborne;
    state.counters["colliders"] = static_cast<double>(m.world.collider_count());
}
BENCHMARK(BM_PhysicsStepThreePlanesTerrainSixtyTriggers)->Unit(benchmark::kMicrosecond);

// The same world with the three aeroplanes down on the terrain, sliding and scraping: every
// step has hull and wheel contacts against the heightfield.
void BM_PhysicsStepThreeWrecksOnTerrain(benchmark::State& state) {
    Mission m;
    for (auto* ai : m.engine.find_components<AeroplaneAiControl>()) ai->set_enabled(false);
    for (auto* rb : m.engine.find_components<Rigidbody>()) {
        Vec3 p = rb->transform().position();
        rb->transform().set_position(Vec3(p.x, 60.0f, p.z));
        rb->set_velocity(Vec3(0, -5, 20));
    }
    for (int i = 0; i < 100; ++i) m.engine.frame(0.02);
    for (auto _ : state) m.engine.frame(0.02);
    state.counters["touching"] = static_cast<double>(m.world.overlap_count());
}
BENCHMARK(BM_PhysicsStepThreeWrecksOnTerrain)->Unit(benchmark::kMicrosecond);

// A hills level's scenery as the game builds it (terrain, runways and their zones, lakes and
// some 300 tree capsules) with three aeroplanes flying low over it. Our whole physics step
// (poses in, Bullet's step, poses out, events) against Bullet stepping the very same world
// alone: the difference is what the world's bookkeeping costs.
struct HillsLevel : BenchWorld {
    HillsLevel() : BenchWorld("ondrivel-physics-bench-hills") {
        build_scenery(engine, Scenery::Hills);
        for (int p = 0; p < 3; ++p) {
            auto& rb =
                *add_plane(p * 3, Vec3(200.0f * p - 200, 120, -400)).get_component<Rigidbody>();
            rb.use_gravity = false;  // keeps them over the trees for the whole run
            rb.set_velocity(Vec3(0, 0, 1));
        }
        engine.frame(0.0);
        for (int i = 0; i < 10; ++i) world.step(0.02);
    }
};

void BM_PhysicsStepHillsLevel(benchmark::State& state) {
    HillsLevel m;
    for (auto _ : state) m.world.step(0.02);
    state.counters["colliders"] = static_cast<double>(m.world.collider_count());
}
BENCHMARK(BM_PhysicsStepHillsLevel)->Unit(benchmark::kMicrosecond);

void BM_BareBulletStepHillsLevel(benchmark::State& state) {
    HillsLevel m;
    for (auto _ : state) m.world.step_bullet_only(0.02);
    state.counters["colliders"] = static_cast<double>(m.world.collider_count());
}
BENCHMARK(BM_BareBulletStepHillsLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondrivel

BENCHMARK_MAIN();
