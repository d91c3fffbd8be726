#pragma once
// Reads the ad part of the app settings file (JSON):
//   {"ads": {"testAds": bool, "loadBannerInStart": bool, "bannerAdsize": 0..5,
//            "bannerAdPosition": 0..6, "banner": [3 ids], "interstitial": [3 ids],
//            "rewarded": [3 ids], "rewardedInterstitial": [3 ids], "appOpen": id,
//            "privacyKorvane": url, "privacyPellimor": url},
//    "testAdNetwork": {"fill": {"banner": 0..1, ...}, "latency": s, "noNetwork": bool,
//                      "seed": n},
//    "promo": {"feedUrl": url}}
// A missing file or key keeps the default; a bad value is reported in one log line and skipped.
// A file over kMaxSettingsBytes is not read.

#include <cstdint>
#include <filesystem>
#include <string>

#include "adnetwork/test_ad_network.h"
#include "ads/AdSettings.h"
#include "platform/log.h"

namespace ondrivel {

inline constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

// `promo_feed_url` is left as it is unless the file names a feed.
void read_ad_settings(const std::filesystem::path& file, AdSettings& ads,
                      TestAdNetworkSettings& network, std::string& promo_feed_url, Log& log);
// The settings file's text with every number too large for a double (1e400) written as a
// string of its own text, so that a reader refuses that one field instead of the whole file.
std::string quote_overflowing_numbers(const std::string& text);

// The same for the file's text; `source` names it in the log lines.
void parse_ad_settings(const std::string& text, const std::string& source, AdSettings& ads,
                       TestAdNetworkSettings& network, std::string& promo_feed_url, Log& log);

}  // namespace ondrivel
