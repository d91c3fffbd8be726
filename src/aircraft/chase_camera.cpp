#include "aircraft/chase_camera.h"

#include <cmath>

#include "platform/time.h"

namespace ondrivel {

void ChaseCamera::set_target(GameObject* t) {
    target = Ref<GameObject>(t);
    snapped_ = false;
}

void ChaseCamera::start() {
    if (!target) set_target(engine().state<CurrentAeroplane>().plane.get());
    if (target) snap();
}

void ChaseCamera::desired(Vec3* position, Quat* rotation) const {
    const Transform& t = target->transform();
    const Vec3 fwd = t.forward();
    const Vec3 up = t.up();
    // Behind along the nose, above along a mix of the world's and the aeroplane's up, so that
    // the view leans with a bank without ever flipping in a loop.
    const Vec3 lift = glm::normalize(Vec3(0, 1, 0) + up * 0.5f);
    *position = t.position() - fwd * distance + lift * height;
    const Vec3 aim = t.position() + fwd * look_ahead;
    Vec3 look = aim - *position;
    if (glm::dot(look, look) < 1e-6f) look = fwd;
    const Vec3 view_up = glm::normalize(glm::mix(Vec3(0, 1, 0), up, bank_follow));
    // The engine's forward is +Z; quatLookAt looks down -Z, so turn it around.
    *rotation = glm::quatLookAtLH(glm::normalize(look), view_up);
}

void ChaseCamera::snap() {
    if (!target) return;
    Vec3 p;
    Quat q;
    desired(&p, &q);
    transform().set_position(p);
    transform().set_rotation(q);
    offset_ = p - target->transform().position();
    snapped_ = true;
}

void ChaseCamera::late_update() {
    if (!target) {
        set_target(engine().state<CurrentAeroplane>().plane.get());

        if (!target) return;
    }
    if (!snapped_) {
        snap();
        return;
    }
    const float dt = static_cast<float>(time().delta_time());
    if (dt <= 0.0f) return;
    Vec3 p;
    Quat q;
    desired(&p, &q);
    const float move = 1.0f - std::exp(-move_speed * dt);
    const float turn = 1.0f - std::exp(-turn_speed * dt);
    // Ease the offset from the target, not the position: the camera keeps its distance at any
    // speed and swings round smoothly when the aeroplane turns.
    const Vec3 target_pos = target->transform().position();
    offset_ = glm::mix(offset_, p - target_pos, move);
    transform().set_position(target_pos + offset_);
    transform().set_rotation(glm::slerp(transform().rotation(), q, turn));
}

}  // namespace ondrivel
