/*
 * Works out world poses lazily in a tree of objects. Setters store only the local pose and call
 * touch(), which marks this transform and those below it stale; world getters call refresh(),
 * which combines the parent's pose with the local one. World-space setters convert into the
 * parent's space first, so the local pose remains the one the rest is derived from.
 */
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>

#include "platform/object.h"

namespace ondrivel {

namespace {
// One clock for every transform: each refresh of a world pose gets a stamp above every earlier
// one, so a transform's stamp moves whenever its world pose was worked out again.
std::atomic<std::uint64_t> pose_clock{0};
}  // namespace

const Transform* Transform::parent_transform() const {
    GameObject* p = owner_->parent_;
    return p ? &p->transform_ : nullptr;
}

void Transform::touch() {
    // Children of a stale transform are stale already, so the walk stops there.
    if (stale_) return;
    stale_ = true;
    for (auto& child : owner_->children_) child->transform_.touch();
}

void Transform::refresh() const {
    if (!stale_) return;
    const Transform* p = parent_transform();
    if (p) {
        // The parent goes first: a fresh transform under a stale parent would break the rule
        // touch() relies on, and touching that parent again would stop before reaching this one.
        p->refresh();
        world_ = p->world_ * local_matrix();
        world_position_ = Vec3(p->world_ * Vec4(local_position_, 1.0f));
        world_rotation_ = p->world_rotation_ * local_rotation_;
        // Multiplied per axis, so it can differ from world_. Under a parent scaled (2, 1, 1), a
        // child turned 90 degrees about Z reports 2 for its X axis, though the matrix leaves that
        // axis at length 1.
        world_scale_ = p->world_scale_ * local_scale_;
    } else {
        world_ = local_matrix();
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    inverse_stale_ = true;
    stale_ = false;
    // fetch_add returns the value before the addition, so the first stamp is 1.
    stamp_ = pose_clock.fetch_add(1, std::memory_order_relaxed) + 1;
}

Vec3 Transform::local_euler_angles() const {
    return euler_from_quat(local_rotation_);
}
void Transform::set_local_euler_angles(const Vec3& d) {
    local_rotation_ = quat_from_euler(d);
    touch();
}

// Points are scaled, then rotated, then moved: with scale 2, no rotation and position (5, 0, 0),
// the point (1, 0, 0) lands on (7, 0, 0).
Mat4 Transform::local_matrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

Mat4 Transform::world_matrix() const {
    refresh();
    return world_;
}

Vec3 Transform::position() const {
    refresh();
    return world_position_;
}

void Transform::set_position(const Vec3& world) {
    const Transform* p = parent_transform();
    // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as (2, 0,
    // 0).
    local_position_ = p ? p->inverse_transform_point(world) : world;
    touch();
}

Quat Transform::rotation() const {
    refresh();
    return world_rotation_;
}

void Transform::set_rotation(const Quat& world) {
    const Transform* p = parent_transform();
    // Solves world = parent * local, the order refresh() uses. Normalising keeps rounding errors
    // from building up.
    local_rotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    touch();
}

Vec3 Transform::euler_angles() const {
    return euler_from_quat(rotation());
}
void Transform::set_euler_angles(const Vec3& d) {
    set_rotation(quat_from_euler(d));
}

Vec3 Transform::lossy_scale() const {
    refresh();
    return world_scale_;
}

Vec3 Transform::forward() const {
    return rotation() * Vec3(0, 0, 1);
}
Vec3 Transform::right() const {
    return rotation() * Vec3(1, 0, 0);
}
Vec3 Transform::up() const {
    return rotation() * Vec3(0, 1, 0);
}

Vec3 Transform::transform_point(const Vec3& local) const {
    refresh();
    return Vec3(world_ * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    refresh();
    if (inverse_stale_) {
        world_inverse_ = glm::inverse(world_);
        inverse_stale_ = false;
    }
    return Vec3(world_inverse_ * Vec4(world, 1.0f));
}

Vec3 Transform::transform_direction(const Vec3& local) const {
    // Rotation only, so the length is kept whatever the scale.
    return rotation() * local;
}

void Transform::translate(const Vec3& delta, bool local) {
    set_position(position() + (local ? transform_direction(delta) : delta));
}

void Transform::rotate(const Vec3& degrees) {
    // Multiplying on the right turns the object about its own axes, not its parent's.
    local_rotation_ = glm::normalize(local_rotation_ * quat_from_euler(degrees));
    touch();
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    const Vec3 from = position();
    Vec3 f = target - from;
    // A target at this very spot gives no direction to normalise, so the rotation stays as it is.
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    Vec3 up = world_up;
    // Within about 0.8 degrees of the up axis the cross product below nearly vanishes, so Z stands
    // in for the usual Y.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    const Vec3 r = glm::normalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    set_rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace ondrivel
