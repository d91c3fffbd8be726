#pragma once
// Short-lived visual effects of the gameplay scene, and the templates the mission controller
// spawns where a flight ends.

#include "platform/object.h"

namespace ondrivel {

// A shape that grows and fades, then removes its object: a ripple spreading over the water.
// It waits `delay` seconds unseen first.
class SplashEffect : public Behaviour<SplashEffect> {
  public:
    SplashEffect() : Behaviour(kUpdate) {}
    float delay = 0.0f;
    float seconds = 2.5f;
    float spread = 1.5f;  // extra width at the end, as a multiple of the mesh's
    float rise = 2.0f;    // extra height at its peak, as a multiple of the mesh's
    float opacity = 0.7f;
    void awake() override;
    void update() override;

  private:
    float age_ = 0.0f;
};

// The splash template spawned on a water landing: a burst of spray and mist about the
// aeroplane, foam, and rings spreading over the surface; the camera draws back to watch.
Template make_water_splash(Engine& engine);
// What is left where the aeroplane crashed: a fireball, the burning wreck and a column of dark
// smoke that rises and drifts; the camera draws back to watch.
Template make_crash_explosion(Engine& engine);

}  // namespace ondrivel
