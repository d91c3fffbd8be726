#pragma once
// A small airfield: a runway (solid and tagged "OBSTACLE"), rolling terrain tagged "TERRAIN"
// around it, and helpers to put one of the catalogue's aeroplanes on it or in the air.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/aeroplane_models.h"
#include "aircraft/flight_model.h"
#include "physics_fixture.h"

namespace ondrivel::test {

// Flies the flight model with fixed inputs (or a function of it) every physics step.
class TestPilot : public Behaviour<TestPilot> {
  public:
    TestPilot() : Behaviour(kFixedUpdate) {}
    FlightInputs inputs;
    std::function<FlightInputs(FlightModel&)> fly;
    void fixed_update() override {
        auto* m = game_object().get_component<FlightModel>();
        if (!m) return;
        const FlightInputs in = fly ? fly(*m) : inputs;
        m->move(in);
    }
};

class AircraftTest : public PhysicsTest {
  protected:
    static constexpr float kRunwayLength = 1400.0f;

    AircraftTest() {
        auto& runway = engine->create_object("Runway");
        runway.set_tag("OBSTACLE");
        runway.transform().set_position(Vec3(0, -1, 0));
        runway.add_component<BoxCollider>(Vec3(60, 2, kRunwayLength));
        // Terrain around it, a little below the runway's surface.
        auto& land = engine->create_object("Terrain");
        land.set_tag("TERRAIN");
        land.transform().set_position(Vec3(-2560, -2, -2560));
        auto& t = land.add_component<TerrainCollider>();
        t.columns = t.rows = 129;
        t.cell = 40.0f;
        t.heights.resize(129 * 129);
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i) {
                const float x = i * 40.0f - 2560.0f, z = j * 40.0f - 2560.0f;
                const float far = std::max(0.0f, std::sqrt(x * x + z * z) - 900.0f);
                t.heights[j * 129 + i] = 0.02f * far * (1.0f + std::sin(x * 0.004f));
            }
    }

    // Catalogue aeroplane `n` (no user-input script: the package's templates have none),
    // standing at the runway's start facing along it.
    GameObject& on_runway(int n, float z = -kRunwayLength * 0.5f + 30.0f) {
        templates.push_back(make_aeroplane_template(*engine, n));
        const float gear = templates.back()->get_component<FlightModel>()->gear_height;
        return engine->instantiate(*templates.back(), Vec3(0, gear + 0.02f, z), Quat(1, 0, 0, 0));
    }
    // In the air at `speed` along +Z (or `rotation`'s nose) with the engine at `power`.
    GameObject& in_air(int n, Vec3 pos, float speed, float power,
                       Quat rotation = Quat(1, 0, 0, 0)) {
        templates.push_back(make_aeroplane_template(*engine, n));
        templates.back()->get_component<FlightModel>()->initial_power = power;
        auto& p = engine->instantiate(*templates.back(), pos, rotation);
        p.get_component<Rigidbody>()->set_velocity(rotation * Vec3(0, 0, speed));
        return p;
    }
    TestPilot& pilot(GameObject& plane, FlightInputs in = {}) {
        auto& p = plane.add_component<TestPilot>();
        p.inputs = in;
        return p;
    }
    // Runs in 0.1 s slices, calling `each` after every slice; stops early when it says so.
    void run_watching(double seconds, const std::function<bool()>& each) {
        for (double t = 0; t < seconds; t += 0.1) {
            run_seconds(0.1);
            if (!each()) return;
        }
    }

    std::vector<Template> templates;
};

}  // namespace ondrivel::test
