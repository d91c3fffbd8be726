#pragma once
// Reads the ad part of the app settings file (JSON):
//   {"ads": {"testAds": bool, "loadBannerInStart": bool, "bannerAdsize": 0..5,
//            "bannerAdPosition": 0..6, "banner": [3 ids], "interstitial": [3 ids],
//            "rewarded": [3 ids], "rewardedInterstitial": [3 ids], "appOpen": id,
//            "privacyKorvane": url, "privacyPellimor": url},
//    "testAdNetwork": {"fill": {"banner": 0..1, ...}, "latency": s, "noNetwork": bool,
//                      "seed": n}}
// A missing file or key keeps the default; a bad value is reported in one log line and skipped.

#include <filesystem>

#include "adnetwork/test_ad_network.h"
#include "ads/AdSettings.h"
#include "platform/log.h"

namespace ondrivel {

void read_ad_settings(const std::filesystem::path& file, AdSettings& ads,
                      TestAdNetworkSettings& network, Log& log);

}  // namespace ondrivel
