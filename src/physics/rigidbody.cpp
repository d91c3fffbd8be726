/*
 * Collects what game code asks of a body between physics steps. Forces, torques and angular
 * accelerations add up until the world's sync_poses hands them to Bullet and zeroes them, while
 * velocity changes act on the stored velocities at once. After the step the world writes the
 * resulting velocities back for dynamic bodies; kinematic ones have their collected forces
 * discarded.
 */
#include "physics/world.h"
#include "platform/physics.h"

namespace ondrivel {

// Velocities, pending forces and the world link are not copied.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      mass(o.mass),
      drag(o.drag),
      angular_drag(o.angular_drag),
      use_gravity(o.use_gravity),
      is_kinematic(o.is_kinematic),
      inertia(o.inertia) {}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove(*this);
}

void Rigidbody::on_enable() {
    if (auto* world = dynamic_cast<PhysicsWorld*>(engine().physics())) world->add(*this);
}

void Rigidbody::on_disable() {
    if (world_) world_->remove(*this);
}

void Rigidbody::add_force(const Vec3& f, ForceMode mode) {
    // A mass of zero or less counts as 1 here, which keeps the impulse division finite.
    const float m = mass > 0.0f ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            // Multiplied by mass so that it cancels later: 10 on a mass of 2 stores a force of 20.
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            velocity_ += f / m;
            break;
        case ForceMode::VelocityChange:
            velocity_ += f;
            break;
    }
}

void Rigidbody::add_relative_force(const Vec3& f, ForceMode mode) {
    add_force(transform().rotation() * f, mode);
}

void Rigidbody::add_force_at_position(const Vec3& f, const Vec3& world_point) {
    force_ += f;
    // The lever arm starts at the object's position, so a force applied there adds no turn.
    torque_ += glm::cross(world_point - transform().position(), f);
}

void Rigidbody::add_torque(const Vec3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            angular_accel_ += t;
            break;
        case ForceMode::Impulse:
            // Kept apart from torque_ because it is applied once and not over time, using the
            // inertia held by the Bullet body.
            torque_impulse_ += t;
            break;
        case ForceMode::VelocityChange:
            angular_velocity_ += t;
            break;
    }
}

void Rigidbody::add_relative_torque(const Vec3& t, ForceMode mode) {
    add_torque(transform().rotation() * t, mode);
}

Vec3 Rigidbody::point_velocity(const Vec3& world_point) const {
    return velocity_ + glm::cross(angular_velocity_, world_point - transform().position());
}

}  // namespace ondrivel
