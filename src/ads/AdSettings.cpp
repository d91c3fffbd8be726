/*
 * Copies each unit identifier into the manager field of the same slot number, so index 0 of an
 * array feeds the first slot, then hands over the banner options and the test switch. Call it
 * before the manager's start, which already requests ads from these fields.
 */
#include "ads/AdSettings.h"

namespace ondrivel {

void configure(AdmobManager& m, const AdSettings& s) {
    m.ANDROID_BannerId0 = s.banner[0];
    m.ANDROID_BannerId1 = s.banner[1];
    m.ANDROID_BannerId2 = s.banner[2];
    m.ANDROID_InterstitialId0 = s.interstitial[0];
    m.ANDROID_InterstitialId1 = s.interstitial[1];
    m.ANDROID_InterstitialId2 = s.interstitial[2];
    m.ANDROID_RewardedIdMy0 = s.rewarded[0];
    m.ANDROID_RewardedIdMy1 = s.rewarded[1];
    m.ANDROID_RewardedIdMy2 = s.rewarded[2];
    m.ANDROID_RewardedInterstitialId0 = s.rewarded_interstitial[0];
    m.ANDROID_RewardedInterstitialId1 = s.rewarded_interstitial[1];
    m.ANDROID_RewardedInterstitialId2 = s.rewarded_interstitial[2];
    m.bannerAdsize = s.banner_size;
    m.bannerAdPosition = s.banner_position;
    m.loadBannerInStart = s.load_banner_in_start;
    m.testAds = s.test_ads;
}

}  // namespace ondrivel
