#pragma once
// Rigid bodies, colliders, trigger volumes and rays, as the game sees them.
//
// Ownership: these components are plain settings that a scene author fills in, plus a link
// into the physics world (physics/world.h, on Bullet) that the app installs with
// Engine::set_physics. The world owns every Bullet object. Both sides let go of the link when
// a component is disabled, its object goes inactive or is destroyed, or the world goes first.
// Main thread only; the world steps on the game clock, every 0.02 s.
//
// One physics step: every component's physics step (forces added there act in this step) →
// the world takes in new, changed and moved colliders and bodies → one Bullet step (two
// substeps of 0.01 s) → bodies write their pose and velocity back → trigger enter / stay /
// exit and collision enter events, collected during the step, go to the active, enabled
// components of both objects.
//
// Who takes part: enabled colliders on active objects. A collider belongs to the nearest
// active, enabled Rigidbody on its own object or above it; without one it is static. A pair
// of objects meets only if at least one side has a Rigidbody. Events are per object pair and
// name the body's object: an aeroplane of five colliders touching the terrain is one collision,
// reported to (and naming) the aeroplane's root object.
//
// Leaving: when a collider is disabled or its object goes inactive, its overlaps end there.
// Both sides hear on_trigger_exit at the next step's dispatch (components that are themselves
// inactive or disabled by then hear nothing); no further stay events follow. A destroyed
// object neither gets nor causes exit events: there is no object left to name.
//
// Units: world units (metres), seconds, kilograms; angular values in radians.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/render.h"

namespace ondrivel {

class PhysicsWorld;

// Layer of water volumes: height-above-ground rays see trigger colliders on this layer, so an
// altimeter reads the sea surface rather than the sea bed.
constexpr int kWaterLayer = 4;

enum class ForceMode {
    Force,           // newtons, over the step
    Acceleration,    // units/s², over the step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // units/s, at once, whatever the mass
};

class Rigidbody : public Behaviour<Rigidbody> {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);  // settings only; a copy starts at rest
    ~Rigidbody() override;

    float mass = 1.0f;  // kilograms, above 0
    // Linear drag per second: each step the velocity is divided by (1 + drag × 0.02), so a
    // larger value slows the body faster; 0 keeps it.
    float drag = 0.0f;
    float angular_drag = 0.05f;
    bool use_gravity = true;
    // Follows its object's transform; pushes dynamic bodies and is not pushed by them.
    bool is_kinematic = false;
    // Diagonal inertia in the object's axes; zero takes it from the colliders' shapes.
    Vec3 inertia{0.0f};

    // World units per second; readable and settable at any time, also before the first step.
    Vec3 velocity() const { return velocity_; }
    void set_velocity(const Vec3& v) { velocity_ = v; }
    // World axes, radians per second.
    Vec3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(const Vec3& w) { angular_velocity_ = w; }
    // World axes. Force and Acceleration act over the next physics step.
    void add_force(const Vec3& force, ForceMode mode = ForceMode::Force);
    void add_relative_force(const Vec3& force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(const Vec3& force, const Vec3& world_point);
    // World axes. Acceleration is radians/s² whatever the inertia.
    void add_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Velocity of a world point fixed to the body.
    Vec3 point_velocity(const Vec3& world_point) const;
    // The world is simulating this body now.
    bool simulated() const { return world_ != nullptr; }

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    Vec3 velocity_{0.0f};
    Vec3 angular_velocity_{0.0f};
    Vec3 force_{0.0f};           // newtons, this step
    Vec3 torque_{0.0f};          // newton-metres, this step
    Vec3 angular_accel_{0.0f};   // rad/s², this step
    Vec3 torque_impulse_{0.0f};  // newton-metre-seconds, at the next step
    PhysicsWorld* world_ = nullptr;
    void* entry_ = nullptr;  // the world's record; opaque here
};

enum class ColliderKind { Box, Sphere, Capsule, Compound, Mesh, Terrain, Plane };

// One part of a compound collider, in the collider's object's axes.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 size{1.0f};      // box: full edge lengths
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule: end to end along its local Y, caps included

    static ColliderShape box(Vec3 center, Vec3 size, Quat rotation = Quat(1, 0, 0, 0));
    static ColliderShape sphere(Vec3 center, float radius);
    static ColliderShape capsule(Vec3 center, float radius, float height,
                                 Quat rotation = Quat(1, 0, 0, 0));
};

// Base of every collider. Shape fields are read when the collider enters the world; call
// refresh() after changing them on a collider that is already in.
class Collider : public Component {
  public:
    ~Collider() override;

    // A trigger volume reports overlaps and pushes nothing.
    bool is_trigger = false;
    Vec3 center{0.0f};  // offset in the object's axes (box, sphere, capsule)
    // Each collider of a body rubs with its own friction (free-rolling wheels under a hull that
    // scrapes); a body's bounciness is its colliders' highest. Two touching frictions multiply.
    float friction = 0.5f;
    float bounciness = 0.0f;

    virtual ColliderKind kind() const = 0;
    // The body this collider belongs to in the world now; null when static or not in a world.
    Rigidbody* attached_rigidbody() const;
    bool in_world() const { return world_ != nullptr; }
    void refresh();

    void on_enable() override;
    void on_disable() override;

  protected:
    Collider() = default;
    Collider(const Collider& o);

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    void* entry_ = nullptr;
};

template <class Derived>
class ColliderBehaviour : public Collider {
  public:
    std::shared_ptr<Component> clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

class BoxCollider : public ColliderBehaviour<BoxCollider> {
  public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 s, bool trigger = false) : size(s) { is_trigger = trigger; }
    Vec3 size{1.0f};  // full edge lengths, scaled by the object's scale
    ColliderKind kind() const override { return ColliderKind::Box; }
};

class SphereCollider : public ColliderBehaviour<SphereCollider> {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float r, bool trigger = false) : radius(r) { is_trigger = trigger; }
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    ColliderKind kind() const override { return ColliderKind::Sphere; }
};

class CapsuleCollider : public ColliderBehaviour<CapsuleCollider> {
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the object it lies along: 0 X, 1 Y, 2 Z
    ColliderKind kind() const override { return ColliderKind::Capsule; }
};

// Several boxes, spheres and capsules acting as one collider.
class CompoundCollider : public ColliderBehaviour<CompoundCollider> {
  public:
    std::vector<ColliderShape> shapes;
    ColliderKind kind() const override { return ColliderKind::Compound; }
};

// Triangles of a mesh, in the object's axes. Static only: on a dynamic body it is left out
// (with a log line).
class MeshCollider : public ColliderBehaviour<MeshCollider> {
  public:
    MeshCollider() = default;
    explicit MeshCollider(MeshPtr m) : mesh(std::move(m)) {}
    MeshPtr mesh;
    ColliderKind kind() const override { return ColliderKind::Mesh; }
};

// A height grid with its corner at the object's origin, as meshes::heightfield lays it out:
// `columns` samples along +X, `rows` along +Z, `cell` units apart; heights row by row.
// Static only.
class TerrainCollider : public ColliderBehaviour<TerrainCollider> {
  public:
    std::vector<float> heights;
    int columns = 0;
    int rows = 0;
    float cell = 1.0f;
    // Rows made on demand, for a large terrain a flight sees little of: with `heights` left
    // empty, make_row(row, out) writes a row's `columns` heights the first time anything reads
    // that row. It needs the bounds below.
    std::function<void(int row, float* out)> make_row;
    // Bounds of every height (low below high), when known beforehand: the world centres the grid
    // on them, so a terrain built with its heights or on demand is the same to the physics.
    // Without them (0, 0), the heights' own least and greatest are taken.
    float low = 0.0f, high = 0.0f;
    ColliderKind kind() const override { return ColliderKind::Terrain; }
    // Height of the surface at a point of the object's XZ plane (bilinear, as the triangles
    // are flat only within a cell); the edge value outside the grid.
    float height_at(float x, float z) const;
    bool valid() const;
};

// A flat surface without an edge through `center`, facing `normal` (both in the object's
// axes): everything behind it is inside it, solid or (as a trigger) the volume, however far out,
// so nothing falls past it and nothing flies out of it. Rays hit its face. Static only: on a
// body, or without a normal, it is left out (with a log line).
class PlaneCollider : public ColliderBehaviour<PlaneCollider> {
  public:
    PlaneCollider() = default;
    explicit PlaneCollider(bool trigger) { is_trigger = trigger; }
    Vec3 normal{0.0f, 1.0f, 0.0f};
    ColliderKind kind() const override { return ColliderKind::Plane; }
};

struct RaycastHit {
    GameObject* object = nullptr;  // the collider's object
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body it belongs to, if any
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

struct RayQuery {
    // Solid colliders on these layers are hit (a body's colliders count on the body's layer).
    std::uint32_t layer_mask = 0xFFFFFFFFu;
    std::uint32_t trigger_layers = 0;  // trigger colliders on these layers are hit too
    // Colliders of this object, and of the body it carries, are passed through (a vehicle
    // measuring its own height).
    const GameObject* ignore = nullptr;
};

namespace physics {
// The nearest hit along a ray of `max_distance` units from `origin` (direction need not be
// unit length). False when nothing is hit or no world is installed.
bool raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float max_distance,
             RaycastHit* hit, const RayQuery& query = {});
}  // namespace physics

}  // namespace ondrivel
