// Engine figures: a busy frame, a large call queue, a store commit.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace ondrivel {
namespace {

// Passes kUpdate to its base and adds the frame's delta to a member, so the update call has a
// small result to produce.
struct Busy : Behaviour<Busy> {
    Busy() : Behaviour(kUpdate) {}
    float acc = 0;
    void update() override { acc += static_cast<float>(time().delta_time()); }
};
// Overrides no callback: it stands for the components a frame should cost nothing for.
struct Quiet : Behaviour<Quiet> {};
struct Physics : Behaviour<Physics> {
    Physics() : Behaviour(kFixedUpdate) {}
    int n = 0;
    void fixed_update() override { ++n; }
};

// Members are built in the order they are declared, so dir and log exist before prefs takes them.
// The benchmarks declare their Engine after the World, so it is destroyed first, while the app,
// store and log it was given still exist.
struct World {
    World() : dir(std::filesystem::temp_directory_path() / "ondrivel-bench"), prefs(dir, log) {
        log.set_echo_to_stderr(false);
    }
    ~World() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    Log log;
    PrefStore prefs;
    HeadlessApp app;
};

void BM_FrameThousandObjects(benchmark::State& state) {
    World w;
    Engine engine(w.app, w.prefs, w.log);
    for (int i = 0; i < 1000; ++i) {
        auto& o = engine.create_object("O" + std::to_string(i));
        o.add_component<Busy>();
        o.add_component<Quiet>();
        o.add_component<Physics>();
    }
    // One frame ahead of the loop keeps the first frame's one-off work out of the timings.
    engine.frame(1.0 / 60);
    for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(BM_FrameThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_FrameTenThousandPendingCalls(benchmark::State& state) {
    World w;
    Engine engine(w.app, w.prefs, w.log);
    auto& q = engine.create_object("Q").add_component<Quiet>();
    int fired = 0;
    // The names repeat every 100 calls, so "Call0" is shared by i = 0, 100, 200 and so on, 100
    // calls in all. The second argument runs from 1.0 to 10.999, which spreads the calls over time
    // instead of having them fall due together.
    for (int i = 0; i < 10000; ++i)
        q.invoke_repeating("Call" + std::to_string(i % 100), 1.0 + i * 0.001, 10.0,
                           [&] { ++fired; });
    for (auto _ : state) engine.frame(1.0 / 60);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FrameTenThousandPendingCalls)->Unit(benchmark::kMicrosecond);

// A scene of N objects, untagged and sharing a few names as scenery does, made and then
// unloaded by the next load: what a scene change costs in the engine itself.
void BM_LoadSceneOfObjects(benchmark::State& state) {
    World w;
    Engine engine(w.app, w.prefs, w.log);
    const int n = static_cast<int>(state.range(0));
    // With n = 1000 this makes 100 groups of one parent and nine children, exactly 1000 objects.
    // The count is exact only for multiples of 10: 1001 would make 1010.
    engine.register_scene(0, "Many", [n](Engine& e) {
        for (int i = 0; i < n; i += 10) {
            auto& group = e.create_object("Group");
            for (int j = 1; j < 10; ++j) e.create_object("Tree", &group).add_component<Quiet>();
        }
    });
    engine.register_scene(1, "Empty", [](Engine&) {});
    for (auto _ : state) {
        engine.load_scene_now(0);
        engine.load_scene_now(1);
    }
    // Counts objects, not loads, so the rates of the three sizes can be compared directly.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadSceneOfObjects)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_StoreWriteAndCommit(benchmark::State& state) {
    World w;
    for (int i = 0; i < 40; ++i) w.prefs.set_int("Key" + std::to_string(i), i);
    int n = 0;
    for (auto _ : state) {
        // The value rises on each pass, so a commit never follows a write of the value already
        // stored.
        w.prefs.set_int("Coins", ++n);
        w.prefs.commit_pending();
    }
}
BENCHMARK(BM_StoreWriteAndCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondrivel

BENCHMARK_MAIN();
