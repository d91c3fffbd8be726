#pragma once
// Short-lived visual effects of the gameplay scene.

#include "platform/object.h"

namespace ondrivel {

// A puff that rises, spreads and fades, then removes its object: the water's spray, a crash's
// fireball.
class SplashEffect : public Behaviour<SplashEffect> {
  public:
    SplashEffect() : Behaviour(kUpdate) {}
    float seconds = 2.5f;
    float spread = 1.5f;  // extra width at the end, as a multiple of the mesh's
    float rise = 2.0f;    // extra height at its peak, as a multiple of the mesh's
    float opacity = 0.7f;
    void awake() override;
    void update() override;

  private:
    float age_ = 0.0f;
};

// The splash template spawned on a water landing: spray about the aeroplane, small enough
// that the camera stays outside it.
Template make_water_splash(Engine& engine);
// The fireball spawned where the aeroplane crashed.
Template make_crash_explosion(Engine& engine);

}  // namespace ondrivel
