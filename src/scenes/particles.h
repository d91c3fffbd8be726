#pragma once
// Billboard particles: puffs of fire, smoke and spray, each a soft square turned to the camera,
// all of one emitter drawn as one see-through mesh, farthest first. Particles live in the
// world: once out, they rise, fall and drift on their own while the emitter stays put (an
// emitter is not turned or scaled; its object's position is where they come out).
//
// Pictures only: headless (nothing drawn) nothing is emitted or moved. The same seed gives the
// same puffs, so screenshots repeat. Game clock, so a pause holds them; main thread, late step
// (after the cameras have moved, so the puffs face this frame's view).

#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

namespace ondrivel {

// How an emitter sends its particles out and what they look like: plain settings, so that an
// effect can give them all at once.
struct Emission {
    // How many come out: `burst` at once when it starts, then `rate` a second for
    // `emit_seconds` (below 0: for as long as it lives). At most `max_alive` at a time.
    int burst = 0;
    float rate = 0.0f;
    float emit_seconds = -1.0f;
    int max_alive = 200;
    // Each particle: how long it lives (seconds, between the two), where it starts (within
    // `radius` of the emitter), its first velocity (world units a second: `velocity`, plus up
    // to `scatter` more or less along each axis), then `acceleration` (gravity down, a hot
    // puff's lift up) and `drag` (1/s) toward the `wind`.
    Vec2 lifetime{1.0f, 2.0f};
    float radius = 0.0f;
    Vec3 velocity{0.0f, 1.0f, 0.0f};
    Vec3 scatter{0.0f};
    Vec3 acceleration{0.0f};
    float drag = 0.0f;
    Vec3 wind{0.0f};
    // Width at birth and at death (world units), and the colour it passes through: `young`
    // at birth, `grown` at the middle of its life, `old` at its end (alpha fades it).
    Vec2 size{1.0f, 2.0f};
    Vec4 young{1.0f}, grown{1.0f}, old{1.0f, 1.0f, 1.0f, 0.0f};
    float spin = 1.0f;  // up to this many radians a second either way
    std::uint32_t seed = 1;
    // Removes its object once emission is over and the last particle is gone.
    bool destroy_when_done = false;
};

class Particles : public Behaviour<Particles>, public Emission {
  public:
    Particles() : Behaviour(kLateUpdate) {}

    Emission& emission() { return *this; }

    std::size_t alive() const { return puffs_.size(); }
    // Emitting, or some particles still about.
    bool busy() const;

    void late_update() override;

  private:
    struct Puff {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        float angle = 0.0f;
        float turn = 0.0f;
    };
    void emit(int count);
    void rebuild(const Transform& view);
    float random(float lo, float hi);
    std::vector<Puff> puffs_;
    std::mt19937 dice_;
    bool begun_ = false;
    float age_ = 0.0f;
    float owed_ = 0.0f;  // particles due but not yet out
    MeshPtr mesh_;
};

// The soft round puff every particle is drawn with, and a see-through unlit material with it
// (deferred: painted when first drawn).
MaterialPtr particle_material(const std::string& name);

}  // namespace ondrivel
