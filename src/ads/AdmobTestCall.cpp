/*
 * Passes each button press of the test panel to the live ad manager, apart from the scene change,
 * which goes to the engine. The manager is looked up again on every press, so the panel holds no
 * pointer to it between presses. With no manager, a press only logs a line.
 */
#include "ads/AdmobTestCall.h"

#include "ads/AdmobManager.h"
#include "platform/log.h"

namespace ondrivel {

namespace {
AdmobManager* manager(Component& c) {
    if (AdmobManager* m = AdmobManager::instance) return m;
    c.log().info("no ad manager for the test panel");
    return nullptr;
}
}  // namespace

void AdmobTestCall::LoadInterstitial() {
    // False is the showInstantly argument; showing is left to the panel's separate button.
    if (auto* m = manager(*this)) m->RequestInterstitial(false);
}
void AdmobTestCall::ShowInterstitial() {
    if (auto* m = manager(*this)) m->ShowInterstitial();
}
void AdmobTestCall::LoadBanner() {
    if (auto* m = manager(*this)) m->RequestBanner();
}
void AdmobTestCall::ShowBanner() {
    if (auto* m = manager(*this)) m->ShowBannerAd();
}
void AdmobTestCall::HideBanner() {
    if (auto* m = manager(*this)) m->HideBannerAd();
}
void AdmobTestCall::DestroyBanner() {
    if (auto* m = manager(*this)) m->DestroyBannerAd();
}
void AdmobTestCall::ShowRewardedVideo() {
    if (auto* m = manager(*this)) m->ShowRewardBasedVideo();
}
void AdmobTestCall::LoadRewardedBasedVideo() {
    if (auto* m = manager(*this)) m->RequestRewardedVideo();
}
void AdmobTestCall::SceneLoad() {
    engine().load_scene(sceneToLoad);
}

}  // namespace ondrivel
