#pragma once
// Components: what the game's behaviour is written in. An object owns its components (shared,
// so that a Ref<T> can tell when one has gone: platform/object.h); a component belongs to one
// object for its whole life. Everything here runs on the main thread, each hook at its step of
// the frame (platform/engine.h): physics steps on the game clock's fixed 0.02 s, trigger and
// collision hooks after the physics step that found them.
// A component ticks (per frame, late, physics step) only if it asked for that step in its
// constructor: one without steps costs nothing per frame. Its named calls and routines are
// platform/scheduler.h's.

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/math.h"
#include "platform/scheduler.h"

namespace ondrivel {

class App;
class Engine;
class GameObject;
class Input;
class Log;
class ObjectIndex;
class Prefs;
class RefVisitor;
class Time;
class Transform;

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

// What a collision event carries: the other object and where the two met.
struct Collision {
    GameObject* other = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float relative_speed = 0.0f;
};

// Base of every component. Hooks are all optional. Derive from Behaviour<Self> to get copying
// for spawned templates.
class Component : public std::enable_shared_from_this<Component>, public Scheduled {
  public:
    enum Step : unsigned { kNoSteps = 0, kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    explicit Component(unsigned steps = kNoSteps) : steps_(steps) {}
    // Copies what a scene author set (enabled flag, steps); runtime state starts fresh.
    Component(const Component& o)
        : std::enable_shared_from_this<Component>(),
          Scheduled(),
          steps_(o.steps_),
          enabled_(o.enabled_) {}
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

    // The engine's services, as platform/time.h, input.h, prefs.h, app.h and log.h declare them.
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
    friend class Scheduled;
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

}  // namespace ondrivel
