#include "aircraft/watch_camera.h"

#include <cmath>

#include "platform/aircraft.h"
#include "platform/physics.h"

namespace ondrivel {

void WatchCamera::watch(GameObject* subject) {
    subject_ = Ref<GameObject>(subject);
    if (!subject) return;
    const Vec3 at = subject->transform().position();
    // Back on the side the rig is on, so the view swings round no more than it must.
    Vec3 back = transform().position() - at;
    back.y = 0.0f;
    if (glm::dot(back, back) < 1e-4f) {
        back = -subject->transform().forward();
        back.y = 0.0f;
    }
    if (glm::dot(back, back) < 1e-4f) back = Vec3(0.0f, 0.0f, -1.0f);
    spot_ = at + glm::normalize(back) * distance + Vec3(0.0f, height, 0.0f);
    // Never inside a hill: up to the clearance above whatever solid lies under the spot.
    RaycastHit hit;
    RayQuery query;
    query.ignore = subject;
    const float probe = 2000.0f;
    if (physics::raycast(engine(), spot_ + Vec3(0.0f, probe, 0.0f), Vec3(0.0f, -1.0f, 0.0f),
                         2.0f * probe, &hit, query))
        spot_.y = std::max(spot_.y, hit.point.y + clearance);
}

void WatchCamera::late_update() {
    GameObject* subject = subject_.get();
    if (!subject) return;
    if (auto* follow = game_object().get_component<FollowCamera>(); follow && follow->enabled())
        return;
    const float dt = static_cast<float>(time().delta_time());
    if (dt <= 0.0f) return;
    const Vec3 p = glm::mix(transform().position(), spot_, 1.0f - std::exp(-move_speed * dt));
    transform().set_position(p);
    const Vec3 look = subject->transform().position() - p;
    if (glm::dot(look, look) < 1e-6f) return;
    // The engine's forward is +Z; quatLookAt looks down -Z, so turn it around.
    const Quat want = glm::quatLookAtLH(glm::normalize(look), Vec3(0.0f, 1.0f, 0.0f));
    transform().set_rotation(
        glm::slerp(transform().rotation(), want, 1.0f - std::exp(-turn_speed * dt)));
}

}  // namespace ondrivel
