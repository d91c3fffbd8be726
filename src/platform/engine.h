#pragma once
// The engine as the game sees it: scenes, the frame, and the services components reach.
//
// Ownership: the engine owns the current scene and the persistent set (platform/object.h); the
// host (the app's runtime, a test's fixture) owns the engine and the services it installs.
//
// Thread and clock: everything here runs on the main thread inside the frame loop. One frame:
//   1. input events        2. pending start steps      3. physics steps (game clock, 0.02 s)
//   4. per-frame steps     5. named calls, routines    6. late per-frame steps
//   7. render              8. end-of-frame routines, destroyed objects removed, preference
//                             commit, requested scene load
// Destroying an object or component takes effect at step 8; until then it is still there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace ondrivel {

class App;
class Input;
class Layers;
class Log;
class Prefs;
class Time;

// Progress of a background scene load; activation waits until allow_activation is set.
struct SceneLoad {
    int index = -1;
    float progress = 0.0f;  // rises to 0.9 while held, 1 once the scene is in
    bool allow_activation = true;
    bool done = false;
};

// Drives the physics world once per fixed step (installed by the physics layer).
class PhysicsStepper {
  public:
    virtual ~PhysicsStepper() = default;
    // Steps the world by `dt` game seconds and dispatches the contacts it collected.
    virtual void step(double dt) = 0;
    // Drops every body of the objects being freed now (called before they go).
    virtual void forget(GameObject& /*object*/) {}
};

class Engine {
  public:
    using SceneBuilder = std::function<void(Engine&)>;

    Engine(App& app, Prefs& prefs, Log& log);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Destroys the scene and the persistent set (with their hooks) and commits the store.
    ~Engine();
    // The same, ahead of the destructor, so that services the components reach as they go
    // (physics, sound, UI) can be torn down after them and before the engine. Idempotent.
    void shutdown();

    Time& time();
    Input& input();
    Prefs& prefs();
    App& app();
    Log& log();
    const Layers& layers() const;
    Layers& layers();

    // A new object in the current scene (or under `parent`, which may be a template).
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // A detached object to spawn copies of; it and its parts run no hooks.
    Template create_template(std::string name);
    // A deep copy of `original` (template or live object) at a world pose, under `parent`
    // or at the scene root. The copy's components wake once the whole copy exists.
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Removed, with its children, at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Moves a root object into the set that survives scene loads.
    void keep_across_loads(GameObject& object);

    // First active object with the tag (or name), in hierarchy order; null when none. These
    // and the component searches below are answered from an index that the engine keeps up to
    // date, not by walking the scene, so they are cheap enough for a per-frame step.
    GameObject* find_with_tag(const std::string& tag) const;
    std::vector<GameObject*> find_all_with_tag(const std::string& tag) const;
    GameObject* find(const std::string& name) const;
    // The first component of kind T on an active object (objects in hierarchy order, then
    // components in their object's order); null when none.
    template <class T>
    T* find_component() const {
        using U = std::remove_cv_t<T>;
        const std::vector<Component*>& found = components_of_kind(type_slot<U>(), probe_for<U>());
        return found.empty() ? nullptr : found.front()->as<T>();
    }
    template <class T>
    std::vector<T*> find_components() const {
        using U = std::remove_cv_t<T>;
        const std::vector<Component*>& found = components_of_kind(type_slot<U>(), probe_for<U>());
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(c->as<T>());
        return out;
    }
    // Moves whenever the shape of the world may have: an object made, spawned, moved to another
    // parent, shown, hidden, marked for destruction or freed, or a component added, enabled,
    // disabled, marked or removed. Whoever gathers objects for each frame (the UI's layout)
    // gathers them again only once it moved.
    std::uint64_t hierarchy_stamp() const;
    // Every live object, active or not, depth first (scene roots, then the persistent set).
    void visit_all(const std::function<void(GameObject&)>& fn) const;
    void visit_active(const std::function<void(GameObject&)>& fn) const;

    void register_scene(int index, std::string name, SceneBuilder builder);
    // Requests a load at the end of this frame; false (and a log line) for an unknown scene.
    bool load_scene(int index);
    bool load_scene(const std::string& name);
    // Builds the scene now (start-up and tests); replaces the current one.
    bool load_scene_now(int index);
    std::shared_ptr<SceneLoad> load_scene_async(int index, bool allow_activation = true);
    int scene_index() const;
    const std::string& scene_name() const;
    int scene_count() const;
    bool has_scene(int index) const;

    // Runs one frame that took `real_seconds` of wall time.
    void frame(double real_seconds);
    // The app went to the background (or came back): components hear of it; while paused,
    // frames do nothing.
    void set_app_paused(bool paused);
    bool app_paused() const;

    // Subsystem services (audio, UI) that components reach as engine().service<Audio>().
    // Not owned: whoever installs one removes it (set_service<T>(nullptr)) before it dies.
    template <class T>
    void set_service(T* service) {
        set_service_ptr(type_slot<std::remove_cv_t<T>>(), service);
    }
    // Null when none is installed (a test without sound, a headless sim without UI).
    template <class T>
    T* service() const {
        return static_cast<T*>(service_ptr(type_slot<std::remove_cv_t<T>>()));
    }
    // State that every component of a kind shares (what a class-wide field would hold), owned
    // by this engine rather than the process: made on first use, kept across scene loads,
    // gone with the engine. Two engines in one process (tests) never share it.
    template <class T>
    T& state() {
        const int slot = type_slot<std::remove_cv_t<T>>();
        void* p = state_ptr(slot);
        if (!p) p = add_state(slot, std::make_shared<T>());
        return *static_cast<T*>(p);
    }

    void set_physics(PhysicsStepper* stepper);
    // The installed stepper (null when none): how physics components find their world.
    PhysicsStepper* physics() const;
    void set_renderer(std::function<void()> render);
    // A window shows each frame after frame() returns: with this set, what a frame wrote to
    // the preferences is saved when the host says the frame is shown (frame_shown()) instead
    // of at the frame's end, so the player does not wait on the disk to see it.
    void set_prefs_saved_once_shown(bool after_showing);
    void frame_shown();
    // Whether frames are drawn (a renderer is installed): headless, pictures nobody sees can be
    // made small.
    bool renders() const;
    // Called with the build index after every scene load (the sim transcript uses it).
    void add_scene_listener(std::function<void(int)> listener);

    // Engine side, used by Component.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    friend class Component;
    friend class GameObject;
    template <class U>
    static Component::KindProbe probe_for() {
        return [](Component* c) -> void* { return dynamic_cast<U*>(c); };
    }
    // Components of the slot's kind on active objects, in hierarchy order; valid until the
    // next change to the scene.
    const std::vector<Component*>& components_of_kind(int slot, Component::KindProbe probe) const;
    void set_service_ptr(int slot, void* service);
    void* service_ptr(int slot) const;
    void* state_ptr(int slot) const;
    void* add_state(int slot, std::shared_ptr<void> state);
    void register_component(Component& c);
    void adopt_component(Component& c);
    void wake_component(Component& c);
    void sleep_component(Component& c);
    void wake_tree(GameObject& root);
    void update_active(GameObject& object, bool parent_active);
    void on_component_enabled(Component& c, bool enabled);
    std::shared_ptr<GameObject> copy_tree(const GameObject& src, RefVisitor& map);
    void destroy_now(GameObject& object);
    void destroy_component_now(Component& c);
    void end_of_frame();
    void unload_scene();
    void build_scene(int slot);
    void compact_lists();

    std::unique_ptr<Impl> impl_;
};

}  // namespace ondrivel
