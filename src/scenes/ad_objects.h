#pragma once
// The ad objects of the scenes: the ad manager (with the app-open ad caller and the watchdog
// starter on the same object), the consent screen, and the ad test scene with its panel of
// buttons.

#include "platform/component.h"

namespace ondrivel {

class AdmobManager;

inline constexpr int kAdTestScene = 3;

// An "AdmobManager" object configured from the AdSettings service (or the defaults). The first
// one of a run survives every load; later ones remove themselves.
AdmobManager& add_ad_manager(Engine& engine);

// The consent screen "AdsPersonlize" over everything on `canvas` built so far: it shows
// whenever its scene starts until the player has pressed its CONTINUE.
GameObject& add_consent_screen(Engine& engine, GameObject& canvas);

// Scene 3: the ad test panel, whose scene button goes on to the start scene.
void build_ad_test_scene(Engine& engine);

}  // namespace ondrivel
