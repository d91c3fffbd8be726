#pragma once
// The app's ad settings: ad-unit identifiers, test mode, banner size and anchor, the consent
// screen's privacy pages. The app installs one as an engine service from its settings file;
// without one the scenes use these defaults.

#include <string>

#include "ads/AdmobManager.h"

namespace ondrivel {

struct AdSettings {
    std::string banner[3] = {"ondrivel/banner0", "ondrivel/banner1", "ondrivel/banner2"};
    std::string interstitial[3] = {"ondrivel/interstitial0", "ondrivel/interstitial1",
                                   "ondrivel/interstitial2"};
    std::string rewarded[3] = {"ondrivel/rewarded0", "ondrivel/rewarded1", "ondrivel/rewarded2"};
    std::string rewarded_interstitial[3] = {"ondrivel/rewarded_interstitial0",
                                            "ondrivel/rewarded_interstitial1",
                                            "ondrivel/rewarded_interstitial2"};
    std::string app_open = "ondrivel/app_open";
    BannerAdSizes banner_size = BannerAdSizes::StandardBanner_320x50;
    AdPosition banner_position = AdPosition::Bottom;
    bool load_banner_in_start = true;
    bool test_ads = false;
    std::string privacy_korvane = "https://korvane.example/privacy";
    std::string privacy_pellimor = "https://pellimor.example/privacy";
};

// Fills a manager's configuration fields from the settings.
void configure(AdmobManager& manager, const AdSettings& settings);

}  // namespace ondrivel
