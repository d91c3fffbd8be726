/*
 * Builds a fire from three cones and a smoke ball under one parent, whose component then reshapes
 * those children every frame. The motion is computed from the game clock and child order alone, so
 * no state is kept between frames.
 */
#include "aircraft/fire_effect.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/time.h"

namespace ondrivel {

void FireEffect::update() {
    const float t = static_cast<float>(time().time());
    std::size_t i = 0;
    for (auto& child : game_object().children()) {
        const float k = 1.7f + 0.9f * static_cast<float>(i);
        // The sine weights add up to 1, so s stays within 1 ± flicker, 0.65 to 1.35 by default.
        // Flicker must stay below 1, or the square root below could meet zero or a negative.
        const float s =
            1.0f + flicker * (0.6f * std::sin(t * 9.0f * k) + 0.4f * std::sin(t * 23.0f + k));
        // Width shrinks as height grows, keeping the volume constant. This overwrites the child's
        // local scale, so flame sizes belong in the meshes and overall size on the parent.
        child->transform().set_local_scale(Vec3(1.0f / std::sqrt(s), s, 1.0f / std::sqrt(s)));
        child->transform().set_local_rotation(
            glm::angleAxis(0.15f * std::sin(t * 5.0f + k), Vec3(0, 0, 1)));
        ++i;
    }
}

GameObject& build_fire_effect(Engine& engine, GameObject& parent, Vec3 local_position,
                              float scale) {
    GameObject& fire = engine.create_object("Fire", &parent);
    fire.transform().set_local_position(local_position);
    fire.transform().set_local_scale(Vec3(scale));
    auto flame_mat = std::make_shared<Material>();
    flame_mat->name = "Flame";
    flame_mat->unlit = true;
    flame_mat->colour = Vec4(1.0f, 0.55f, 0.1f, 0.85f);
    auto core_mat = std::make_shared<Material>();
    core_mat->name = "FlameCore";
    core_mat->unlit = true;
    core_mat->colour = Vec4(1.0f, 0.9f, 0.35f, 0.9f);
    auto smoke_mat = std::make_shared<Material>();
    smoke_mat->name = "Smoke";
    smoke_mat->colour = Vec4(0.2f, 0.2f, 0.2f, 0.6f);
    const Vec3 spots[] = {{0, 0, 0}, {0.45f, 0, 0.3f}, {-0.4f, 0, -0.35f}};
    for (int i = 0; i < 3; ++i) {
        GameObject& f = engine.create_object("Flame" + std::to_string(i), &fire);
        f.transform().set_local_position(spots[i]);
        // Radius and height shrink with i: 0.55 by 2.2, then 0.45 by 1.8, then 0.35 by 1.4.
        f.add_component<MeshRenderer>(meshes::cone(0.55f - 0.1f * i, 2.2f - 0.4f * i, 10),
                                      i == 0 ? core_mat : flame_mat);
    }
    GameObject& smoke = engine.create_object("Smoke", &fire);
    smoke.transform().set_local_position(Vec3(0, 2.6f, 0));
    smoke.add_component<MeshRenderer>(meshes::sphere(0.9f, 10, 8), smoke_mat);
    fire.add_component<FireEffect>();
    fire.set_active(false);
    return fire;
}

}  // namespace ondrivel
