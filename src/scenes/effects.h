#pragma once
// Short-lived visual effects of the gameplay scene.

#include "platform/engine.h"

namespace ondrivel {

// A splash column that rises, spreads and fades, then removes its object.
class SplashEffect : public Behaviour<SplashEffect> {
  public:
    SplashEffect() : Behaviour(kUpdate) {}
    float seconds = 2.5f;
    void awake() override;
    void update() override;

  private:
    float age_ = 0.0f;
};

// The splash template spawned on a water landing.
Template make_water_splash(Engine& engine);

}  // namespace ondrivel
