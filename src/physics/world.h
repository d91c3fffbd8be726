#pragma once
// The physics world on Bullet: steps rigid bodies, keeps trigger overlaps and contacts, and
// delivers their events to components after each step.
//
// Ownership: the app (or a test) owns one PhysicsWorld per Engine; it installs itself as the
// engine's physics stepper and uninstalls itself when destroyed. The world owns every Bullet
// object; it knows components only while they are enabled on active objects (they register
// from their enable hook and leave from their disable hook, which the engine runs before an
// object is freed), and it reaches them across a dispatch only through weak references.
// Main thread only; stepped on the game clock at the engine's fixed step. Tear down the scene
// (Engine::shutdown) or the world before the engine: the world outlives no engine.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace ondrivel {

class PhysicsWorld : public PhysicsStepper {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Units/s²; (0, -9.81, 0) by default.
    void set_gravity(const Vec3& g);
    Vec3 gravity() const { return gravity_; }

    // PhysicsStepper: one step of `dt` game seconds, then the events of that step.
    void step(double dt) override;
    void forget(GameObject& object) override;
    // Bullet's own step of this world and nothing else: no poses in or out, no events. For
    // the benchmark that weighs the world's bookkeeping against Bullet itself.
    void step_bullet_only(double dt);

    bool raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit* hit,
                 const RayQuery& query);
    // The same ray through Bullet alone, terrains and planes included, where raycast meets them
    // by arithmetic when it points straight down: for tests and benchmarks that weigh one
    // against the other.
    bool raycast_by_bullet(const Vec3& origin, const Vec3& direction, float max_distance,
                           RaycastHit* hit, const RayQuery& query);
    // Trigger pairs through Bullet's narrowphase (contact points, EPA when deep) instead of the
    // world's own overlap test of box and plane volumes: for tests and benchmarks that weigh
    // one against the other. Off by default.
    void set_triggers_by_bullet(bool on) { triggers_by_bullet_ = on; }

    // Counts, for tests and the bench.
    std::size_t body_count() const { return bodies_.size(); }
    std::size_t collider_count() const { return colliders_.size(); }
    std::size_t overlap_count() const { return pairs_.size(); }
    // Static colliders whose bounds were worked out again in the last step: only those whose
    // object moved.
    std::size_t static_bounds_refreshes() const;
    // Bullet's side, for tests and benchmarks that look at (or copy) what Bullet holds; what
    // they change there behind the world's back is theirs to answer for.
    btDiscreteDynamicsWorld& bullet_world();
    // The Bullet object a static or trigger collider stands as; null for a solid part of a
    // body, and before the step that builds it.
    btCollisionObject* bullet_object(const Collider& collider) const;

    // Component side (from their enable / disable hooks).
    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void refresh(Collider& collider);

    struct Bullet;
    struct BodyEntry;
    struct ColliderEntry;
    struct PoseWatch;

  private:
    struct Owner {
        std::uint64_t id = 0;
        std::weak_ptr<GameObject> object;
        int uses = 0;
    };
    struct PairKey {
        std::uint64_t a = 0, b = 0;  // owner ids, a < b
        bool trigger = false;
        bool operator==(const PairKey& o) const {
            return a == o.a && b == o.b && trigger == o.trigger;
        }
    };
    struct PairKeyHash {
        std::size_t operator()(const PairKey& k) const {
            return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b) ^
                   static_cast<std::size_t>(k.trigger);
        }
    };
    enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct PairState {
        std::weak_ptr<GameObject> object_a, object_b;  // named by the pair's events
    };
    struct Event {
        Event(EventKind k, const PairKey& pk, const PairState& s)
            : kind(k), key(pk), object_a(s.object_a), object_b(s.object_b) {}
        EventKind kind;
        PairKey key;
        std::weak_ptr<GameObject> object_a, object_b;
        Vec3 point{0.0f};
        Vec3 normal{0.0f, 1.0f, 0.0f};  // toward object a
        float relative_speed = 0.0f;
    };

    std::uint64_t acquire_owner(GameObject& object);
    void release_owner(std::uint64_t id);
    std::shared_ptr<GameObject> owner_object(std::uint64_t id) const;
    // Pairs touching an owner that is leaving end now: exits wait for the next dispatch.
    void end_pairs_of(std::uint64_t owner);

    void sync_structure();
    void build_collider(ColliderEntry& entry);
    void make_parts(ColliderEntry& entry, const Vec3& scale);
    void make_mesh_part(ColliderEntry& entry, const MeshCollider& mesh, const Vec3& scale);
    void make_terrain_part(ColliderEntry& entry, const TerrainCollider& terrain, const Vec3& scale);
    void make_plane_part(ColliderEntry& entry, const PlaneCollider& plane, const Vec3& scale);
    void add_standalone(ColliderEntry& entry);
    void unbuild_collider(ColliderEntry& entry);
    void build_body(BodyEntry& body);
    void unbuild_body(BodyEntry& body);
    void reindex_children(BodyEntry& body);
    BodyEntry* body_for(const Collider& collider) const;
    void sync_poses(float dt);
    void rebuild_watch();
    void step_bullet(float dt);
    void write_back();
    static std::uint64_t owner_of(const btCollisionObject* o);
    // Whether a pair with a box or plane trigger volume touches now, tested without Bullet's
    // narrowphase; empty for pairs the world leaves to Bullet.
    std::optional<bool> trigger_touch(const btCollisionObject* a, const btCollisionObject* b) const;
    // The statics (grounds aside) whose bounds stand in the column of the world over (x, z).
    const std::vector<btCollisionObject*>& statics_in_column(float x, float z);
    void collect_events();
    void dispatch();
    void deliver(const Event& e, GameObject& receiver, GameObject& other, bool receiver_is_a);

    Engine& engine_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Bullet> bt_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::unordered_map<const GameObject*, Owner> owners_;
    std::unordered_map<std::uint64_t, const GameObject*> owner_ids_;
    std::unordered_map<const GameObject*, BodyEntry*> body_by_object_;
    std::uint64_t next_owner_id_ = 1;
    bool structure_dirty_ = false;
    // Every Bullet object that follows its game object's pose, in the colliders' order; made
    // again when Bullet objects come or go.
    std::vector<PoseWatch> watch_;
    std::vector<ColliderEntry*> grounds_;  // terrains and planes in Bullet, for rays down
    // Statics whose bounds stand in a column of the world, for rays straight down; good while
    // statics_generation_ is what it was when they were found.
    struct Column {
        int x = 0, z = 0;
        std::uint64_t generation = ~0ull;
        std::vector<btCollisionObject*> objects;
    };
    std::array<Column, 4> columns_;
    std::size_t next_column_ = 0;
    std::uint64_t statics_generation_ = 0;  // a static came, went or moved
    bool triggers_by_bullet_ = false;
    bool rays_by_bullet_ = false;
    bool watch_dirty_ = true;
    std::size_t static_bounds_updates_ = 0;  // by sync_poses, in the last step

    std::unordered_map<PairKey, PairState, PairKeyHash> pairs_;
    std::unordered_map<PairKey, PairState, PairKeyHash> next_pairs_;  // reused each step
    std::vector<Event> events_;
    std::vector<Event> pending_exits_;
};

}  // namespace ondrivel
