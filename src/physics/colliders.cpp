/*
 * Builds collider shapes, ties colliders to the engine's physics world and reads terrain heights.
 * A collider is added to the world when enabled and removed when disabled or destroyed, the latter
 * two only if world_ is set. height_at works from the terrain's own samples without asking the
 * world, while raycast hands the query over to it.
 */
#include <algorithm>
#include <cmath>

#include "physics/world.h"
#include "platform/physics.h"

namespace ondrivel {

ColliderShape ColliderShape::box(Vec3 center, Vec3 size, Quat rotation) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.size = size;
    s.rotation = rotation;
    return s;
}

ColliderShape ColliderShape::sphere(Vec3 center, float radius) {
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ColliderShape ColliderShape::capsule(Vec3 center, float radius, float height, Quat rotation) {
    ColliderShape s;
    s.kind = Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.rotation = rotation;
    return s;
}

// world_ is left out of the list, so a copy does not take over the original's place in the world;
// it is added through its own on_enable.
Collider::Collider(const Collider& o)
    : Component(o),
      is_trigger(o.is_trigger),
      center(o.center),
      friction(o.friction),
      bounciness(o.bounciness) {}

Collider::~Collider() {
    if (world_) world_->remove(*this);
}

void Collider::on_enable() {
    // With no physics, or another implementation of it, the cast gives null and the collider stays
    // out of any world.
    if (auto* world = dynamic_cast<PhysicsWorld*>(engine().physics())) world->add(*this);
}

void Collider::on_disable() {
    if (world_) world_->remove(*this);
}

void Collider::refresh() {
    if (world_) world_->refresh(*this);
}

bool TerrainCollider::valid() const {
    if (!(columns >= 2 && rows >= 2 && cell > 0.0f && std::isfinite(cell))) return false;
    // low and high both at 0 pass as no range given; any other pair must be finite and in order.
    if (!(low == 0.0f && high == 0.0f) &&
        !(std::isfinite(low) && std::isfinite(high) && low < high))
        return false;
    // Rows made on demand leave no samples to check, so here the range is required.
    if (make_row && heights.empty()) return high > low;
    return heights.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) &&
           std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
}

float TerrainCollider::height_at(float x, float z) const {
    if (!valid()) return 0.0f;
    const float fx = std::clamp(x / cell, 0.0f, static_cast<float>(columns - 1));
    const float fz = std::clamp(z / cell, 0.0f, static_cast<float>(rows - 1));
    // Capped so that column i + 1 exists: with 5 columns, a point on the far edge has fx = 4 and
    // gets i = 3, u = 1.
    const int i = std::min(static_cast<int>(fx), columns - 2);
    const int j = std::min(static_cast<int>(fz), rows - 2);
    const float u = fx - i, v = fz - j;
    // The two rows the point lies between; made here when the terrain makes them on demand.
    std::vector<float> made;
    const float* near_row = nullptr;
    if (heights.empty()) {
        made.resize(2 * static_cast<std::size_t>(columns));
        make_row(j, made.data());
        make_row(j + 1, made.data() + columns);
        near_row = made.data();
    } else {
        near_row = heights.data() + static_cast<std::size_t>(j) * columns;
    }
    auto h = [&](int a, int b) { return near_row[static_cast<std::size_t>(b - j) * columns + a]; };
    // Each cell is split along its (i+1, j)-(i, j+1) diagonal, as the collision triangles are.
    if (u + v <= 1.0f) return h(i, j) + u * (h(i + 1, j) - h(i, j)) + v * (h(i, j + 1) - h(i, j));
    // Measured back from the (i+1, j+1) corner: u = 0.75, v = 0.5 weighs h(i, j+1) by 0.25, h(i+1,
    // j) by 0.5 and the corner by the remaining 0.25.
    return h(i + 1, j + 1) + (1.0f - u) * (h(i, j + 1) - h(i + 1, j + 1)) +
           (1.0f - v) * (h(i + 1, j) - h(i + 1, j + 1));
}

namespace physics {
// Without a PhysicsWorld the result is false and hit is not written.
bool raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float max_distance,
             RaycastHit* hit, const RayQuery& query) {
    auto* world = dynamic_cast<PhysicsWorld*>(engine.physics());
    return world && world->raycast(origin, direction, max_distance, hit, query);
}
}  // namespace physics

}  // namespace ondrivel
