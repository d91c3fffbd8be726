#include "scenes/effects.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/time.h"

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
        Vec3(1.0f + spread * t, 1.0f + rise * std::sin(t * 3.14159f), 1.0f + spread * t));
    if (auto* r = game_object().get_component<MeshRenderer>())
        if (r->material) r->material->colour.w = opacity * (1.0f - t);
    if (age_ >= seconds) engine().destroy(game_object());
}

Template make_water_splash(Engine& engine) {
    Template splash = engine.create_template("WaterSplash");
    auto mat = std::make_shared<Material>();
    mat->name = "Splash";
    mat->colour = Vec4(0.92f, 0.96f, 1.0f, 0.6f);
    mat->unlit = true;
    // A ring of spray round the aeroplane rather than one column over it and the camera.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785398f;
        auto& jet = engine.create_object("Spray" + std::to_string(i), splash.get());
        jet.transform().set_local_position(Vec3(std::sin(a) * 5.0f, 0.0f, std::cos(a) * 5.0f));
        jet.add_component<MeshRenderer>(meshes::cone(1.2f, 6.0f, 8), mat);
        auto& fx = jet.add_component<SplashEffect>();
        fx.seconds = 1.6f;
        fx.spread = 0.8f;
        fx.rise = 1.5f;
        fx.opacity = 0.6f;
    }
    auto& holder = splash->add_component<SplashEffect>();
    holder.seconds = 1.7f;
    holder.spread = 0.6f;
    holder.rise = 0.0f;
    return splash;
}

Template make_crash_explosion(Engine& engine) {
    Template boom = engine.create_template("CrashExplosion");
    auto mat = std::make_shared<Material>();
    mat->name = "Fireball";
    mat->colour = Vec4(1.0f, 0.55f, 0.15f, 0.9f);
    mat->unlit = true;
    boom->add_component<MeshRenderer>(meshes::sphere(4.0f, 14, 10), mat);
    auto& fx = boom->add_component<SplashEffect>();
    fx.seconds = 1.4f;
    fx.spread = 4.0f;
    fx.rise = 3.0f;
    fx.opacity = 0.9f;
    return boom;
}

}  // namespace ondrivel
