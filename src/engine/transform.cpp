#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>

#include "platform/engine.h"

namespace ondrivel {

namespace {
const Transform* parent_of(const Transform& t) {
    GameObject* p = t.game_object().parent();
    return p ? &p->transform() : nullptr;
}
// One clock for every transform: a change anywhere gets a stamp above every earlier one, so
// the highest stamp along the parent chain moves whenever any part of the chain does.
std::atomic<std::uint64_t> pose_clock{0};
}  // namespace

void Transform::touch() {
    stamp_ = pose_clock.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t Transform::pose_stamp() const {
    std::uint64_t s = stamp_;
    for (const Transform* p = parent_of(*this); p; p = parent_of(*p)) s = std::max(s, p->stamp_);
    return s;
}

Vec3 Transform::local_euler_angles() const {
    return euler_from_quat(local_rotation_);
}
void Transform::set_local_euler_angles(const Vec3& d) {
    local_rotation_ = quat_from_euler(d);
    touch();
}

Mat4 Transform::local_matrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

Mat4 Transform::world_matrix() const {
    const Transform* p = parent_of(*this);
    return p ? p->world_matrix() * local_matrix() : local_matrix();
}

Vec3 Transform::position() const {
    const Transform* p = parent_of(*this);
    return p ? p->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const Vec3& world) {
    const Transform* p = parent_of(*this);
    local_position_ = p ? p->inverse_transform_point(world) : world;
    touch();
}

Quat Transform::rotation() const {
    const Transform* p = parent_of(*this);
    return p ? p->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const Quat& world) {
    const Transform* p = parent_of(*this);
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
    const Transform* p = parent_of(*this);
    return p ? p->lossy_scale() * local_scale_ : local_scale_;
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
    return Vec3(world_matrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    return Vec3(glm::inverse(world_matrix()) * Vec4(world, 1.0f));
}

Vec3 Transform::transform_direction(const Vec3& local) const {
    return rotation() * local;
}

void Transform::translate(const Vec3& delta, bool local) {
    set_position(position() + (local ? transform_direction(delta) : delta));
}

void Transform::rotate(const Vec3& degrees) {
    local_rotation_ = glm::normalize(local_rotation_ * quat_from_euler(degrees));
    touch();
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    const Vec3 from = position();
    Vec3 f = target - from;
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    Vec3 up = world_up;
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    const Vec3 r = glm::normalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    set_rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace ondrivel
