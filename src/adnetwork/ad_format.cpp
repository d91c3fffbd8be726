// Apart from the network itself: the settings reader names formats too.
#include "adnetwork/test_ad_network.h"

namespace ondrivel {

const char* ad_format_name(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
        case AdFormat::AppOpen:
            return "app_open";
    }
    return "unknown";
}

}  // namespace ondrivel
