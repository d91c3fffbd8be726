#pragma once
// The engine's private state, shared by the engine's own translation units.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/call_queue.h"
#include "engine/layer_table.h"
#include "engine/object_index.h"
#include "engine/routine_runner.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/time.h"

namespace ondrivel {

struct Engine::Impl {
    Impl(App& a, Prefs& p, Log& l) : app(a), prefs(p), log(l), layers(l), routines(time, l) {
        input.set_log(&l);
    }

    App& app;
    Prefs& prefs;
    Log& log;
    Time time;
    Input input;
    LayerTable layers;
    CallQueue calls;
    RoutineRunner routines;

    struct SceneEntry {
        int index;
        std::string name;
        SceneBuilder build;
    };
    std::vector<SceneEntry> scenes;
    int current_slot = -1;
    int pending_slot = -1;
    std::shared_ptr<SceneLoad> async_load;
    std::string no_name;

    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<std::shared_ptr<GameObject>> persistent;
    ObjectIndex index{roots, persistent};
    std::uint64_t hierarchy_stamp = 1;

    // Ticking components in creation order; expired entries are compacted at the end of frames.
    std::vector<std::weak_ptr<Component>> update_list;
    std::vector<std::weak_ptr<Component>> late_list;
    std::vector<std::weak_ptr<Component>> fixed_list;
    std::vector<std::weak_ptr<Component>> pending_start;
    bool lists_dirty = false;
    std::uint64_t next_sequence = 1;

    std::vector<std::shared_ptr<GameObject>> destroy_objects;
    std::vector<std::shared_ptr<Component>> destroy_components;

    int building = 0;  // >0 while a scene builder runs: wake-ups wait for the whole scene
    double physics_accumulator = 0.0;
    bool app_paused = false;
    bool prefs_saved_once_shown = false;
    PhysicsStepper* physics = nullptr;
    std::function<void()> render;
    std::vector<std::function<void(int)>> scene_listeners;
    std::vector<void*> services;                // by type slot
    std::vector<std::shared_ptr<void>> states;  // by type slot
};

}  // namespace ondrivel
