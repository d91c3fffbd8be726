/*
 * Builds the two templates spawned where a flight ends and animates the meshes that grow and fade
 * in the splash. Each template's root carries a CrashSite, which moves that root to the ground or
 * the water surface when it starts, so the effects are parented to it and placed relative to it.
 * Particle emitters make the spray, mist, fire, debris and smoke, while SplashEffect scales, fades
 * and finally destroys the foam and the rings.
 */
#include "scenes/effects.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/time.h"
#include "scenes/crash_site.h"
#include "scenes/particles.h"

namespace ondrivel {

// The four rings are built with one shared material but have different delays. Without a copy
// each, the alpha that update() writes for one ring would show on all of them.
void SplashEffect::awake() {
    // Each splash fades its own copy of the material.
    if (auto* r = game_object().get_component<MeshRenderer>())
        if (r->material) r->material = std::make_shared<Material>(*r->material);
}

// Works from the object's age alone. The third ring, with delay 0.9, seconds 3.2 and spread 9, is
// halfway at age 2.5: t is 0.5, its width 5.5 times the mesh's and its alpha 0.35. At age 4.1 it
// is destroyed.
void SplashEffect::update() {
    age_ += static_cast<float>(time().delta_time());
    // The clamp holds t at 0 during the delay and at 1 on a frame that overshoots the end.
    // `seconds` divides, so it must be above zero.
    const float t = std::clamp((age_ - delay) / seconds, 0.0f, 1.0f);
    // The height follows half a sine wave, back to the mesh's own at the end; a rise of 0 keeps a
    // flat shape flat.
    transform().set_local_scale(
        Vec3(1.0f + spread * t, 1.0f + rise * std::sin(t * 3.14159f), 1.0f + spread * t));
    // While it waits the mesh already stands at full size, so only zero alpha hides it.
    if (auto* r = game_object().get_component<MeshRenderer>())
        if (r->material) r->material->colour.w = age_ < delay ? 0.0f : opacity * (1.0f - t);
    if (age_ >= delay + seconds) engine().destroy(game_object());
}

namespace {

// Returns the new Particles so that a caller can go on to place it, as the fireball does to lift
// itself 3 units.
Particles& emitter(Engine& engine, GameObject& parent, const std::string& name,
                   const MaterialPtr& look, const Emission& how) {
    auto& o = engine.create_object(name, &parent);
    o.add_component<MeshRenderer>(nullptr, look);
    auto& p = o.add_component<Particles>();
    p.emission() = how;
    return p;
}

// A thin ring lying flat on the water, `radius` across to its middle.
MeshPtr ripple_ring(float radius) {
    auto ring = std::make_shared<Mesh>();
    ring->name = "ripple";
    // The scale acts before the turn: it thins the ring along its own z, and the quarter turn
    // about x then makes that thin axis the vertical one.
    ring->append(*meshes::torus(radius, 0.14f, 48, 4),
                 glm::rotate(Mat4(1.0f), -1.5707963f, Vec3(1.0f, 0.0f, 0.0f)) *
                     glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, 0.3f)));
    ring->recompute_bounds();
    return ring;
}

}  // namespace

// The spray's cap equals its burst of 160, so raising the burst alone would run into the cap.
Template make_water_splash(Engine& engine) {
    Template splash = engine.create_template("WaterSplash");
    splash->add_component<CrashSite>().where = CrashSite::Where::Water;
    const MaterialPtr puff = particle_material("Spray");

    // Droplets thrown up and out, falling back.
    emitter(engine, *splash, "Spray", puff,
            {.burst = 160,
             .max_alive = 160,
             .lifetime = {1.0f, 1.9f},
             .radius = 3.0f,
             .velocity = {0.0f, 17.0f, 0.0f},
             .scatter = {9.0f, 7.0f, 9.0f},
             .acceleration = {0.0f, -22.0f, 0.0f},
             .drag = 0.4f,
             .size = {1.4f, 2.6f},
             .young = {1.0f, 1.0f, 1.0f, 0.95f},
             .grown = {0.92f, 0.96f, 1.0f, 0.8f},
             .old = {0.85f, 0.92f, 1.0f, 0.0f},
             .seed = 7});
    // A cloud of fine mist that hangs a while.
    emitter(engine, *splash, "Mist", puff,
            {.burst = 30,
             .lifetime = {2.5f, 3.5f},
             .radius = 4.0f,
             .velocity = {0.0f, 4.0f, 0.0f},
             .scatter = {4.0f, 2.0f, 4.0f},
             .drag = 0.8f,
             .size = {5.0f, 15.0f},
             .young = {1.0f, 1.0f, 1.0f, 0.55f},
             .grown = {0.95f, 0.97f, 1.0f, 0.35f},
             .old = {0.9f, 0.95f, 1.0f, 0.0f},
             .seed = 11});

    // Foam where it went in, and rings spreading from there one after another.
    auto foam_look = std::make_shared<Material>();
    foam_look->name = "Foam";
    // SplashEffect overwrites this alpha every frame, so the visible strength is set by `opacity`;
    // the other three channels stay as given here.
    foam_look->colour = Vec4(0.95f, 0.98f, 1.0f, 0.7f);
    foam_look->unlit = true;
    auto& foam = engine.create_object("Foam", splash.get());
    foam.add_component<MeshRenderer>(meshes::cylinder(5.0f, 0.05f, 24), foam_look);
    auto& froth = foam.add_component<SplashEffect>();
    froth.seconds = 5.5f;
    froth.spread = 1.5f;
    froth.rise = 0.0f;
    froth.opacity = 0.7f;
    auto ripple_look = std::make_shared<Material>(*foam_look);
    ripple_look->name = "Ripple";
    for (int i = 0; i < 4; ++i) {
        auto& ring = engine.create_object("Ripple" + std::to_string(i), splash.get());
        ring.add_component<MeshRenderer>(ripple_ring(4.0f), ripple_look);
        auto& grow = ring.add_component<SplashEffect>();
        // The rings start at 0, 0.45, 0.9 and 1.35 s, and the last is gone at 4.55 s, before the
        // foam at 5.5 s. Each grows from radius 4 to 40 in 3.2 s, about 11 units a second, which
        // keeps neighbours some 5 units apart.
        grow.delay = 0.45f * static_cast<float>(i);
        grow.seconds = 3.2f;
        grow.spread = 9.0f;
        grow.rise = 0.0f;
        grow.opacity = 0.7f;
    }
    return splash;
}

// The fireball and debris are single bursts, while the flames and smoke are fed at a rate. Their
// caps leave room for that: 16 smoke puffs a second living up to 8 s make 128, under 140, and 70
// flames a second for up to 1.1 s make 77, under 120. Raise a rate or lifetime and the cap may
// need to follow.
Template make_crash_explosion(Engine& engine) {
    Template boom = engine.create_template("CrashExplosion");
    boom->add_component<CrashSite>().where = CrashSite::Where::Land;
    const MaterialPtr puff = particle_material("Fire");

    // The fireball: a burst that swells, rolls up and darkens to soot, above the ground it
    // came down on, so that less of it is cut off by the ground.
    emitter(engine, *boom, "Fireball", puff,
            {.burst = 90,
             .emit_seconds = 0.0f,
             .max_alive = 90,
             .lifetime = {0.9f, 1.8f},
             .radius = 2.0f,
             .velocity = {0.0f, 8.0f, 0.0f},
             .scatter = {13.0f, 9.0f, 13.0f},
             .acceleration = {0.0f, 4.0f, 0.0f},
             .drag = 1.6f,
             .size = {4.0f, 12.0f},
             .young = {1.0f, 0.85f, 0.45f, 0.95f},
             .grown = {0.95f, 0.36f, 0.06f, 0.8f},
             .old = {0.18f, 0.14f, 0.12f, 0.0f},
             .seed = 3})
        .transform()
        .set_local_position(Vec3(0.0f, 3.0f, 0.0f));
    // Bits thrown out that fall back.
    emitter(engine, *boom, "Debris", puff,
            {.burst = 40,
             .emit_seconds = 0.0f,
             .lifetime = {1.2f, 2.2f},
             .velocity = {0.0f, 12.0f, 0.0f},
             .scatter = {12.0f, 6.0f, 12.0f},
             .acceleration = {0.0f, -25.0f, 0.0f},
             .size = {0.7f, 0.5f},
             .young = {0.15f, 0.12f, 0.1f, 1.0f},
             .grown = {0.1f, 0.08f, 0.07f, 1.0f},
             .old = {0.1f, 0.08f, 0.07f, 0.0f},
             .seed = 5});
    // The wreck burns on.
    emitter(engine, *boom, "Flames", puff,
            {.rate = 70.0f,
             .max_alive = 120,
             .lifetime = {0.5f, 1.1f},
             .radius = 2.2f,
             .velocity = {0.0f, 7.0f, 0.0f},
             .scatter = {1.5f, 2.0f, 1.5f},
             .size = {4.5f, 1.5f},
             .young = {1.0f, 0.9f, 0.5f, 0.95f},
             .grown = {1.0f, 0.45f, 0.08f, 0.85f},
             .old = {0.5f, 0.1f, 0.04f, 0.0f},
             .seed = 9});
    // A column of dark smoke that rises, spreads and drifts downwind.
    emitter(engine, *boom, "Smoke", puff,
            {.rate = 16.0f,
             .max_alive = 140,
             .lifetime = {5.5f, 8.0f},
             .radius = 1.5f,
             .velocity = {0.0f, 8.0f, 0.0f},
             .scatter = {1.5f, 1.5f, 1.5f},
             .drag = 0.35f,
             .wind = {5.0f, 3.5f, 2.5f},
             .size = {3.5f, 24.0f},
             .young = {0.1f, 0.09f, 0.08f, 0.85f},
             .grown = {0.2f, 0.2f, 0.21f, 0.6f},
             .old = {0.38f, 0.38f, 0.4f, 0.0f},
             .spin = 0.4f,
             .seed = 13});
    return boom;
}

}  // namespace ondrivel
