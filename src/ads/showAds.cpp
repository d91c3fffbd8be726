/*
 * Asks the shared AdmobManager for an interstitial on enabling, or logs when there is no manager.
 */
#include "ads/showAds.h"

#include "ads/AdmobManager.h"
#include "platform/log.h"

namespace ondrivel {

void showAds::on_enable() {
    if (AdmobManager* m = AdmobManager::instance) {
        m->ShowInterstitial();
    } else {
        log().info("no ad manager; the interstitial is left out");
    }
}

}  // namespace ondrivel
