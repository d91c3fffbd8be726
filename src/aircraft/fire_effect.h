#pragma once
// A burning wreck's flames: the children of its object flicker in size and lean, each at its
// own pace, while the effect is active. Main thread; per-frame step.

#include "platform/component.h"

namespace ondrivel {

class FireEffect : public Behaviour<FireEffect> {
  public:
    FireEffect() : Behaviour(kUpdate) {}
    float flicker = 0.35f;  // share of a flame's size it swings by
    void update() override;
};

// An inactive "Fire" object under `parent` at `local_position`: a few flames and smoke.
GameObject& build_fire_effect(Engine& engine, GameObject& parent, Vec3 local_position,
                              float scale = 1.0f);

}  // namespace ondrivel
