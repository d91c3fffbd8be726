#include "physics/world.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "physics/bullet_math.h"
#include "platform/log.h"

namespace ondrivel {

namespace {

// Collision groups: statics never meet statics, so 60 rings and the terrain cost nothing
// until a body comes near.
enum Group : int {
    kStaticSolid = 1 << 6,
    kStaticTrigger = 1 << 7,
    kBody = 1 << 8,
    kBodyTrigger = 1 << 9,
};
constexpr int kEverything = kStaticSolid | kStaticTrigger | kBody | kBodyTrigger;
constexpr int kMoving = kBody | kBodyTrigger;

// What a Bullet object's user index says its user pointer is.
enum UserKind : int { kNone = 0, kBodyEntry = 1, kColliderEntry = 2 };

// A pair starts touching within this distance and stays touching while Bullet keeps a contact
// point, so a wheel resting on a runway does not flicker between touching and not.
constexpr float kTouchDistance = 0.01f;

}  // namespace

namespace {

// Bullet looks at every object of the world, hundreds of sleeping statics among them, for the
// few that are awake, to give them new bounds. We know those: the world is told them before
// each step and looks at them alone, in the world's own order, which is the order Bullet's
// bounds updates must keep.
class AwakeWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    std::vector<btCollisionObject*> awake;  // every object that is not a sleeping static
    // Called at the start of each substep's collision detection.
    void (*before_detection)(void*) = nullptr;
    void* before_detection_data = nullptr;

    void performDiscreteCollisionDetection() override {
        if (before_detection) before_detection(before_detection_data);
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    }

    // Bullet works the simulation islands out over every object of the world in each substep,
    // hundreds of sleeping statics among them, to solve each island apart and put islands to
    // sleep. Bodies here never sleep and statics never wake, so the bodies and the contacts
    // they have are solved as one group instead (the world has no joints; with some, Bullet's
    // own way is kept).
    std::vector<btCollisionObject*> dynamic;  // dynamic bodies, in the world's order
    std::vector<btPersistentManifold*> contacts;

    // Bullet looks at every object for kinematic bodies to note the motion of, at each step;
    // they are among the awake ones.
    void saveKinematicState(btScalar dt) override {
        for (btCollisionObject* o : awake)
            if (btRigidBody* body = btRigidBody::upcast(o))
                if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                    body->saveKinematicState(dt);
    }

    void calculateSimulationIslands() override {
        if (getNumConstraints() > 0) btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    void solveConstraints(btContactSolverInfo& info) override {
        if (getNumConstraints() > 0) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        btDispatcher& d = *getDispatcher();
        contacts.clear();
        const int n = d.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if ((a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) ||
                !d.needsResponse(a, b))
                continue;
            contacts.push_back(m);
        }
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), n);
        if (!dynamic.empty() || !contacts.empty())
            m_constraintSolver->solveGroup(dynamic.data(), static_cast<int>(dynamic.size()),
                                           contacts.data(), static_cast<int>(contacts.size()),
                                           nullptr, 0, info, getDebugDrawer(), &d);
        m_constraintSolver->allSolved(info, getDebugDrawer());
    }

    void updateAabbs() override {
        if (getForceUpdateAllAabbs()) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        for (btCollisionObject* o : awake)
            if (o->isActive()) updateSingleAabb(o);
    }
};

}  // namespace

namespace {
// Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, about 5 MB
// cleared at every start (a tenth of a headless flight's start-up); a mission has a few dozen
// pairs at most, and past the pool Bullet allocates from the heap.
btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

// A pair with a trigger volume that the world tests itself (see near_callback), touching in the
// substep's collision detection.
struct TriggerTouch {
    const btCollisionObject* a;
    const btCollisionObject* b;
};

// Pairs with a box or plane trigger volume skip Bullet's narrowphase: an overlap is all a
// trigger needs, where Bullet works out contact points, through EPA when deep inside.
class EventDispatcher : public btCollisionDispatcher {
  public:
    explicit EventDispatcher(btCollisionConfiguration* config);
    // Whether the two objects touch, when the world can tell by itself; empty otherwise.
    std::optional<bool> (*test_trigger)(void*, const btCollisionObject*,
                                        const btCollisionObject*) = nullptr;
    void* test_data = nullptr;
    std::vector<TriggerTouch> touches;  // of the latest substep

  private:
    btSphereBoxCollisionAlgorithm::CreateFunc sphere_box_, box_sphere_;
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config{pool_sizes()};
    EventDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    AwakeWorld world{&dispatcher, &broadphase, &solver, &config};
};

namespace {

void near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& dispatcher = static_cast<EventDispatcher&>(d);
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (dispatcher.test_trigger && dispatcher.needsCollision(a, b)) {
        if (const auto touching = dispatcher.test_trigger(dispatcher.test_data, a, b)) {
            if (*touching) dispatcher.touches.push_back({a, b});
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

}  // namespace

// Bullet's convex-terrain algorithm behind a quick look at the heights (defined with the
// terrain's shape below).
btCollisionAlgorithmCreateFunc* terrain_contacts(bool terrain_first);
btCollisionAlgorithmCreateFunc* terrain_compounds(bool terrain_first);

EventDispatcher::EventDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    for (const int part : {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        registerCollisionCreateFunc(part, TERRAIN_SHAPE_PROXYTYPE, terrain_contacts(false));
        registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, part, terrain_contacts(true));
    }
    registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE,
                                terrain_compounds(false));
    registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                terrain_compounds(true));
    // Wheels on runways: the sphere's distance to the box, where the default is GJK and EPA.
    box_sphere_.m_swapped = true;
    registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphere_box_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &box_sphere_);
    setNearCallback(&near_callback);
}

// A Bullet object whose pose follows its game object's, and that object's stamp when it last
// did.
struct PhysicsWorld::PoseWatch {
    const Transform* transform;
    std::uint64_t stamp;
    ColliderEntry* entry;
};

struct Part {
    btCollisionShape* shape;
    btTransform local;  // in the collider's object's axes, scale baked into the shape
};

struct PhysicsWorld::ColliderEntry {
    Collider* collider = nullptr;
    std::weak_ptr<Component> weak;
    GameObject* object = nullptr;
    BodyEntry* body = nullptr;  // the body it is part of (solid) or rides on (trigger)
    std::uint64_t owner = 0;
    bool trigger = false;
    bool needs_build = true;
    bool in_compound = false;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btTriangleMesh> triangles;
    std::vector<float> heights;
    // A terrain made on demand: which rows of `heights` are made, and how.
    std::vector<char> rows_made;
    std::function<void(int, float*)> make_row;
    // A terrain or a plane, which a ray straight down meets by arithmetic (see raycast_down).
    enum class Ground { None, Terrain, Plane } ground = Ground::None;
    int columns = 0, rows = 0;
    btVector3 grid_scale{1, 1, 1};  // terrain: cell size along X and Z, height scale
    float mid_height = 0.0f;        // terrain: Bullet centres the grid on its height range
    std::vector<Part> parts;
    std::unique_ptr<btCollisionObject> object_bt;     // statics and triggers
    btTransform offset = btTransform::getIdentity();  // object pose → Bullet object pose
    Vec3 last_position{0.0f};
    Quat last_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t pose_stamp = 0;  // of the object's pose last given to Bullet
};

struct PhysicsWorld::BodyEntry {
    Rigidbody* rb = nullptr;
    std::weak_ptr<Component> weak;
    GameObject* object = nullptr;
    std::uint64_t owner = 0;
    bool needs_build = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> child_colliders;  // per compound child, for ray hits
    Vec3 written_position{0.0f};
    Quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The object's pose stamp after the last pose we gave it (dynamic) or took from it
    // (kinematic), and Bullet's pose that we wrote: unchanged both, there is nothing to write.
    std::uint64_t pose_stamp = 0;
    btTransform written_bullet = btTransform::getIdentity();
    Vec3 previous_position{0.0f};  // kinematic bodies: for their velocity
    Vec3 pre_step_velocity{0.0f};
    float built_mass = 0.0f;
    bool built_kinematic = false;
    Vec3 local_inertia{1.0f};
};

namespace {

// Bit for bit, so that skipping a write never gives a result a write would not have.
bool same_bits(const btTransform& a, const btTransform& b) {
    auto same = [](const btVector3& u, const btVector3& v) {
        for (int i = 0; i < 3; ++i)
            if (std::bit_cast<std::uint32_t>(u[i]) != std::bit_cast<std::uint32_t>(v[i]))
                return false;
        return true;
    };
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}

bool pose_changed(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
    const Vec3 d = p1 - p0;
    if (glm::dot(d, d) > 1e-8f) return true;
    return std::abs(glm::dot(q0, q1)) < 1.0f - 1e-7f;
}

float max_component(const Vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

std::unique_ptr<btCollisionShape> make_primitive(const ColliderShape& s, const Vec3& scale,
                                                 btTransform* local) {
    *local = btTransform(bt(s.rotation), bt(s.center * scale));
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(s.size * scale) * 0.5f, Vec3(0.005f));
            auto box = std::make_unique<btBoxShape>(bt(half));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(0.005f, s.radius * max_component(scale)));
        case ColliderShape::Kind::Capsule: {
            const float r =
                std::max(0.005f, s.radius * std::max(std::abs(scale.x), std::abs(scale.z)));
            const float h = std::max(0.0f, s.height * std::abs(scale.y) - 2.0f * r);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return nullptr;
}

// Bullet gives a body one friction; a body of several colliders (free-rolling wheels under a
// hull that scrapes) takes each contact's friction from the collider that touched.
float friction_of(const btCollisionObject* o, int child) {
    if (o->getUserIndex() == kBodyEntry) {
        auto* b = static_cast<const PhysicsWorld::BodyEntry*>(o->getUserPointer());
        if (child >= 0 && child < static_cast<int>(b->child_colliders.size()) &&
            b->child_colliders[child])
            return b->child_colliders[child]->collider->friction;
    }
    return o->getFriction();
}

bool per_collider_friction(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) {
    const float f =
        friction_of(w0->getCollisionObject(), i0) * friction_of(w1->getCollisionObject(), i1);
    cp.m_combinedFriction = std::clamp(f, 0.0f, 10.0f);
    return true;
}

class ContactHookScope {
  public:
    explicit ContactHookScope(ContactAddedCallback hook) : previous_(gContactAddedCallback) {
        gContactAddedCallback = hook;
    }
    ~ContactHookScope() { gContactAddedCallback = previous_; }
    ContactHookScope(const ContactHookScope&) = delete;
    ContactHookScope& operator=(const ContactHookScope&) = delete;

  private:
    ContactAddedCallback previous_;
};

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bt_(std::make_unique<Bullet>()) {
    bt_->world.setGravity(bt(gravity_));
    // Statics are moved rarely and we update their boxes ourselves when they do.
    bt_->world.setForceUpdateAllAabbs(false);
    // A moving body's bounds in the broadphase tree reach half their size ahead along its
    // motion, so a fast aeroplane moves the tree's leaf every few substeps instead of at each.
    bt_->broadphase.setVelocityPrediction(1.0f);
    bt_->dispatcher.test_trigger = [](void* w, const btCollisionObject* a,
                                      const btCollisionObject* b) {
        return static_cast<const PhysicsWorld*>(w)->trigger_touch(a, b);
    };
    bt_->dispatcher.test_data = this;
    bt_->world.before_detection = [](void* d) {
        static_cast<EventDispatcher*>(d)->touches.clear();
    };
    bt_->world.before_detection_data = &bt_->dispatcher;
    engine_.set_physics(this);
    // Components that were enabled before the world existed join now.
    engine_.visit_active([this](GameObject& o) {
        for (auto& c : o.components()) {
            if (!c->is_active_and_enabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) add(*rb);
            if (auto* col = dynamic_cast<Collider*>(c.get())) add(*col);
        }
    });
}

PhysicsWorld::~PhysicsWorld() {
    if (engine_.physics() == this) engine_.set_physics(nullptr);
    for (auto& c : colliders_) {
        unbuild_collider(*c);
        c->collider->world_ = nullptr;
        c->collider->entry_ = nullptr;
    }
    for (auto& b : bodies_) {
        unbuild_body(*b);
        b->rb->world_ = nullptr;
        b->rb->entry_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
}

void PhysicsWorld::set_gravity(const Vec3& g) {
    gravity_ = g;
    bt_->world.setGravity(bt(g));
}

// ---- owners --------------------------------------------------------------------------------

std::uint64_t PhysicsWorld::acquire_owner(GameObject& object) {
    auto it = owners_.find(&object);
    if (it == owners_.end()) {
        Owner o;
        o.id = next_owner_id_++;
        o.object = object.weak_from_this();
        it = owners_.emplace(&object, o).first;
        owner_ids_[o.id] = &object;
    }
    ++it->second.uses;
    return it->second.id;
}

void PhysicsWorld::release_owner(std::uint64_t id) {
    auto idit = owner_ids_.find(id);
    if (idit == owner_ids_.end()) return;
    auto it = owners_.find(idit->second);
    if (it == owners_.end() || --it->second.uses > 0) return;
    end_pairs_of(id);
    owners_.erase(it);
    owner_ids_.erase(idit);
}

std::shared_ptr<GameObject> PhysicsWorld::owner_object(std::uint64_t id) const {
    auto idit = owner_ids_.find(id);
    if (idit == owner_ids_.end()) return nullptr;
    auto it = owners_.find(idit->second);
    return it == owners_.end() ? nullptr : it->second.object.lock();
}

void PhysicsWorld::end_pairs_of(std::uint64_t owner) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a != owner && it->first.b != owner) {
            ++it;
            continue;
        }
        if (it->first.trigger) {
            pending_exits_.emplace_back(EventKind::TriggerExit, it->first, it->second);
        }
        it = pairs_.erase(it);
    }
}

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::add(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->remove(rb);  // a newer world takes over
    auto entry = std::make_unique<BodyEntry>();
    entry->rb = &rb;
    entry->weak = rb.weak_from_this();
    entry->object = &rb.game_object();
    entry->owner = acquire_owner(rb.game_object());
    rb.world_ = this;
    rb.entry_ = entry.get();
    body_by_object_[entry->object] = entry.get();
    bodies_.push_back(std::move(entry));
    structure_dirty_ = true;  // colliders below it now belong to it
}

void PhysicsWorld::remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    auto* entry = static_cast<BodyEntry*>(rb.entry_);
    for (auto& c : colliders_) {
        if (c->body != entry) continue;
        unbuild_collider(*c);
        c->body = nullptr;
        c->needs_build = true;
    }
    unbuild_body(*entry);
    body_by_object_.erase(entry->object);
    const std::uint64_t owner = entry->owner;
    rb.world_ = nullptr;
    rb.entry_ = nullptr;
    bodies_.erase(
        std::remove_if(bodies_.begin(), bodies_.end(), [&](auto& b) { return b.get() == entry; }),
        bodies_.end());
    release_owner(owner);
    structure_dirty_ = true;
}

void PhysicsWorld::add(Collider& collider) {
    if (collider.world_ == this) return;
    if (collider.world_) collider.world_->remove(collider);
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &collider;
    entry->weak = collider.weak_from_this();
    entry->object = &collider.game_object();
    collider.world_ = this;
    collider.entry_ = entry.get();
    colliders_.push_back(std::move(entry));
    structure_dirty_ = true;
}

void PhysicsWorld::remove(Collider& collider) {
    if (collider.world_ != this) return;
    auto* entry = static_cast<ColliderEntry*>(collider.entry_);
    unbuild_collider(*entry);
    const std::uint64_t owner = entry->owner;
    collider.world_ = nullptr;
    collider.entry_ = nullptr;
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(),
                                    [&](auto& c) { return c.get() == entry; }),
                     colliders_.end());
    if (owner) release_owner(owner);
}

void PhysicsWorld::refresh(Collider& collider) {
    if (collider.world_ != this) return;
    auto* entry = static_cast<ColliderEntry*>(collider.entry_);
    entry->needs_build = true;
    structure_dirty_ = true;
}

void PhysicsWorld::forget(GameObject& object) {
    // Components leave from their disable hook before their object is freed; this catches any
    // that did not, so nothing here outlives its object.
    std::vector<Collider*> stale_colliders;
    for (auto& c : colliders_)
        if (c->object == &object) stale_colliders.push_back(c->collider);
    for (auto* c : stale_colliders) remove(*c);
    std::vector<Rigidbody*> stale_bodies;
    for (auto& b : bodies_)
        if (b->object == &object) stale_bodies.push_back(b->rb);
    for (auto* b : stale_bodies) remove(*b);
    auto it = owners_.find(&object);
    if (it != owners_.end()) {
        const std::uint64_t id = it->second.id;
        end_pairs_of(id);
        owner_ids_.erase(id);
        owners_.erase(it);
    }
}

// ---- building ------------------------------------------------------------------------------

PhysicsWorld::BodyEntry* PhysicsWorld::body_for(const Collider& collider) const {
    for (const GameObject* o = &collider.game_object(); o; o = o->parent()) {
        auto it = body_by_object_.find(o);
        if (it != body_by_object_.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::unbuild_collider(ColliderEntry& e) {
    if (e.in_compound && e.body && e.body->compound) {
        // Out of the body's shape now (its shapes die here); mass and inertia follow at the
        // next step's rebuild.
        for (auto& p : e.parts) e.body->compound->removeChildShape(p.shape);
        e.in_compound = false;
        reindex_children(*e.body);
        e.body->needs_build = true;
        structure_dirty_ = true;
    }
    e.in_compound = false;
    if (e.object_bt) {
        bt_->world.removeCollisionObject(e.object_bt.get());
        e.object_bt.reset();
        watch_dirty_ = true;
    }
    e.parts.clear();
    e.shapes.clear();
    e.triangles.reset();
    e.heights.clear();
    e.rows_made.clear();
    e.make_row = nullptr;
    e.ground = ColliderEntry::Ground::None;
    e.needs_build = true;
}

namespace {
void add_part(PhysicsWorld::ColliderEntry& e, std::unique_ptr<btCollisionShape> shape,
              const btTransform& local) {
    e.parts.push_back({shape.get(), local});
    e.shapes.push_back(std::move(shape));
}
void add_primitive(PhysicsWorld::ColliderEntry& e, const ColliderShape& s, const Vec3& scale) {
    btTransform local;
    auto shape = make_primitive(s, scale, &local);
    add_part(e, std::move(shape), local);
}
}  // namespace

void PhysicsWorld::build_collider(ColliderEntry& e) {
    e.trigger = e.collider->is_trigger;
    e.needs_build = false;
    make_parts(e, e.object->transform().lossy_scale());
    if (e.parts.empty()) return;
    if (e.body && !e.trigger) {
        e.body->needs_build = true;  // joins the body's compound there
        structure_dirty_ = true;
        return;
    }
    add_standalone(e);
}

void PhysicsWorld::make_parts(ColliderEntry& e, const Vec3& scale) {
    Collider& c = *e.collider;
    switch (c.kind()) {
        case ColliderKind::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            add_primitive(e, ColliderShape::box(b.center, b.size), scale);
            break;
        }
        case ColliderKind::Sphere: {
            auto& s = static_cast<SphereCollider&>(c);
            add_primitive(e, ColliderShape::sphere(s.center, s.radius), scale);
            break;
        }
        case ColliderKind::Capsule: {
            auto& k = static_cast<CapsuleCollider&>(c);
            // Capsules lie along Y in Bullet; turn them onto the chosen axis.
            Quat turn(1, 0, 0, 0);
            if (k.direction == 0) turn = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1));
            if (k.direction == 2) turn = glm::angleAxis(glm::half_pi<float>(), Vec3(1, 0, 0));
            add_primitive(e, ColliderShape::capsule(k.center, k.radius, k.height, turn), scale);
            break;
        }
        case ColliderKind::Compound:
            for (auto& s : static_cast<CompoundCollider&>(c).shapes) add_primitive(e, s, scale);
            break;
        case ColliderKind::Mesh:
            make_mesh_part(e, static_cast<MeshCollider&>(c), scale);
            break;
        case ColliderKind::Terrain:
            make_terrain_part(e, static_cast<TerrainCollider&>(c), scale);
            break;
        case ColliderKind::Plane:
            make_plane_part(e, static_cast<PlaneCollider&>(c), scale);
            break;
    }
}

void PhysicsWorld::make_mesh_part(ColliderEntry& e, const MeshCollider& m, const Vec3& scale) {
    if (e.body) {
        engine_.log().warn("physics: mesh collider on \"" + e.object->name() +
                           "\" is left out: triangle meshes are static only");
        return;
    }
    if (!m.mesh) return;
    auto tris = std::make_unique<btTriangleMesh>();
    const auto& v = m.mesh->vertices;
    const auto& idx = m.mesh->indices;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size())
            continue;  // a broken index is skipped, not followed
        tris->addTriangle(bt(v[idx[i]].position * scale), bt(v[idx[i + 1]].position * scale),
                          bt(v[idx[i + 2]].position * scale), false);
    }
    if (tris->getNumTriangles() == 0) return;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
    e.triangles = std::move(tris);
    add_part(e, std::move(shape), btTransform::getIdentity());
}

namespace {

// Bullet reads every vertex under a part's bounds to find triangles that reach up into them; a
// part above all the ground under it, which is most of a flight, is told so from the raw heights
// first, and then there is nothing to find.
// A row of a terrain made on demand is made when first read.
void ensure_row(PhysicsWorld::ColliderEntry& e, int row) {
    if (e.rows_made.empty() || e.rows_made[static_cast<std::size_t>(row)]) return;
    e.make_row(row, e.heights.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(e.columns));
    e.rows_made[static_cast<std::size_t>(row)] = 1;
}

class TerrainShape : public btHeightfieldTerrainShape {
  public:
    TerrainShape(PhysicsWorld::ColliderEntry& e, float low, float high)
        : btHeightfieldTerrainShape(e.columns, e.rows, e.heights.data(), low, high, 1, false),
          entry_(e) {}
    btScalar getRawHeightFieldValue(int x, int y) const override {
        ensure_row(entry_, y);
        return btHeightfieldTerrainShape::getRawHeightFieldValue(x, y);
    }
    void processAllTriangles(btTriangleCallback* callback, const btVector3& lo,
                             const btVector3& hi) const override {
        if (all_below(lo, hi)) return;
        btHeightfieldTerrainShape::processAllTriangles(callback, lo, hi);
    }
    // Every triangle Bullet would look at for bounds lo..hi (in the shape's axes) lies below
    // them, so none can touch what is in them.
    bool all_below(const btVector3& lo, const btVector3& hi) const {
        const btVector3 inverse(1.0f / m_localScaling[0], 1.0f / m_localScaling[1],
                                1.0f / m_localScaling[2]);
        int qlo[3], qhi[3];
        quantizeWithClamp(qlo, lo * inverse + m_localOrigin, 0);
        quantizeWithClamp(qhi, hi * inverse + m_localOrigin, 1);
        // The cells Bullet visits (it widens the range by one each way) and their corners.
        const int x0 = std::max(0, qlo[0] - 1), x1 = std::min(m_heightStickWidth - 1, qhi[0] + 1);
        const int j0 = std::max(0, qlo[2] - 1), j1 = std::min(m_heightStickLength - 1, qhi[2] + 1);
        float top = -std::numeric_limits<float>::infinity();
        for (int j = j0; j <= j1; ++j) {
            ensure_row(entry_, j);
            const float* row =
                entry_.heights.data() +
                static_cast<std::size_t>(j) * static_cast<std::size_t>(m_heightStickWidth);
            for (int x = x0; x <= x1; ++x) top = std::max(top, row[x]);
        }
        // As getVertex places a corner.
        return (top - m_localOrigin[1]) * m_localScaling[1] < lo[1];
    }

  private:
    PhysicsWorld::ColliderEntry& entry_;
};

// Bullet's algorithm `Base` for a convex part or a whole compound body against a terrain, told
// first from its bounds whether it is above all the ground under it, which is most of a flight:
// then it meets nothing, and Bullet's search of the triangles (part by part, for a compound) is
// never set up. One with contact points left takes Bullet's whole way, which lets them go.
template <class Base>
class TerrainSkipping : public Base {
  public:
    using Base::Base;
    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        const bool terrain_first =
            a->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* other = terrain_first ? b : a;
        const btCollisionObjectWrapper* ground = terrain_first ? a : b;
        const auto& terrain = *static_cast<const TerrainShape*>(ground->getCollisionShape());
        // The bounds Bullet searches: the other's, in the terrain's axes, widened by its margin.
        const btTransform in_terrain =
            ground->getWorldTransform().inverse() * other->getWorldTransform();
        btVector3 lo, hi;
        other->getCollisionShape()->getAabb(in_terrain, lo, hi);
        const float extra = terrain.getMargin() + out->m_closestPointDistanceThreshold;
        lo -= btVector3(extra, extra, extra);
        hi += btVector3(extra, extra, extra);
        if (terrain.all_below(lo, hi)) {
            manifolds_.resize(0);
            this->getAllContactManifolds(manifolds_);
            bool points = false;
            for (int i = 0; i < manifolds_.size(); ++i)
                points |= manifolds_[i]->getNumContacts() > 0;
            if (!points) return;
        }
        Base::processCollision(a, b, info, out);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            // No room for more than Bullet's own: the dispatcher's pool holds its size.
            static_assert(sizeof(TerrainSkipping) == sizeof(Base));
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TerrainSkipping));
            return new (mem) TerrainSkipping(ci, a, b, this->m_swapped);
        }
    };

    // Its create func for the pair in either order.
    static btCollisionAlgorithmCreateFunc* create_func(bool terrain_first) {
        static CreateFunc other_first, ground_first;
        ground_first.m_swapped = true;
        return terrain_first ? &ground_first : &other_first;
    }

  private:
    static thread_local btManifoldArray manifolds_;
};

template <class Base>
thread_local btManifoldArray TerrainSkipping<Base>::manifolds_;

}  // namespace

btCollisionAlgorithmCreateFunc* terrain_compounds(bool terrain_first) {
    return TerrainSkipping<btCompoundCollisionAlgorithm>::create_func(terrain_first);
}

btCollisionAlgorithmCreateFunc* terrain_contacts(bool terrain_first) {
    return TerrainSkipping<btConvexConcaveCollisionAlgorithm>::create_func(terrain_first);
}

void PhysicsWorld::make_terrain_part(ColliderEntry& e, const TerrainCollider& t,
                                     const Vec3& scale) {
    if (e.body) {
        engine_.log().warn("physics: terrain collider on \"" + e.object->name() +
                           "\" is left out: terrain is static only");
        return;
    }
    if (!t.valid()) {
        engine_.log().warn("physics: terrain collider on \"" + e.object->name() +
                           "\" is left out: needs columns, rows >= 2, a height per "
                           "sample and a positive cell size");
        return;
    }
    e.columns = t.columns;
    e.rows = t.rows;
    const bool on_demand = t.make_row && t.heights.empty();
    if (on_demand) {
        e.heights.assign(static_cast<std::size_t>(t.columns) * static_cast<std::size_t>(t.rows),
                         0.0f);
        e.rows_made.assign(static_cast<std::size_t>(t.rows), 0);
        e.make_row = t.make_row;
    } else {
        e.heights = t.heights;
    }
    float min_h = t.low, max_h = t.high;
    if (!(max_h > min_h)) {
        const auto [lo, hi] = std::minmax_element(e.heights.begin(), e.heights.end());
        min_h = *lo;
        max_h = std::max(*hi, *lo + 0.01f);
    }
    auto shape = std::make_unique<TerrainShape>(e, min_h, max_h);
    shape->setLocalScaling(btVector3(t.cell * scale.x, scale.y, t.cell * scale.z));
    // The accelerator of Bullet's rays reads every height; rays straight down do without it.
    if (!on_demand) shape->buildAccelerator();
    e.ground = ColliderEntry::Ground::Terrain;
    e.grid_scale = shape->getLocalScaling();
    e.mid_height = (min_h + max_h) * 0.5f;
    // Bullet centres a heightfield on its bounds; ours has its corner at the origin.
    const Vec3 centre((t.columns - 1) * t.cell * scale.x * 0.5f, (min_h + max_h) * 0.5f * scale.y,
                      (t.rows - 1) * t.cell * scale.z * 0.5f);
    add_part(e, std::move(shape), btTransform(btQuaternion::getIdentity(), bt(centre)));
}

namespace {

// Bullet bounds a plane by the whole world, so every part of every body would meet it in every
// step; a plane facing along an axis is bounded on its solid side here, so that nothing meets it
// before it comes near.
class HalfSpaceShape : public btStaticPlaneShape {
  public:
    using btStaticPlaneShape::btStaticPlaneShape;
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        btStaticPlaneShape::getAabb(t, lo, hi);
        const btVector3 n = t.getBasis() * getPlaneNormal();
        const int axis = n.closestAxis();
        if (std::abs(n[axis]) < 1.0f - 1e-6f) return;  // tilted: no side is a box
        const float at =
            (getPlaneConstant() + n.dot(t.getOrigin())) * n[axis] + kFaceMargin * n[axis];
        if (n[axis] > 0.0f)
            hi[axis] = at;
        else
            lo[axis] = at;
    }

  private:
    // A little in front of the face, where contacts begin.
    static constexpr float kFaceMargin = 1.0f;
};

}  // namespace

void PhysicsWorld::make_plane_part(ColliderEntry& e, const PlaneCollider& p, const Vec3& scale) {
    if (e.body) {
        engine_.log().warn("physics: plane collider on \"" + e.object->name() +
                           "\" is left out: planes are static only");
        return;
    }
    const float len = glm::length(p.normal);
    if (!(len > 0.0f) || !std::isfinite(len)) {
        engine_.log().warn("physics: plane collider on \"" + e.object->name() +
                           "\" is left out: its normal has no direction");
        return;
    }
    const Vec3 n = p.normal / len;
    auto shape = std::make_unique<HalfSpaceShape>(bt(n), glm::dot(n, p.center * scale));
    add_part(e, std::move(shape), btTransform::getIdentity());
    e.ground = ColliderEntry::Ground::Plane;
}

void PhysicsWorld::add_standalone(ColliderEntry& e) {
    // Statics and triggers are their own Bullet objects.
    btCollisionShape* shape = e.parts.front().shape;
    e.offset = e.parts.front().local;
    if (e.parts.size() > 1) {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(e.parts.size()));
        for (auto& p : e.parts) compound->addChildShape(p.local, p.shape);
        shape = compound.get();
        e.offset = btTransform::getIdentity();
        e.shapes.push_back(std::move(compound));
    }
    const Collider& c = *e.collider;
    if (e.trigger) {
        e.object_bt = std::make_unique<btCollisionObject>();
        e.object_bt->setCollisionShape(shape);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_friction = c.friction;
        info.m_restitution = c.bounciness;
        e.object_bt = std::make_unique<btRigidBody>(info);
    }
    int flags = e.object_bt->getCollisionFlags();
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    e.object_bt->setCollisionFlags(flags);
    e.object_bt->setUserPointer(&e);
    e.object_bt->setUserIndex(kColliderEntry);
    const Transform& tf = e.object->transform();
    e.pose_stamp = tf.pose_stamp();
    e.last_position = tf.position();
    e.last_rotation = tf.rotation();
    e.object_bt->setWorldTransform(bt_pose(e.last_position, e.last_rotation) * e.offset);
    if (e.body) {
        e.object_bt->setActivationState(DISABLE_DEACTIVATION);
        bt_->world.addCollisionObject(e.object_bt.get(), kBodyTrigger, kEverything);
    } else {
        // Asleep, Bullet leaves its bounds alone every step; sync_poses updates them when the
        // object moves. Bodies stay awake, so they still meet it.
        e.object_bt->setActivationState(ISLAND_SLEEPING);
        bt_->world.addCollisionObject(e.object_bt.get(), e.trigger ? kStaticTrigger : kStaticSolid,
                                      kMoving);
    }
    bt_->world.updateSingleAabb(e.object_bt.get());
    watch_dirty_ = true;
}

void PhysicsWorld::reindex_children(BodyEntry& b) {
    // Removing a child reorders the compound; contacts and rays name colliders by child index.
    const int n = b.compound ? b.compound->getNumChildShapes() : 0;
    b.child_colliders.assign(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* shape = b.compound->getChildShape(i);
        for (auto& c : colliders_) {
            if (c->body != &b || !c->in_compound) continue;
            for (auto& p : c->parts)
                if (p.shape == shape) b.child_colliders[static_cast<std::size_t>(i)] = c.get();
        }
    }
}

void PhysicsWorld::unbuild_body(BodyEntry& b) {
    if (b.body) {
        bt_->world.removeRigidBody(b.body.get());
        b.body.reset();
        watch_dirty_ = true;
    }
    for (auto& c : colliders_)
        if (c->body == &b) c->in_compound = false;
    b.child_colliders.clear();
    b.compound.reset();
    b.empty.reset();
    b.needs_build = true;
}

void PhysicsWorld::build_body(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    Transform& tf = b.object->transform();
    const Vec3 pos = tf.position();
    const Quat rot = tf.rotation();
    unbuild_body(b);
    b.needs_build = false;

    b.compound = std::make_unique<btCompoundShape>(true);
    float friction = std::numeric_limits<float>::max(), bounce = 0.0f;
    const btTransform body_inv = bt_pose(pos, rot).inverse();
    for (auto& c : colliders_) {
        if (c->body != &b || c->trigger || c->parts.empty()) continue;
        const Transform& ct = c->object->transform();
        const btTransform rel = body_inv * bt_pose(ct.position(), ct.rotation());
        for (auto& p : c->parts) {
            b.compound->addChildShape(rel * p.local, p.shape);
            b.child_colliders.push_back(c.get());
        }
        c->in_compound = true;
        friction = std::min(friction, c->collider->friction);
        bounce = std::max(bounce, c->collider->bounciness);
    }
    bool mixed_friction = false;
    for (auto* c : b.child_colliders)
        if (c) mixed_friction |= c->collider->friction != friction;
    if (friction == std::numeric_limits<float>::max()) friction = 0.5f;
    btCollisionShape* shape = b.compound.get();
    if (b.compound->getNumChildShapes() == 0) {
        b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }

    const bool kinematic = rb.is_kinematic;
    const float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (rb.inertia != Vec3(0.0f)) {
            inertia = bt(rb.inertia);
        } else if (shape == b.compound.get()) {
            b.compound->calculateLocalInertia(mass, inertia);
        } else {
            inertia = btVector3(mass, mass, mass);
        }
    }
    b.local_inertia = gl(inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = friction;
    info.m_restitution = bounce;
    info.m_linearDamping = 0.0f;  // drag is ours: Bullet's damping saturates at 1
    info.m_angularDamping = 0.0f;
    info.m_startWorldTransform = bt_pose(pos, rot);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    int flags = b.body->getCollisionFlags();
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (mixed_friction) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    b.body->setCollisionFlags(flags);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyEntry);
    if (shape == b.compound.get()) {
        // Fast aeroplanes against a thin surface: sweep a sphere that fits inside the body.
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const float r = std::max(0.05f, 0.5f * std::min({half.x(), half.y(), half.z()}));
        b.body->setCcdMotionThreshold(r);
        b.body->setCcdSweptSphereRadius(r);
    }
    b.body->setLinearVelocity(bt(rb.velocity_));
    b.body->setAngularVelocity(bt(rb.angular_velocity_));
    bt_->world.addRigidBody(b.body.get(), kBody, kEverything);
    watch_dirty_ = true;
    b.built_mass = rb.mass;
    b.built_kinematic = kinematic;
    b.written_position = pos;
    b.written_rotation = rot;
    b.previous_position = pos;
    b.pose_stamp = 0;  // the next step writes in full
}

void PhysicsWorld::sync_structure() {
    if (!structure_dirty_) return;
    structure_dirty_ = false;
    // A collider belongs to the nearest body at or above it; its events name that body's object.
    for (auto& c : colliders_) {
        BodyEntry* want = body_for(*c->collider);
        if (want == c->body && !c->needs_build) continue;
        unbuild_collider(*c);  // takes it out of its old body's compound, if any
        if (c->body && c->body != want) c->body->needs_build = true;
        c->body = want;
        const std::uint64_t old_owner = c->owner;
        c->owner = acquire_owner(want ? *want->object : *c->object);
        if (old_owner) release_owner(old_owner);
        build_collider(*c);
    }
    for (auto& b : bodies_)
        if (b->needs_build || !b->body) build_body(*b);
    structure_dirty_ = false;
}

// ---- stepping ------------------------------------------------------------------------------

void PhysicsWorld::sync_poses(float dt) {
    const btVector3 g = bt(gravity_);
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        Rigidbody& rb = *b.rb;
        // Switching kinematic rebuilds the Bullet body: take the reference after that.
        if (rb.is_kinematic != b.built_kinematic) build_body(b);
        btRigidBody& body = *b.body;
        Transform& tf = b.object->transform();
        const Vec3 pos = tf.position();
        const Quat rot = tf.rotation();
        if (rb.is_kinematic) {
            // Bullet leaves a kinematic body where it was put: a still one needs no new pose.
            const std::uint64_t stamp = tf.pose_stamp();
            if (stamp != b.pose_stamp) {
                body.setWorldTransform(bt_pose(pos, rot));
                body.setInterpolationWorldTransform(body.getWorldTransform());
                b.pose_stamp = stamp;
            }
            rb.velocity_ = (pos - b.previous_position) / dt;
            body.setLinearVelocity(bt(rb.velocity_));
            b.previous_position = pos;
            b.pre_step_velocity = rb.velocity_;
            rb.force_ = rb.torque_ = rb.angular_accel_ = rb.torque_impulse_ = Vec3(0.0f);
            continue;
        }
        if (pose_changed(b.written_position, b.written_rotation, pos, rot)) {
            // Moved by game code since the last step: the body goes where the object is.
            body.setWorldTransform(bt_pose(pos, rot));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
        if (rb.mass != b.built_mass && rb.mass > 0.0f) {
            const Vec3 inertia =
                rb.inertia != Vec3(0.0f) ? rb.inertia : b.local_inertia * (rb.mass / b.built_mass);
            body.setMassProps(rb.mass, bt(inertia));
            body.updateInertiaTensor();
            b.local_inertia = inertia;
            b.built_mass = rb.mass;
        }
        const Vec3 v = rb.velocity_ / (1.0f + std::max(0.0f, rb.drag) * dt);
        const Vec3 w = (rb.angular_velocity_ + rb.angular_accel_ * dt) /
                       (1.0f + std::max(0.0f, rb.angular_drag) * dt);
        body.setLinearVelocity(bt(v));
        body.setAngularVelocity(bt(w));
        body.setGravity(rb.use_gravity ? g : btVector3(0, 0, 0));
        body.applyCentralForce(bt(rb.force_));
        body.applyTorque(bt(rb.torque_));
        if (rb.torque_impulse_ != Vec3(0.0f)) body.applyTorqueImpulse(bt(rb.torque_impulse_));
        rb.force_ = rb.torque_ = rb.angular_accel_ = rb.torque_impulse_ = Vec3(0.0f);
        b.pre_step_velocity = v;
    }
    if (watch_dirty_) rebuild_watch();
    for (PoseWatch& w : watch_) {
        // A still static, or a trigger on a body that did not move, keeps its Bullet pose.
        const std::uint64_t stamp = w.transform->pose_stamp();
        if (stamp == w.stamp) continue;
        w.stamp = stamp;
        ColliderEntry& c = *w.entry;
        c.pose_stamp = stamp;
        const Transform& tf = *w.transform;
        const Vec3 pos = tf.position();
        const Quat rot = tf.rotation();
        if (!c.body && !pose_changed(c.last_position, c.last_rotation, pos, rot)) continue;
        c.last_position = pos;
        c.last_rotation = rot;
        c.object_bt->setWorldTransform(bt_pose(pos, rot) * c.offset);
        c.object_bt->setInterpolationWorldTransform(c.object_bt->getWorldTransform());
        bt_->world.updateSingleAabb(c.object_bt.get());
        if (!c.body) {
            ++static_bounds_updates_;
            ++statics_generation_;
        }
    }
}

void PhysicsWorld::rebuild_watch() {
    ++statics_generation_;
    watch_.clear();
    grounds_.clear();
    auto& awake = bt_->world.awake;
    awake.clear();
    for (auto& c : colliders_) {
        if (!c->object_bt) continue;
        if (c->ground != ColliderEntry::Ground::None) grounds_.push_back(c.get());
        watch_.push_back({&c->object->transform(), c->pose_stamp, c.get()});
        if (c->body) awake.push_back(c->object_bt.get());  // rides on a body, never sleeps
    }
    auto& dynamic = bt_->world.dynamic;
    dynamic.clear();
    for (auto& b : bodies_)
        if (b->body) {
            awake.push_back(b->body.get());
            if (!b->built_kinematic) dynamic.push_back(b->body.get());
        }
    watch_dirty_ = false;
}

void PhysicsWorld::step_bullet(float dt) {
    if (watch_dirty_) rebuild_watch();
    auto& w = bt_->world;
    // Adding and removing objects reorders Bullet's list: take its order as it is now.
    auto by_index = [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    };
    std::sort(w.awake.begin(), w.awake.end(), by_index);
    std::sort(w.dynamic.begin(), w.dynamic.end(), by_index);
    // Bullet's contact hook is one process-wide pointer: hold it only while this world steps,
    // so another world, or none at all, never runs a hook of a world that is gone.
    ContactHookScope hook(&per_collider_friction);
    // Two substeps: a fast aeroplane sinks half as deep into what it hits before the solver
    // pushes it out, which keeps crashes from being flung back into the air.
    w.stepSimulation(dt, 2, dt * 0.5f);
}

void PhysicsWorld::write_back() {
    for (auto& bp : bodies_) {
        BodyEntry& b = *bp;
        if (b.built_kinematic) continue;
        const btTransform& t = b.body->getWorldTransform();
        Transform& tf = b.object->transform();
        // A body at rest, untouched since: writing would give it the very pose it has, and
        // would make everything below it work its world pose out again.
        if (!same_bits(t, b.written_bullet) || tf.pose_stamp() != b.pose_stamp || !b.pose_stamp) {
            tf.set_position(gl(t.getOrigin()));
            tf.set_rotation(gl(t.getRotation()));
            b.written_position = tf.position();
            b.written_rotation = tf.rotation();
            b.written_bullet = t;
            b.pose_stamp = tf.pose_stamp();
        }
        b.rb->velocity_ = gl(b.body->getLinearVelocity());
        b.rb->angular_velocity_ = gl(b.body->getAngularVelocity());
    }
}

std::size_t PhysicsWorld::static_bounds_refreshes() const {
    // Bullet recomputes the bounds of every awake object in each step.
    std::size_t awake = 0;
    for (auto& c : colliders_)
        if (c->object_bt && !c->body && c->object_bt->isActive()) ++awake;
    return awake + static_bounds_updates_;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() {
    return bt_->world;
}

btCollisionObject* PhysicsWorld::bullet_object(const Collider& collider) const {
    if (collider.world_ != this) return nullptr;
    return static_cast<const ColliderEntry*>(collider.entry_)->object_bt.get();
}

void PhysicsWorld::step(double dt) {
    const float fdt = static_cast<float>(dt);
    static_bounds_updates_ = 0;
    sync_structure();
    sync_poses(fdt);
    step_bullet(fdt);
    write_back();
    collect_events();
    dispatch();
}

void PhysicsWorld::step_bullet_only(double dt) {
    step_bullet(static_cast<float>(dt));
}

// ---- trigger overlaps ----------------------------------------------------------------------

namespace {

// Two boxes (half extents with Bullet's margin, which is inside them) within `tol` of each other,
// by the separating axes of the two boxes' faces and edges.
bool boxes_touch(const btVector3& ha, const btTransform& ta, const btVector3& hb,
                 const btTransform& tb, float tol) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    float R[3][3], AR[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = A.getColumn(i);
        t[i] = d.dot(ai);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = ai.dot(B.getColumn(j));
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2];
        if (std::abs(t[i]) > ha[i] + rb + tol) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j];
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(tj) > ra + hb[j] + tol) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const float len2 = 1.0f - R[i][j] * R[i][j];
            if (len2 < 1e-6f) continue;  // parallel edges: the face axes decide
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            const float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            const float dist = std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb + tol * std::sqrt(len2)) return false;
        }
    }
    return true;
}

// One convex part (at `at`) within `tol` of a trigger's box or plane (at `vat`).
bool part_touches(const btConvexShape& part, const btTransform& at, const btCollisionShape& volume,
                  const btTransform& vat, float tol) {
    if (volume.getShapeType() == STATIC_PLANE_PROXYTYPE) {
        const auto& plane = static_cast<const btStaticPlaneShape&>(volume);
        const btVector3 n = vat.getBasis() * plane.getPlaneNormal();
        const float c = plane.getPlaneConstant() + n.dot(vat.getOrigin());
        // The part's lowest point below the plane's face.
        const btVector3 low =
            at(part.localGetSupportingVertex(-(n * at.getBasis())));  // n in the part's axes
        return n.dot(low) - c <= tol;
    }
    const auto& box = static_cast<const btBoxShape&>(volume);
    const btVector3 half = box.getHalfExtentsWithMargin();
    switch (part.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return boxes_touch(static_cast<const btBoxShape&>(part).getHalfExtentsWithMargin(), at,
                               half, vat, tol);
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(part).getRadius() + tol;
            const btVector3 c = vat.invXform(at.getOrigin());
            btVector3 nearest = c;
            for (int i = 0; i < 3; ++i) nearest[i] = std::clamp(c[i], -half[i], half[i]);
            return (c - nearest).length2() <= r * r;
        }
        default: {
            btGjkEpaSolver2::sResults result;
            if (!btGjkEpaSolver2::Distance(&part, at, &box, vat, btVector3(1, 0, 0), result))
                return true;  // the cores overlap
            return result.distance - part.getMargin() - box.getMargin() <= tol;
        }
    }
}

// A trigger volume the world tests itself: a box or a plane, on its own Bullet object.
bool simple_volume(const btCollisionObject* o) {
    if (o->getUserIndex() != kColliderEntry) return false;
    if (!static_cast<const PhysicsWorld::ColliderEntry*>(o->getUserPointer())->trigger)
        return false;
    const int type = o->getCollisionShape()->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == STATIC_PLANE_PROXYTYPE;
}

}  // namespace

std::uint64_t PhysicsWorld::owner_of(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyEntry)
        return static_cast<const BodyEntry*>(o->getUserPointer())->owner;
    if (o->getUserIndex() == kColliderEntry)
        return static_cast<const ColliderEntry*>(o->getUserPointer())->owner;
    return 0;
}

std::optional<bool> PhysicsWorld::trigger_touch(const btCollisionObject* a,
                                                const btCollisionObject* b) const {
    if (triggers_by_bullet_) return std::nullopt;
    const btCollisionObject* volume = simple_volume(a) ? a : simple_volume(b) ? b : nullptr;
    if (!volume) return std::nullopt;
    const btCollisionObject* other = volume == a ? b : a;
    const btCollisionShape* shape = other->getCollisionShape();
    if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    const btCompoundShape* compound =
        shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr;
    if (compound) {
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (!compound->getChildShape(i)->isConvex()) return std::nullopt;
    } else if (!shape->isConvex()) {
        return std::nullopt;  // terrain, meshes, planes: Bullet's narrowphase
    }
    // A pair starts within kTouchDistance, as a contact would need to; it lasts while Bullet
    // would keep a contact point, within the pair's breaking threshold.
    const std::uint64_t oa = owner_of(a), ob = owner_of(b);
    const PairKey key{std::min(oa, ob), std::max(oa, ob), true};
    float tol = kTouchDistance;
    if (pairs_.count(key))
        tol = std::min(
            shape->getContactBreakingThreshold(gContactBreakingThreshold),
            volume->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
    const btCollisionShape& vshape = *volume->getCollisionShape();
    const btTransform& vat = volume->getWorldTransform();
    const btTransform& at = other->getWorldTransform();
    if (!compound)
        return part_touches(*static_cast<const btConvexShape*>(shape), at, vshape, vat, tol);
    // Bullet meets a compound's part only while the part's bounds overlap the other's.
    btVector3 vlo, vhi;
    vshape.getAabb(vat, vlo, vhi);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape& part = *compound->getChildShape(i);
        const btTransform part_at = at * compound->getChildTransform(i);
        btVector3 lo, hi;
        part.getAabb(part_at, lo, hi);
        if (TestAabbAgainstAabb2(lo, hi, vlo, vhi) &&
            part_touches(static_cast<const btConvexShape&>(part), part_at, vshape, vat, tol))
            return true;
    }
    return false;
}

// ---- events --------------------------------------------------------------------------------

namespace {
struct Side {
    std::uint64_t owner = 0;
    bool trigger = false;
    bool moving = false;
    Vec3 velocity{0.0f};
    Vec3 position{0.0f};
};
}  // namespace

void PhysicsWorld::collect_events() {
    auto side_of = [](const btCollisionObject* o) {
        Side s;
        if (o->getUserIndex() == kBodyEntry) {
            auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            s.owner = b->owner;
            s.moving = true;
            s.velocity = b->pre_step_velocity;
            s.position = gl(o->getWorldTransform().getOrigin());
        } else if (o->getUserIndex() == kColliderEntry) {
            auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
            s.owner = c->owner;
            s.trigger = c->trigger;
            if (c->body) s.velocity = c->body->pre_step_velocity;
        }
        return s;
    };

    next_pairs_.clear();
    std::vector<Event> fresh;
    auto& dispatcher = bt_->dispatcher;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        const Side a = side_of(m->getBody0());
        const Side b = side_of(m->getBody1());
        if (!a.owner || !b.owner || a.owner == b.owner) continue;
        PairKey key{std::min(a.owner, b.owner), std::max(a.owner, b.owner), a.trigger || b.trigger};
        if (next_pairs_.count(key)) continue;  // another part of the same two objects
        int deepest = 0;
        for (int k = 1; k < contacts; ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance())
                deepest = k;
        const btManifoldPoint& p = m->getContactPoint(deepest);
        auto prev = pairs_.find(key);
        const bool was = prev != pairs_.end();
        if (!was && p.getDistance() > kTouchDistance) continue;

        PairState state;
        if (was) {
            state = prev->second;
        } else {
            state.object_a = owner_object(key.a);
            state.object_b = owner_object(key.b);
        }
        next_pairs_.emplace(key, state);
        if (was && !key.trigger) continue;  // collisions report their first contact only
        Event e(was ? EventKind::TriggerStay
                    : (key.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter),
                key, state);
        // Bullet's normal points from body 1 to body 0; ours points toward owner a.
        Vec3 n = gl(p.m_normalWorldOnB);
        e.point = gl(p.getPositionWorldOnB());
        // A body sunk deep into a two-sided triangle can get the normal the wrong way round;
        // against a static surface it always points toward the body.
        if (a.moving != b.moving) {
            const Vec3 toward = a.moving ? a.position - e.point : e.point - b.position;
            if (glm::dot(n, toward) < 0.0f) n = -n;
        }
        e.normal = (a.owner == key.a) ? n : -n;
        e.relative_speed = glm::length(a.velocity - b.velocity);
        fresh.push_back(std::move(e));
    }
    // Overlaps the world found itself in the last substep (pairs Bullet no longer holds as
    // overlapping bounds are apart, so not touching).
    for (const TriggerTouch& t : bt_->dispatcher.touches) {
        const std::uint64_t oa = owner_of(t.a), ob = owner_of(t.b);
        if (!oa || !ob || oa == ob) continue;
        const PairKey key{std::min(oa, ob), std::max(oa, ob), true};
        if (next_pairs_.count(key)) continue;
        auto prev = pairs_.find(key);
        const bool was = prev != pairs_.end();
        PairState state;
        if (was) {
            state = prev->second;
        } else {
            state.object_a = owner_object(key.a);
            state.object_b = owner_object(key.b);
        }
        next_pairs_.emplace(key, state);
        fresh.emplace_back(was ? EventKind::TriggerStay : EventKind::TriggerEnter, key, state);
    }
    for (auto& [key, state] : pairs_) {
        if (!key.trigger || next_pairs_.count(key)) continue;
        events_.emplace_back(EventKind::TriggerExit, key, state);
    }
    pairs_.swap(next_pairs_);
    for (auto& e : fresh) events_.push_back(std::move(e));
}

void PhysicsWorld::dispatch() {
    // Exits of colliders that left since the last step come first, then this step's events.
    std::vector<Event> batch = std::move(pending_exits_);
    pending_exits_.clear();
    for (auto& e : events_) batch.push_back(std::move(e));
    events_.clear();
    for (const Event& e : batch) {
        auto a = e.object_a.lock();
        auto b = e.object_b.lock();
        if (!a || !b) continue;  // freed: nothing to deliver to, or nothing to name
        deliver(e, *a, *b, true);
        deliver(e, *b, *a, false);
    }
}

void PhysicsWorld::deliver(const Event& e, GameObject& receiver, GameObject& other,
                           bool receiver_is_a) {
    if (receiver.destroying() || !receiver.active_in_hierarchy()) return;
    const auto components = receiver.components();  // handlers may add or remove components
    for (auto& c : components) {
        if (!c->is_active_and_enabled()) continue;
        switch (e.kind) {
            case EventKind::TriggerEnter:
                c->on_trigger_enter(other);
                break;
            case EventKind::TriggerStay:
                c->on_trigger_stay(other);
                break;
            case EventKind::TriggerExit:
                c->on_trigger_exit(other);
                break;
            case EventKind::CollisionEnter: {
                Collision col;
                col.other = &other;
                col.point = e.point;
                col.normal = receiver_is_a ? e.normal : -e.normal;
                col.relative_speed = e.relative_speed;
                c->on_collision_enter(col);
                break;
            }
        }
    }
}

// ---- rays ----------------------------------------------------------------------------------

namespace {
// A ray straight down meets planes and unturned terrains by arithmetic; a turned terrain is
// left to Bullet.
bool met_by_arithmetic(const PhysicsWorld::ColliderEntry& c) {
    using Ground = PhysicsWorld::ColliderEntry::Ground;
    return c.ground == Ground::Plane ||
           (c.ground == Ground::Terrain &&
            c.object_bt->getWorldTransform().getBasis() == btMatrix3x3::getIdentity());
}

struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, const RayQuery& q)
        : ClosestRayResultCallback(from, to), query(q) {}
    const RayQuery& query;
    int hit_part = -1;
    bool skip_grounds = false;  // they were met by arithmetic

    bool layer_ok(const GameObject* o, bool trigger) const {
        const std::uint32_t bit = 1u << o->layer();
        return trigger ? (query.trigger_layers & bit) != 0 : (query.layer_mask & bit) != 0;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyEntry) {
            auto* b = static_cast<const PhysicsWorld::BodyEntry*>(o->getUserPointer());
            return b->object != query.ignore && layer_ok(b->object, false);
        }
        if (o->getUserIndex() == kColliderEntry) {
            auto* c = static_cast<const PhysicsWorld::ColliderEntry*>(o->getUserPointer());
            if (skip_grounds && met_by_arithmetic(*c)) return false;
            if (c->object == query.ignore) return false;
            if (c->body && c->body->object == query.ignore) return false;
            return layer_ok(c->object, c->trigger);
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world_normal) override {
        // A compound names the child it hit in the triangle index (the part is -1).
        hit_part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, world_normal);
    }
};
}  // namespace

namespace {

// Where a ray straight down from `o` meets a terrain's triangles (split as Bullet splits them),
// given the Bullet object's pose; false off the grid or when the ground is above `o`.
bool terrain_below(PhysicsWorld::ColliderEntry& e, const btTransform& at, const btVector3& o,
                   float* distance, btVector3* normal) {
    const btVector3 local = o - at.getOrigin();
    const btVector3& s = e.grid_scale;
    const float fx = local.x() / s.x() + static_cast<float>(e.columns - 1) * 0.5f;
    const float fz = local.z() / s.z() + static_cast<float>(e.rows - 1) * 0.5f;
    if (!(fx >= 0.0f && fz >= 0.0f && fx <= static_cast<float>(e.columns - 1) &&
          fz <= static_cast<float>(e.rows - 1)))
        return false;
    const int i = std::min(static_cast<int>(fx), e.columns - 2);
    const int j = std::min(static_cast<int>(fz), e.rows - 2);
    const float u = fx - static_cast<float>(i), v = fz - static_cast<float>(j);
    ensure_row(e, j);
    ensure_row(e, j + 1);
    auto h = [&](int a, int b) {
        return (e.heights[static_cast<std::size_t>(b) * static_cast<std::size_t>(e.columns) +
                          static_cast<std::size_t>(a)] -
                e.mid_height) *
               s.y();
    };
    float y;
    btVector3 n;
    if (u + v <= 1.0f) {
        const float h00 = h(i, j), h10 = h(i + 1, j), h01 = h(i, j + 1);
        y = h00 + u * (h10 - h00) + v * (h01 - h00);
        n = btVector3(-(h10 - h00) / s.x(), 1.0f, -(h01 - h00) / s.z());
    } else {
        const float h11 = h(i + 1, j + 1), h01 = h(i, j + 1), h10 = h(i + 1, j);
        y = h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
        n = btVector3(-(h11 - h01) / s.x(), 1.0f, -(h11 - h10) / s.z());
    }
    *distance = local.y() - y;
    *normal = n.normalized();
    return *distance >= 0.0f;
}

bool plane_below(const btStaticPlaneShape& plane, const btTransform& at, const btVector3& o,
                 float* distance, btVector3* normal) {
    const btVector3 n = at.getBasis() * plane.getPlaneNormal();
    if (n.y() == 0.0f) return false;
    const float c = plane.getPlaneConstant() + n.dot(at.getOrigin());
    *distance = (n.dot(o) - c) / n.y();
    *normal = n.y() > 0.0f ? n : -n;
    return *distance >= 0.0f;
}

}  // namespace

namespace {
// Statics are looked up in columns this wide for rays straight down.
constexpr float kColumn = 100.0f;

struct ColumnGather : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() != kColliderEntry) return true;
        auto* c = static_cast<const PhysicsWorld::ColliderEntry*>(o->getUserPointer());
        if (!c->body && !met_by_arithmetic(*c)) out->push_back(o);
        return true;
    }
};

bool ray_meets_bounds(const btCollisionObject* o, const btVector3& from, const btVector3& to) {
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    return p && p->m_aabbMin.x() <= from.x() && from.x() <= p->m_aabbMax.x() &&
           p->m_aabbMin.z() <= from.z() && from.z() <= p->m_aabbMax.z() &&
           p->m_aabbMin.y() <= from.y() && to.y() <= p->m_aabbMax.y();
}
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                           RaycastHit* hit, const RayQuery& query) {
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !(max_distance > 0.0f) || !std::isfinite(max_distance)) return false;
    sync_structure();  // colliders that came in since the last step count already
    const Vec3 dir = direction / len;
    // Straight down (the altimeter, a pilot looking for the ground): terrain and planes by
    // arithmetic, and Bullet only for what stands on them, no farther than the ground.
    const ColliderEntry* ground = nullptr;
    float ground_distance = max_distance;
    btVector3 ground_normal(0, 1, 0);
    const bool down = dir.x == 0.0f && dir.z == 0.0f && dir.y < 0.0f && !rays_by_bullet_;
    if (down) {
        if (watch_dirty_) rebuild_watch();
        const btVector3 o = bt(origin);
        for (ColliderEntry* c : grounds_) {
            if (c->object == query.ignore) continue;
            const std::uint32_t bit = 1u << c->object->layer();
            if (!((c->trigger ? query.trigger_layers : query.layer_mask) & bit)) continue;
            const btTransform& at = c->object_bt->getWorldTransform();
            float d = 0.0f;
            btVector3 n;
            if (!met_by_arithmetic(*c)) continue;
            const bool below = c->ground == ColliderEntry::Ground::Terrain
                                   ? terrain_below(*c, at, o, &d, &n)
                                   : plane_below(*static_cast<const btStaticPlaneShape*>(
                                                     c->object_bt->getCollisionShape()),
                                                 at, o, &d, &n);
            if (below && d < ground_distance) {
                ground = c;
                ground_distance = d;
                ground_normal = n;
            }
        }
    }
    RayFilter cb(bt(origin), bt(origin + dir * ground_distance), query);
    cb.skip_grounds = down;
    if (ground_distance > 0.0f) {
        if (down) {
            const btVector3& from = cb.m_rayFromWorld;
            const btVector3& to = cb.m_rayToWorld;
            const btTransform at_from(btMatrix3x3::getIdentity(), from);
            const btTransform at_to(btMatrix3x3::getIdentity(), to);
            auto test = [&](btCollisionObject* o) {
                if (cb.m_closestHitFraction == 0.0f || !ray_meets_bounds(o, from, to)) return;
                if (!cb.needsCollision(o->getBroadphaseHandle())) return;
                btCollisionWorld::rayTestSingle(at_from, at_to, o, o->getCollisionShape(),
                                                o->getWorldTransform(), cb);
            };
            for (btCollisionObject* o : statics_in_column(from.x(), from.z())) test(o);
            // Bodies and what rides on them move every step: each is asked in turn.
            for (btCollisionObject* o : bt_->world.awake) test(o);
        } else {
            bt_->world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        }
    }
    if (!cb.hasHit()) {
        if (!ground) return false;
        if (hit) {
            *hit = RaycastHit{};
            hit->point = origin + dir * ground_distance;
            hit->normal = gl(ground_normal);
            hit->distance = ground_distance;
            hit->collider = ground->collider;
            hit->object = ground->object;
        }
        return true;
    }
    max_distance = ground_distance;
    if (hit) {
        *hit = RaycastHit{};
        hit->point = gl(cb.m_hitPointWorld);
        hit->normal = glm::normalize(gl(cb.m_hitNormalWorld));
        hit->distance = cb.m_closestHitFraction * max_distance;
        const btCollisionObject* o = cb.m_collisionObject;
        if (o->getUserIndex() == kBodyEntry) {
            auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            hit->rigidbody = b->rb;
            hit->object = b->object;
            if (cb.hit_part >= 0 && cb.hit_part < static_cast<int>(b->child_colliders.size()) &&
                b->child_colliders[cb.hit_part]) {
                hit->collider = b->child_colliders[cb.hit_part]->collider;
                hit->object = b->child_colliders[cb.hit_part]->object;
            }
        } else {
            auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
            hit->collider = c->collider;
            hit->object = c->object;
            hit->rigidbody = c->body ? c->body->rb : nullptr;
        }
    }
    return true;
}

const std::vector<btCollisionObject*>& PhysicsWorld::statics_in_column(float x, float z) {
    // Found by Bullet's broadphase once and kept while no static comes, goes or moves: an
    // aeroplane's altimeter asks in the same column for a second at a time, where a ray through
    // the broadphase walked its whole tree each time.
    const int cx = static_cast<int>(std::floor(x / kColumn));
    const int cz = static_cast<int>(std::floor(z / kColumn));
    for (Column& c : columns_)
        if (c.generation == statics_generation_ && c.x == cx && c.z == cz) return c.objects;
    Column& column = columns_[next_column_];
    next_column_ = (next_column_ + 1) % columns_.size();
    column.x = cx;
    column.z = cz;
    column.generation = statics_generation_;
    column.objects.clear();
    ColumnGather gather;
    gather.out = &column.objects;
    const float big = 1e9f;
    bt_->broadphase.aabbTest(
        btVector3(static_cast<float>(cx) * kColumn, -big, static_cast<float>(cz) * kColumn),
        btVector3(static_cast<float>(cx + 1) * kColumn, big, static_cast<float>(cz + 1) * kColumn),
        gather);
    // In the world's order, as the broadphase would meet ties.
    std::sort(column.objects.begin(), column.objects.end(),
              [](const btCollisionObject* a, const btCollisionObject* b) {
                  return a->getWorldArrayIndex() < b->getWorldArrayIndex();
              });
    return column.objects;
}

bool PhysicsWorld::raycast_by_bullet(const Vec3& origin, const Vec3& direction, float max_distance,
                                     RaycastHit* hit, const RayQuery& query) {
    rays_by_bullet_ = true;
    const bool met = raycast(origin, direction, max_distance, hit, query);
    rays_by_bullet_ = false;
    return met;
}

Rigidbody* Collider::attached_rigidbody() const {
    auto* e = static_cast<const PhysicsWorld::ColliderEntry*>(entry_);
    return e && e->body ? e->body->rb : nullptr;
}

}  // namespace ondrivel
