#include "scenes/effects.h"

#include <cmath>

#include "platform/render.h"

namespace ondrivel {

void SplashEffect::awake() {
    // Each splash fades its own copy of the material.
    if (auto* r = game_object().get_component<MeshRenderer>())
        if (r->material) r->material = std::make_shared<Material>(*r->material);
}

void SplashEffect::update() {
    age_ += static_cast<float>(time().delta_time());
    const float t = std::min(age_ / seconds, 1.0f);
    transform().set_local_scale(
        Vec3(1.0f + 3.0f * t, 1.0f + 5.0f * std::sin(t * 3.14159f), 1.0f + 3.0f * t));
    if (auto* r = game_object().get_component<MeshRenderer>())
        if (r->material) r->material->colour.w = 0.8f * (1.0f - t);
    if (age_ >= seconds) engine().destroy(game_object());
}

Template make_water_splash(Engine& engine) {
    Template splash = engine.create_template("WaterSplash");
    auto mat = std::make_shared<Material>();
    mat->name = "Splash";
    mat->colour = Vec4(0.92f, 0.96f, 1.0f, 0.8f);
    mat->unlit = true;
    splash->add_component<MeshRenderer>(meshes::cylinder(6.0f, 10.0f, 14), mat);
    splash->add_component<SplashEffect>();
    return splash;
}

}  // namespace ondrivel
