#pragma once
// Objects, components and scenes: the engine as the game sees it.
//
// Ownership: the engine owns the current scene and the persistent set; an object owns its
// components and children. Game code keeps references to objects and components as Ref<T>,
// which turns null once its target has been freed, so a reference never dangles across a
// scene load. Templates (detached objects that are spawned as copies) are held by
// shared_ptr (`Template`) by whoever needs them.
//
// Thread and clock: everything here runs on the main thread inside the frame loop. One frame:
//   1. input events        2. pending start steps      3. physics steps (game clock, 0.02 s)
//   4. per-frame steps     5. named calls, routines    6. late per-frame steps
//   7. render              8. end-of-frame routines, destroyed objects removed, preference
//                             commit, requested scene load
// Destroying an object or component takes effect at step 8; until then it is still there.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "platform/scheduler.h"
#include "platform/time.h"

namespace ondrivel {

class Component;
class Engine;
class GameObject;
class ObjectIndex;

// A small number for each type, handed out on first use: what kind checks and the engine's
// service and state tables look types up by, instead of hashing and comparing type names.
int next_type_slot();
template <class T>
int type_slot() {
    static const int slot = next_type_slot();
    return slot;
}

// What each kind check came to for one concrete class: for a class, whether it is a T and
// where the T sits relative to the Component part never change. Engines on other threads (tests)
// may share a class, so the entries are atomic; racing writers write the same value.
struct ComponentClass {
    static constexpr int kSlots = 256;  // later slots are asked of dynamic_cast every time
    static constexpr std::int32_t kUnknown = INT32_MIN;
    static constexpr std::int32_t kNot = INT32_MIN + 1;
    std::atomic<std::int32_t> offsets[kSlots];
    ComponentClass() {
        for (auto& o : offsets) o.store(kUnknown, std::memory_order_relaxed);
    }
};

// A non-owning reference to an object or component; null once the target is freed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    Ref(T& target) { assign(&target); }
    Ref(const std::shared_ptr<T>& target) : weak_(target), target_(target.get()) {}

    // Read many times a frame: a check of the count instead of a lock (which would return the
    // same pointer and let go of it at once).
    T* get() const { return weak_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !weak_.expired(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

  private:
    void assign(T* target);
    std::weak_ptr<T> weak_;
    T* target_ = nullptr;  // what weak_ points to, read while it has not expired
};

using Template = std::shared_ptr<GameObject>;

// Remaps references inside a spawned copy from the template's parts to the copy's parts.
// Components list their reference fields in visit_refs(); references to anything outside
// the template are left as they are.
class RefVisitor {
  public:
    template <class T>
    void operator()(Ref<T>& ref);
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) {
        for (auto& r : refs) (*this)(r);
    }

    std::unordered_map<const GameObject*, std::shared_ptr<GameObject>> objects;
    std::unordered_map<const Component*, std::shared_ptr<Component>> components;
};

// What a collision event carries: the other object and where the two met.
struct Collision {
    GameObject* other = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float relative_speed = 0.0f;
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& local_position() const { return local_position_; }
    void set_local_position(const Vec3& p) {
        local_position_ = p;
        touch();
    }
    const Quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(const Quat& q) {
        local_rotation_ = glm::normalize(q);
        touch();
    }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_scale(const Vec3& s) {
        local_scale_ = s;
        touch();
    }
    Vec3 local_euler_angles() const;
    void set_local_euler_angles(const Vec3& degrees);

    // World space, through the parent chain (cached until something at or above changes).
    Vec3 position() const;
    void set_position(const Vec3& world);
    Quat rotation() const;
    void set_rotation(const Quat& world);
    Vec3 euler_angles() const;
    void set_euler_angles(const Vec3& degrees);
    Vec3 lossy_scale() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const;

    // Moves by `delta` in world space (or in the object's own axes when `local`).
    void translate(const Vec3& delta, bool local = false);
    // Turns by Euler degrees about the object's own axes.
    void rotate(const Vec3& degrees);
    void look_at(const Vec3& target, const Vec3& world_up = Vec3(0, 1, 0));

    GameObject& game_object() const { return *owner_; }

    // Changes whenever the world pose may have: this object or one above it was moved, turned
    // or scaled, or the object changed parent. Code that follows thousands of still objects (the
    // physics world's statics) compares this instead of their poses.
    std::uint64_t pose_stamp() const {
        if (stale_) refresh();
        return stamp_;
    }

  private:
    friend class Engine;
    friend class GameObject;
    // A change to this transform or its parent: the cached world pose of it and everything
    // below it is stale.
    void touch();
    // Brings the cached world pose up to date, the parent's first; nothing to do (and no walk
    // up the chain) while it is fresh.
    void refresh() const;
    const Transform* parent_transform() const;

    GameObject* owner_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};

    // The world pose, worked out from the parent's exactly as a walk up the chain would, so a
    // cached value is bit for bit a fresh one. A stale transform's children are all stale too.
    mutable bool stale_ = true;
    mutable bool inverse_stale_ = true;
    mutable std::uint64_t stamp_ = 0;  // given at each refresh
    mutable Mat4 world_{1.0f};
    mutable Mat4 world_inverse_{1.0f};
    mutable Quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 world_position_{0.0f};
    mutable Vec3 world_scale_{1.0f};
};

// Base of every component. Hooks are all optional. A component ticks (per frame, late, physics
// step) only if it asked for that step in its constructor: a component without steps costs
// nothing per frame. Derive from Behaviour<Self> to get copying for spawned templates.
class Component : public std::enable_shared_from_this<Component> {
  public:
    enum Step : unsigned { kNoSteps = 0, kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    explicit Component(unsigned steps = kNoSteps) : steps_(steps) {}
    // Copies what a scene author set (enabled flag, steps); runtime state starts fresh.
    Component(const Component& o)
        : std::enable_shared_from_this<Component>(), steps_(o.steps_), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Creation: once, when the component first lives in an active object. Inside a scene build
    // or a spawn, after every object of it exists and its references are set.
    virtual void awake() {}
    virtual void on_enable() {}
    // Once, before the component's first frame or physics step.
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_trigger_enter(GameObject& /*other*/) {}
    virtual void on_trigger_stay(GameObject& /*other*/) {}
    virtual void on_trigger_exit(GameObject& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    virtual void on_app_pause(bool /*paused*/) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    virtual std::shared_ptr<Component> clone() const = 0;
    // Lists every Ref field so that a spawned copy points at its own parts.
    virtual void visit_refs(RefVisitor& /*visitor*/) {}

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;
    unsigned steps() const { return steps_; }
    // Destroyed this frame (or its object was): it runs no more steps, calls or routines.
    bool being_destroyed() const { return destroying_; }
    bool started() const { return started_; }

    // Named calls on the game clock, owned by this component and gone with it. A repeating call
    // first runs after `delay`, then every `period` game seconds.
    void invoke(const std::string& name, double delay, std::function<void()> fn);
    void invoke_repeating(const std::string& name, double delay, double period,
                          std::function<void()> fn);
    // Cancels every pending call of that name on this component.
    void cancel_invoke(const std::string& name);
    void cancel_all_invokes();
    bool is_invoking(const std::string& name) const;

    // Runs the routine at once up to its first wait; returns an id for stop_routine.
    std::uint64_t start_routine(Routine routine);
    void stop_routine(std::uint64_t id);
    void stop_all_routines();

    const Time& time() const;
    Input& input() const;
    Prefs& prefs() const;
    App& app() const;
    Log& log() const;

    // This component as a T (its own class, a base, or an interface it also implements), or
    // null. The answer for a pair of concrete class and T never changes, so it is worked out
    // once (one dynamic_cast) and then read from that class's table.
    template <class T>
    T* as() {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, Component>) {
            return this;
        } else {
            // Answered here once the class's table knows; get_component asks this of every
            // component on an object, many times a frame.
            const int slot = type_slot<U>();
            if (class_ && slot >= 0 && slot < ComponentClass::kSlots) {
                const std::int32_t offset = class_->offsets[slot].load(std::memory_order_relaxed);
                if (offset == ComponentClass::kNot) return nullptr;
                if (offset != ComponentClass::kUnknown)
                    return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
            }
            return static_cast<T*>(
                cast_slot(slot, [](Component* c) -> void* { return dynamic_cast<U*>(c); }));
        }
    }
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->as<T>();
    }

    using KindProbe = void* (*)(Component*);
    // The slot's answer for this component's class: the probe's result on first ask, then
    // the same address offset from the table.
    void* cast_slot(int slot, KindProbe probe);

  private:
    friend class Engine;
    friend class GameObject;
    friend class ObjectIndex;
    ComponentClass* class_ = nullptr;  // found on first kind check
    GameObject* owner_ = nullptr;
    unsigned steps_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enable_hooked_ = false;  // on_enable ran without a matching on_disable
    bool destroying_ = false;
    std::uint64_t sequence_ = 0;
};

// `Base` is Component or an interface derived from it (platform/aircraft.h's Aeroplane), so
// that game code can find an engine-side component by the interface it implements.
template <class Derived, class Base = Component>
class Behaviour : public Base {
  public:
    using Base::Base;
    std::shared_ptr<Component> clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Engine* engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31; other values are clamped.
    void set_layer(int layer);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    // Null when out of range.
    GameObject* child(std::size_t index) const;
    // A direct child by name, or a path "a/b/c" of them; null when absent.
    GameObject* find_child(const std::string& path) const;
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    // Re-parents (null: to the scene root), keeping the world pose unless told otherwise. A
    // destroyed object is not moved, nor is anything moved into one.
    void set_parent(GameObject* parent, bool keep_world_pose = true);

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = c->as<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = c->as<T>()) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, depth first.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_ && live_) return nullptr;
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    Engine* engine() const { return engine_; }
    // Templates are not in any scene: their components run no hooks until spawned.
    bool is_template() const { return !live_; }
    bool destroying() const { return destroying_; }

  private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class ObjectIndex;
    void attach(std::shared_ptr<Component> c);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool live_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
    bool removed_ = false;     // taken out of the world; only references keep it until they let go
    bool indexed_ = false;     // in the engine's index: reachable from the scene or persistent set
    std::uint64_t order_ = 0;  // place in hierarchy order, as the index last numbered it
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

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

template <class T>
void Ref<T>::assign(T* target) {
    if (!target) return;
    // A target not (yet) owned by a shared_ptr gives an empty reference, never a throw.
    std::shared_ptr<T> owner;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        owner = std::static_pointer_cast<T>(target->weak_from_this().lock());
    } else {
        owner =
            std::static_pointer_cast<T>(static_cast<Component*>(target)->weak_from_this().lock());
    }
    weak_ = owner;
    target_ = owner.get();
}

template <class T>
void RefVisitor::operator()(Ref<T>& ref) {
    T* p = ref.get();
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        auto it = objects.find(p);
        if (it != objects.end()) ref = Ref<T>(std::static_pointer_cast<T>(it->second));
    } else {
        auto it = components.find(static_cast<const Component*>(p));
        if (it != components.end()) ref = Ref<T>(std::static_pointer_cast<T>(it->second));
    }
}

}  // namespace ondrivel
