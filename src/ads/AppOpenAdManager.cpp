/*
 * Keeps one app-open ad in a cycle of load, show and reload. A start loads an ad, a resume shows
 * it if it is fresh enough, and closing it or failing to present it drops it and loads the next.
 * The network's answers come back through callbacks that check the manager still exists.
 */
#include "ads/AppOpenAdManager.h"

#include "ads/AdSettings.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace ondrivel {

AppOpenAdManager& AppOpenAdManager::Instance(Engine& engine) {
    AppOpenAdManager& m = engine.state<AppOpenAdManager>();
    // A null engine_ marks the first call for this engine. The unit id is read from the settings
    // only then; without settings the default id stays.
    if (!m.engine_) {
        m.engine_ = &engine;
        if (const auto* s = engine.service<AdSettings>()) m.AD_UNIT_ID = s->app_open;
    }
    return m;
}

bool AppOpenAdManager::IsAdAvailable() const {
    if (!ad) return false;
    const std::chrono::duration<double, std::ratio<3600>> age = clock() - loadTime;
    // Age is in fractional hours: an ad loaded 3 h 30 min ago gives 3.5 and is usable, one at
    // exactly 4.0 is not.
    return age.count() < kUsableHours;
}

void AppOpenAdManager::LoadAd() {
    AdNetwork* net = engine_->service<AdNetwork>();
    if (!net) {
        engine_->log().warn("no ad network in this run; the app-open ad is left out");
        return;
    }
    // alive_ dies with the manager, so a load that finishes later fails the lock and never touches
    // the dangling this.
    std::weak_ptr<bool> alive = alive_;
    net->load_app_open(AD_UNIT_ID, ScreenOrientation::Landscape, AdRequest{},
                       [this, alive](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
                           if (alive.lock()) OnLoaded(std::move(loaded), error);
                       });
}

void AppOpenAdManager::OnLoaded(std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
    // A failed load leaves any earlier ad and its loadTime as they were, and starts no new
    // attempt.
    if (error) {
        engine_->log().info("Failed to load the ad. (reason: " + error->message + ")");
        return;
    }
    ad = std::move(loaded);
    loadTime = clock();
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || isShowingAd) return;
    std::weak_ptr<bool> alive = alive_;
    // Wraps a handler with the same lifetime check; the variadic arguments let one wrapper serve
    // handlers with and without a parameter.
    auto guard = [this, alive](auto fn) {
        return [this, alive, fn](auto&&... args) {
            if (alive.lock()) (this->*fn)(args...);
        };
    };
    // The handlers must be in place before show(), or early events would be missed.
    ad->on_ad_closed = guard(&AppOpenAdManager::HandleAdDidDismissFullScreenContent);
    ad->on_ad_failed_to_show = guard(&AppOpenAdManager::HandleAdFailedToPresentFullScreenContent);
    ad->on_ad_opening = guard(&AppOpenAdManager::HandleAdDidPresentFullScreenContent);
    ad->on_ad_impression = guard(&AppOpenAdManager::HandleAdDidRecordImpression);
    ad->on_paid_event = guard(&AppOpenAdManager::HandlePaidEvent);
    ad->show();
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    engine_->log().info("Closed app open ad");
    // The shown ad is dropped before reloading, so IsAdAvailable stays false until the next load
    // succeeds.
    ad = nullptr;
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AdError& error) {
    engine_->log().info("Failed to present the ad (reason: " + error.message + ")");
    ad = nullptr;
    LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
    engine_->log().info("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression() {
    engine_->log().info("Recorded ad impression");
}

void AppOpenAdManager::HandlePaidEvent(const AdValue& value) {
    engine_->log().info("Received paid event. (currency: " + value.currency_code +
                        ", value: " + std::to_string(value.value));
}

void CallAppOpenAd::start() {
    AppOpenAdManager::Instance(engine()).LoadAd();
}

void CallAppOpenAd::on_app_pause(bool paused) {
    if (!paused) AppOpenAdManager::Instance(engine()).ShowAdIfAvailable();
}

}  // namespace ondrivel
