#pragma once
// The game's one long-lived ad manager: banners, interstitials with their timed ad sequence,
// rewarded videos and rewarded interstitials in three slots each, the reward payout, and the
// analytics wrappers. The first one created publishes itself in `instance` and survives every
// scene load; any later copy removes its own object and changes nothing.
//
// Main thread only. Ad network callbacks arrive inside the frame loop. The ad sequence waits in
// real time, so it runs on while the game is paused. The slot counters are class-wide in the
// game's sense: shared by every manager of one engine and kept across scene loads (engine
// state, so two engines in one test process never share them).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ad_network.h"
#include "platform/component.h"
#include "platform/scheduler.h"

namespace ondrivel {

class AdSceneHost;

enum class BannerAdSizes {
    StandardBanner_320x50 = 0,
    LargeBanner_320x100 = 1,
    IABMediumRectangle_300x250 = 2,
    IABBanner_468x60 = 3,
    Leaderboard_728x90 = 4,
    SmartBanner = 5
};

// The counters every manager of an engine shares.
struct AdSlotCounters {
    std::int32_t bannerNo = 0;
    std::int32_t intersNo = 0;
    std::int32_t rewardBasedVideoNo = 0;
    std::int32_t rewardInterBasedVideoNo = 0;
};

class AdmobManager : public Behaviour<AdmobManager> {
  public:
    AdmobManager() = default;
    AdmobManager(const AdmobManager& o);

    // The live manager; null before the first one wakes and after it goes.
    static AdmobManager* instance;

    // Configuration (app settings, filled in by the scene builder).
    std::string ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2;
    std::string ANDROID_InterstitialId0, ANDROID_InterstitialId1, ANDROID_InterstitialId2;
    std::string ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1, ANDROID_RewardedIdMy2;
    std::string ANDROID_RewardedInterstitialId0, ANDROID_RewardedInterstitialId1,
        ANDROID_RewardedInterstitialId2;
    BannerAdSizes bannerAdsize = BannerAdSizes::StandardBanner_320x50;
    AdPosition bannerAdPosition = AdPosition::Bottom;
    bool loadBannerInStart = true;
    bool testAds = false;

    // Run-time state.
    std::int32_t NpaValue = 1;
    std::shared_ptr<BannerView> bannerView0, bannerView1, bannerView2;
    std::shared_ptr<InterstitialAd> interstitial0, interstitial1, interstitial2;
    std::shared_ptr<RewardedAd> rewardBasedVideo0, rewardBasedVideo1, rewardBasedVideo2;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd0, rewardedInterstitialAd1,
        rewardedInterstitialAd2;
    std::string adUnitId;

    std::int32_t& bannerNo();
    std::int32_t& intersNo();
    std::int32_t& rewardBasedVideoNo();
    std::int32_t& rewardInterBasedVideoNo();

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Banners.
    void RequestBanner();
    void RequestBanner(std::array<float, 2> custom_BannerSize,
                       std::array<float, 2> custom_BannerPos);
    void RequestBanner(AdSize BannerSize, AdPosition BannerPos, bool Hide);
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    BannerView* current_banner() const;
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const AdError& error);
    void HandleAdOpened();
    void HandleAdClosed();

    // Interstitials.
    void RequestInterstitial(bool showInstantly);
    void ShowInterstitial();
    Routine wait_advert0() { return wait_advert(0); }
    Routine wait_advert1() { return wait_advert(1); }
    Routine wait_advert2() { return wait_advert(2); }
    // Ad sequences under way: each runs 5 s of real time from its call to the new load.
    int ad_sequences_running() const { return ad_sequences_; }
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const AdError& error);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();

    // Rewarded ads.
    void ShowRewardBasedVideo();
    void RequestRewardedVideo();
    void RegisterRewardEvents();
    bool IsVideoAdReady0() const;
    bool IsVideoAdReady1() const;
    bool IsVideoAdReady2() const;
    void RequestRewardedInterstitialVideo();
    void AdLoadCallback(std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error);
    void ShowRewardedInterstitialAd();
    void HandleUserEarnedReward(const Reward& reward);
    void userEarnedRewardCallback(const Reward& reward);
    void AllRewardsOnWatchingRewardedAds();
    void GiveReward();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const AdError& error);
    void HandleRewardedAdClosed();
    void HandleAdFailedToPresent(const AdError& error);
    void HandleAdDidPresent();
    void HandleAdDidDismiss();
    void HandlePaidEvent(const AdValue& value);

    // Analytics: an event with k name/value parameters, in argument order.
    using S = const std::string&;
    void OneParamAnalyticsFunc(S EventName, S param1, S param1Value);
    void TwoParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value);
    void ThreeParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                 S param3, S param3Value);
    void FourParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                S param3, S param3Value, S param4, S param4Value);
    void FiveParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                S param3, S param3Value, S param4, S param4Value, S param5,
                                S param5Value);
    void SixParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                               S param3, S param3Value, S param4, S param4Value, S param5,
                               S param5Value, S param6, S param6Value);
    void SevenParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                 S param3, S param3Value, S param4, S param4Value, S param5,
                                 S param5Value, S param6, S param6Value, S param7, S param7Value);
    void EightParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                 S param3, S param3Value, S param4, S param4Value, S param5,
                                 S param5Value, S param6, S param6Value, S param7, S param7Value,
                                 S param8, S param8Value);

    // Banner retries after a whole round of failed slots wait this long, doubling up to the cap.
    static constexpr double kBannerBackoffFirst = 2.0;
    static constexpr double kBannerBackoffMax = 64.0;
    int banner_failures_in_a_row() const { return banner_failures_; }
    bool banner_retry_pending() const { return banner_retry_ != 0; }

  private:
    AdNetwork* network() const;
    AdRequest npa_request() const;
    std::shared_ptr<BannerView>* banner_slot(int n);
    std::shared_ptr<InterstitialAd>* interstitial_slot(int n);
    std::shared_ptr<RewardedAd>* rewarded_slot(int n);
    std::shared_ptr<RewardedInterstitialAd>* rewarded_interstitial_slot(int n);
    void attach_banner(const std::shared_ptr<BannerView>& view);
    // Slot n's banner unit, or the network's test unit in test mode.
    std::string banner_unit(std::int32_t n, AdNetwork& net) const;
    // Shows the rewarded interstitial of the first slot that holds one; false when none does.
    bool show_rewarded_interstitial();
    void request_banner_view(const std::function<std::shared_ptr<BannerView>(int)>& make);
    void log_analytics(const std::string& name, std::initializer_list<std::string> pairs);
    // The running scene's host, as "MainMenu" names it; null when that scene's controller is
    // not alive (the ad test scene, or between scenes).
    AdSceneHost* scene_host();
    void show_advert_panel(bool shown);
    Routine wait_advert(int n);
    Routine retry_banner(double delay);

    bool duplicate_ = false;
    int ad_sequences_ = 0;
    int banner_failures_ = 0;
    double banner_backoff_ = 0.0;
    std::uint64_t banner_retry_ = 0;
};

}  // namespace ondrivel
