// The renderer's CPU side: what a frame costs our code before any GL call, and building the
// procedural meshes a scene needs at load.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "render/frame_plan.h"

namespace ondrivel {
namespace {

// A world of `count` small objects spread over 4 km, seen by a main camera and a map camera.
struct World {
    // The order matters: prefs takes log, and engine takes app, prefs and log, so engine is
    // declared last, built last and destroyed first.
    Log log;
    HeadlessApp app;
    PrefStore prefs{std::filesystem::temp_directory_path() / "ondrivel-render-bench", log};
    Engine engine{app, prefs, log};

    explicit World(int count) {
        log.set_echo_to_stderr(false);
        auto mesh = meshes::box(Vec3(4.0f));
        auto mat = std::make_shared<Material>();
        for (int i = 0; i < count; ++i) {
            auto& o = engine.create_object("Thing");
            // The radius grows with the square root of the index, so the circle out to object i
            // has an area proportional to i and the objects lie at an even density however many
            // there are. Object 99 is about 398 units out, object 4999 about 2828.
            const float a = static_cast<float>(i) * 2.399f,
                        r = 40.0f * std::sqrt(static_cast<float>(i));
            o.transform().set_position(Vec3(r * std::sin(a), 10.0f, r * std::cos(a)));
            // Layers 0 to 3 get a quarter of the objects each. Layer 3 is the one the main camera
            // is given its own cull distance for.
            o.set_layer(i % 4);
            o.add_component<MeshRenderer>(mesh, mat);
        }
        auto& cam = engine.create_object("Main").add_component<Camera>();
        cam.transform().set_position(Vec3(0, 50, -200));
        cam.layer_cull_distances[3] = 800.0f;
        auto& map = engine.create_object("Map").add_component<Camera>();
        map.depth = 1.0f;
        map.orthographic = true;
        map.transform().set_euler_angles(Vec3(90, 0, 0));
        map.transform().set_position(Vec3(0, 1000, 0));
        map.viewport = ViewportRect{0.8f, 0.0f, 0.2f, 0.35f};
    }
};

// Only the planning is timed. The world does not change between passes, so the count kept from the
// last pass describes them all.
void BM_PlanFrame(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    std::size_t drawn = 0;
    for (auto _ : state) {
        const FramePlan plan = plan_frame(world.engine, 1280, 720);
        // Relies on one pass for each of the two cameras made above; with a single camera
        // passes[1] would be out of range.
        drawn = plan.passes[0].items.size() + plan.passes[1].items.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_PlanFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_TerrainMesh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Widened before the multiplication so the product is worked out as size_t. Below, i % n is
    // the column and i / n the row, with n = 129 giving 16641 heights.
    std::vector<float> heights(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n * n; ++i)
        heights[i] = 30.0f * std::sin(0.05f * (i % n)) * std::cos(0.04f * (i / n));
    for (auto _ : state) {
        // The full field and its split into patches are timed together, while the heights are made
        // once outside the loop.
        auto field = meshes::heightfield(heights, n, n, 40.0f);
        auto patches = meshes::heightfield_patches(*field, n, n, 16);
        benchmark::DoNotOptimize(patches.data());
    }
}
BENCHMARK(BM_TerrainMesh)->Arg(129)->Arg(257)->Unit(benchmark::kMillisecond);

void BM_AeroplaneParts(benchmark::State& state) {
    for (auto _ : state) {
        // A new mesh for each pass: one kept across passes would grow with each append and make
        // later passes dearer.
        Mesh m;
        m.append(*meshes::cylinder(0.9f, 8.0f, 12));
        m.append(*meshes::cone(0.9f, 3.0f, 12));
        m.append(*meshes::box(Vec3(11.5f, 0.2f, 1.9f)));
        m.append(*meshes::sphere(0.75f, 12, 8));
        m.append(*meshes::torus(26.0f, 2.4f, 40, 10));
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_AeroplaneParts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondrivel

BENCHMARK_MAIN();
