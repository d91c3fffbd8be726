#pragma once
// App-open ads: AppOpenAdManager owns the one loaded app-open ad, counts it usable for four
// hours after it loaded (UTC) and loads the next one after each show; CallAppOpenAd loads one
// when it starts and asks for it to be shown whenever the app resumes.
//
// AppOpenAdManager is made on first use and lives as long as the engine (engine state, so
// each engine of a test process has its own). Main thread only. The clock is injectable so a
// test can age an ad by hours without waiting.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/ad_network.h"
#include "platform/component.h"

namespace ondrivel {

class AppOpenAdManager {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The engine's single instance, made on first use.
    static AppOpenAdManager& Instance(Engine& engine);

    std::string AD_UNIT_ID = "ondrivel/app_open";
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;
    std::chrono::system_clock::time_point loadTime{};
    Clock clock = [] { return std::chrono::system_clock::now(); };

    bool IsAdAvailable() const;
    void LoadAd();
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const AdValue& value);
    void OnLoaded(std::shared_ptr<AppOpenAd> loaded, const AdError* error);

    static constexpr double kUsableHours = 4.0;

  private:
    Engine* engine_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CallAppOpenAd : public Behaviour<CallAppOpenAd> {
  public:
    void start() override;
    void on_app_pause(bool paused) override;
};

}  // namespace ondrivel
