#pragma once
// The ad test panel: one button per ad manager operation, and one that moves on to a scene.

#include <string>

#include "platform/engine.h"

namespace ondrivel {

class AdmobTestCall : public Behaviour<AdmobTestCall> {
  public:
    std::string sceneToLoad;

    void LoadInterstitial();
    void ShowInterstitial();
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowRewardedVideo();
    void LoadRewardedBasedVideo();
    void SceneLoad();
};

}  // namespace ondrivel
