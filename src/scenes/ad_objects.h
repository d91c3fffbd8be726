#pragma once
// The ad objects of the scenes: the ad manager (with the app-open ad caller and the watchdog
// starter on the same object), and the ad test scene with its panel of buttons.

#include "platform/engine.h"

namespace ondrivel {

class AdmobManager;

inline constexpr int kAdTestScene = 3;

// An "AdmobManager" object configured from the AdSettings service (or the defaults). The first
// one of a run survives every load; later ones remove themselves.
AdmobManager& add_ad_manager(Engine& engine);

// Scene 3: the ad test panel, whose scene button goes on to the start scene.
void build_ad_test_scene(Engine& engine);

}  // namespace ondrivel
