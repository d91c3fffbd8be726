// Physics figures: one physics step of a mission-sized world — three aeroplanes flown by the
// computer pilot over a heightfield terrain, 60 trigger volumes (rings, gates, zones) — and of
// a hills level's scenery, ours against a bare Bullet world of the same bodies.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "aircraft/aeroplane_ai_control.h"
#include "aircraft/aeroplane_models.h"
#include "aircraft/flight_model.h"
#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "physics/world.h"
#include "platform/engine.h"
#include "platform/log.h"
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
// the 300 tree capsules: 311 colliders) with three aeroplanes over it, 323 colliders in all;
// level 1 flies in it with one aeroplane and its checkpoint, 317. Our whole physics step (poses
// in, Bullet's step, poses out, events) is weighed against a bare Bullet world of the very same
// bodies: the difference is what the world's bookkeeping and its way of using Bullet cost.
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

// Bullet on its own, as a Bullet user would set these bodies up: a stock dynamics world, the
// statics added as static bodies (Bullet puts them to sleep), triggers as plain collision
// objects without response, the aeroplanes as the same rigid bodies, each in the same
// collision group and mask, on the same shapes. `skip_sleeping_bounds` is Bullet's own switch
// for leaving the bounds of sleeping objects alone; off, Bullet works out every object's
// bounds in every step, which is its default.
class BareBullet {
  public:
    BareBullet(btDiscreteDynamicsWorld& from, bool skip_sleeping_bounds) {
        world_.setGravity(from.getGravity());
        world_.setForceUpdateAllAabbs(!skip_sleeping_bounds);
        const btCollisionObjectArray& all = from.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            btCollisionObject* o = all[i];
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            const int group = proxy->m_collisionFilterGroup, mask = proxy->m_collisionFilterMask;
            if (const btRigidBody* rb = btRigidBody::upcast(o)) {
                const bool moving = rb->getInvMass() > 0.0f;
                const btVector3 inv = rb->getInvInertiaDiagLocal();
                auto inverse = [](btScalar x) { return x > 0.0f ? 1.0f / x : 0.0f; };
                btRigidBody::btRigidBodyConstructionInfo info(
                    moving ? 1.0f / rb->getInvMass() : 0.0f, nullptr, o->getCollisionShape(),
                    btVector3(inverse(inv.x()), inverse(inv.y()), inverse(inv.z())));
                info.m_startWorldTransform = o->getWorldTransform();
                info.m_friction = o->getFriction();
                info.m_restitution = o->getRestitution();
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                auto body = std::make_unique<btRigidBody>(info);
                body->setCollisionFlags(o->getCollisionFlags());
                body->setFlags(rb->getFlags());
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                body->setCcdMotionThreshold(rb->getCcdMotionThreshold());
                body->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
                if (moving) body->setActivationState(o->getActivationState());
                world_.addRigidBody(body.get(), group, mask);
                body->setGravity(rb->getGravity());
                objects_.push_back(std::move(body));
            } else {
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(o->getCollisionShape());
                object->setWorldTransform(o->getWorldTransform());
                object->setCollisionFlags(o->getCollisionFlags());
                object->setActivationState(o->getActivationState());
                world_.addCollisionObject(object.get(), group, mask);
                objects_.push_back(std::move(object));
            }
        }
    }
    ~BareBullet() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }
    BareBullet(const BareBullet&) = delete;
    BareBullet& operator=(const BareBullet&) = delete;

    // The same fixed step and substeps as the game's world.
    void step(float dt) { world_.stepSimulation(dt, 2, dt * 0.5f); }
    int object_count() const { return world_.getNumCollisionObjects(); }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

void BM_PhysicsStepHillsLevel(benchmark::State& state) {
    HillsLevel m;
    for (auto _ : state) m.world.step(0.02);
    state.counters["colliders"] = static_cast<double>(m.world.collider_count());
    state.counters["bullet_objects"] = m.world.bullet_world().getNumCollisionObjects();
}
BENCHMARK(BM_PhysicsStepHillsLevel)->Unit(benchmark::kMicrosecond);

// Only the Bullet part of our step, on our world.
void BM_OurBulletPartHillsLevel(benchmark::State& state) {
    HillsLevel m;
    for (auto _ : state) m.world.step_bullet_only(0.02);
    state.counters["bullet_objects"] = m.world.bullet_world().getNumCollisionObjects();
}
BENCHMARK(BM_OurBulletPartHillsLevel)->Unit(benchmark::kMicrosecond);

// The twin to weigh our step against (Arg 1); Arg 0 is Bullet left at its default.
void BM_BareBulletStepHillsLevel(benchmark::State& state) {
    HillsLevel m;
    BareBullet bare(m.world.bullet_world(), state.range(0) != 0);
    for (int i = 0; i < 10; ++i) bare.step(0.02f);
    for (auto _ : state) bare.step(0.02f);
    state.counters["bullet_objects"] = bare.object_count();
}
BENCHMARK(BM_BareBulletStepHillsLevel)
    ->ArgName("skip_sleeping_bounds")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondrivel

BENCHMARK_MAIN();
