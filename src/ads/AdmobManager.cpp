/*
 * Requests banners, interstitials, rewarded and rewarded interstitial ads from the AdNetwork
 * service into three slots per kind, shows them and pays the player for watched ones. Request
 * methods mostly take no slot: they work on the one their kind's counter points to, so a caller
 * that wants a certain slot sets the counter first. Ad events return through handlers that move
 * counters, schedule retries or pay out. The loading panel and the coins go to the AdSceneHost of
 * the scene the preferences name. Analytics events take a separate path to their own service.
 */
#include "ads/AdmobManager.h"

#include <algorithm>

#include "ads/AdSceneHost.h"
#include "platform/analytics.h"
#include "platform/app.h"
#include "platform/log.h"
#include "progress/PrefKeys.h"
#include "progress/Wallet.h"

namespace ondrivel {

// Set by the first manager to awake and cleared when that one is destroyed, so it is null outside
// that span.
AdmobManager* AdmobManager::instance = nullptr;

namespace {

// Steps round the slots 0, 1, 2, 0. A value outside them comes back unchanged: -1 stays -1, and
// the request methods then do nothing for it.
std::int32_t next_slot(std::int32_t n) {
    return n >= 0 && n <= 1 ? n + 1 : n == 2 ? 0 : n;
}

bool in_slots(std::int32_t n) {
    return n >= 0 && n <= 2;
}

// Slot n's own unit of a kind of ad.
const std::string& of_slot(std::int32_t n, const std::string& unit0, const std::string& unit1,
                           const std::string& unit2) {
    // Any n other than 0 and 1 yields the third unit, so callers check the range first.
    return n == 0 ? unit0 : n == 1 ? unit1 : unit2;
}

// An ad's event handler calling `handle` on the manager. It reaches the manager through a
// reference that dies with it: an ad that outlives the manager (held by the network while it
// loads or shows) then calls nothing.
template <class... Args>
std::function<void(Args...)> to_manager(const Ref<AdmobManager>& self,
                                        void (AdmobManager::*handle)(Args...)) {
    return [self, handle](Args... args) {
        if (auto* m = self.get()) (m->*handle)(args...);
    };
}

}  // namespace

// Copies the configuration only. The ads, the retry state and the duplicate mark are not carried
// over, so a copy shares no ad object with its source and makes its own requests.
AdmobManager::AdmobManager(const AdmobManager& o)
    : Behaviour(o),
      ANDROID_BannerId0(o.ANDROID_BannerId0),
      ANDROID_BannerId1(o.ANDROID_BannerId1),
      ANDROID_BannerId2(o.ANDROID_BannerId2),
      ANDROID_InterstitialId0(o.ANDROID_InterstitialId0),
      ANDROID_InterstitialId1(o.ANDROID_InterstitialId1),
      ANDROID_InterstitialId2(o.ANDROID_InterstitialId2),
      ANDROID_RewardedIdMy0(o.ANDROID_RewardedIdMy0),
      ANDROID_RewardedIdMy1(o.ANDROID_RewardedIdMy1),
      ANDROID_RewardedIdMy2(o.ANDROID_RewardedIdMy2),
      ANDROID_RewardedInterstitialId0(o.ANDROID_RewardedInterstitialId0),
      ANDROID_RewardedInterstitialId1(o.ANDROID_RewardedInterstitialId1),
      ANDROID_RewardedInterstitialId2(o.ANDROID_RewardedInterstitialId2),
      bannerAdsize(o.bannerAdsize),
      bannerAdPosition(o.bannerAdPosition),
      loadBannerInStart(o.loadBannerInStart),
      testAds(o.testAds) {}

// The four counters are returned by reference into engine state, so assigning to the call's result
// moves the slot for every later request of that kind.
std::int32_t& AdmobManager::bannerNo() {
    return engine().state<AdSlotCounters>().bannerNo;
}
std::int32_t& AdmobManager::intersNo() {
    return engine().state<AdSlotCounters>().intersNo;
}
std::int32_t& AdmobManager::rewardBasedVideoNo() {
    return engine().state<AdSlotCounters>().rewardBasedVideoNo;
}
std::int32_t& AdmobManager::rewardInterBasedVideoNo() {
    return engine().state<AdSlotCounters>().rewardInterBasedVideoNo;
}

// ---- Set-up ----

void AdmobManager::awake() {
    // A second manager destroys its own object and leaves the first in charge. An instance already
    // being destroyed does not count, so the newcomer takes over from it.
    if (instance && instance != this && !instance->being_destroyed()) {
        duplicate_ = true;
        engine().destroy(game_object());
        return;
    }
    instance = this;
    // Only an object without a parent is marked to survive scene loads.
    if (!game_object().parent()) engine().keep_across_loads(game_object());
}

void AdmobManager::start() {
    // A duplicate must request nothing, even if it gets this far before its destruction takes
    // effect.
    if (duplicate_) return;
    // Read before the first request, because npa_request() puts this value into the requests
    // below.
    NpaValue = prefs().get_int(prefkeys::Npa, prefkeys::NpaDefault);
    // The empty callback means that nothing waits for the network to finish initializing; the
    // requests follow at once.
    if (AdNetwork* net = network()) net->initialize([] {});
    // The counter is the only way to tell RequestInterstitial which slot to fill, so it is set
    // before each call. The loop leaves it at 2.
    for (int n = 0; n < 3; ++n) {
        intersNo() = n;
        RequestInterstitial(false);
    }
    // The first banner needs both the stored privacy answer and the setting. Only one slot is
    // asked for, the one bannerNo() points to; the others come into play when a load fails.
    if (prefs().get_int(prefkeys::YesPrivacy, prefkeys::YesPrivacyDefault) == 1 &&
        loadBannerInStart)
        RequestBanner();
    // Same pattern as for the interstitials: all three slots are requested and the counter ends at
    // 2, unless a handler moves it later.
    for (int n = 0; n < 3; ++n) {
        rewardBasedVideoNo() = n;
        RequestRewardedVideo();
    }
    // Just one rewarded interstitial is requested, for the slot its counter already points to.
    RequestRewardedInterstitialVideo();
}

void AdmobManager::on_destroy() {
    // A duplicate is destroyed too, and without this test it would clear the pointer to the
    // manager still in use.
    if (instance == this) instance = nullptr;
}

// May return null, and warns when it does. Each caller must check and leave its ad out.
AdNetwork* AdmobManager::network() const {
    AdNetwork* net = engine().service<AdNetwork>();
    if (!net) log().warn("no ad network in this run; the ad is left out");
    return net;
}

AdRequest AdmobManager::npa_request() const {
    AdRequest r;
    // The extra travels as text, so an NpaValue of 1 is sent as "npa" = "1".
    r.add_extra("npa", std::to_string(NpaValue));
    return r;
}

// Returns the address of the slot itself, so a caller can put a new ad into it. Two empty cases
// differ: a null result means n is outside 0 to 2, while a null pointer inside the slot means no
// ad there yet.
std::shared_ptr<BannerView>* AdmobManager::banner_slot(int n) {
    std::array<std::shared_ptr<BannerView>*, 3> s{&bannerView0, &bannerView1, &bannerView2};
    return in_slots(n) ? s[static_cast<std::size_t>(n)] : nullptr;
}
std::shared_ptr<InterstitialAd>* AdmobManager::interstitial_slot(int n) {
    std::array<std::shared_ptr<InterstitialAd>*, 3> s{&interstitial0, &interstitial1,
                                                      &interstitial2};
    return in_slots(n) ? s[static_cast<std::size_t>(n)] : nullptr;
}
std::shared_ptr<RewardedAd>* AdmobManager::rewarded_slot(int n) {
    std::array<std::shared_ptr<RewardedAd>*, 3> s{&rewardBasedVideo0, &rewardBasedVideo1,
                                                  &rewardBasedVideo2};
    return in_slots(n) ? s[static_cast<std::size_t>(n)] : nullptr;
}
std::shared_ptr<RewardedInterstitialAd>* AdmobManager::rewarded_interstitial_slot(int n) {
    std::array<std::shared_ptr<RewardedInterstitialAd>*, 3> s{
        &rewardedInterstitialAd0, &rewardedInterstitialAd1, &rewardedInterstitialAd2};
    // As with the other slot lookups, loops over 0 to 2 may dereference the result unchecked; a
    // counter value must be tested first.
    return in_slots(n) ? s[static_cast<std::size_t>(n)] : nullptr;
}

// ---- Banners ----

void AdmobManager::attach_banner(const std::shared_ptr<BannerView>& view) {
    // The handlers hold this weak reference instead of the raw pointer, since the view can outlive
    // the manager.
    const Ref<AdmobManager> self(this);
    view->on_ad_loaded = to_manager(self, &AdmobManager::HandleAdLoaded);
    view->on_ad_failed_to_load = to_manager(self, &AdmobManager::HandleAdFailedToLoad);
    view->on_ad_opening = to_manager(self, &AdmobManager::HandleAdOpened);
    view->on_ad_closed = to_manager(self, &AdmobManager::HandleAdClosed);
}

std::string AdmobManager::banner_unit(std::int32_t n, AdNetwork& net) const {
    // Test mode uses the network's own unit for all three slots. Otherwise n must already be known
    // to lie in 0 to 2.
    return testAds ? net.test_unit(AdFormat::Banner)
                   : of_slot(n, ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2);
}

// The common part of the three RequestBanner overloads, which differ only in how `make` creates
// the view. `make` runs at most once, before this method returns, and only when both slot and
// network exist.
void AdmobManager::request_banner_view(
    const std::function<std::shared_ptr<BannerView>(int)>& make) {
    // Read once, so the slot that is emptied and the unit that `make` picks belong to the same
    // number.
    const int n = bannerNo();
    auto* slot = banner_slot(n);
    if (!slot) return;
    AdNetwork* net = network();
    if (!net) return;
    // The old view is destroyed explicitly: dropping the slot's pointer alone would not be enough
    // if someone else still held the view.
    if (*slot) (*slot)->destroy();
    *slot = make(n);
    // Handlers go on before load_ad, so no answer to the load can be missed.
    attach_banner(*slot);
    (*slot)->load_ad(npa_request());
}

void AdmobManager::RequestBanner() {
    // Fetched directly rather than through network(), which would warn twice when there is none.
    // The pointer may be null here, but the lambda that uses it runs only after
    // request_banner_view has checked the service.
    AdNetwork* net = engine().service<AdNetwork>();
    request_banner_view([&](int n) {
        const std::string unit = banner_unit(n, *net);
        AdSize size;
        switch (bannerAdsize) {
            case BannerAdSizes::IABMediumRectangle_300x250:
                size = AdSize::MediumRectangle();
                break;
            case BannerAdSizes::IABBanner_468x60:
                size = AdSize::IABBanner();
                break;
            case BannerAdSizes::Leaderboard_728x90:
                size = AdSize::Leaderboard();
                break;
            case BannerAdSizes::SmartBanner:
                size = AdSize::SmartBanner();
                break;
            // The standard banner, and the large one, which has no size of its own on this
            // network.
            default:
                size = AdSize::Banner();
                break;
        }
        return net->create_banner(unit, size, bannerAdPosition);
    });
}

void AdmobManager::RequestBanner(std::array<float, 2> custom_BannerSize,
                                 std::array<float, 2> custom_BannerPos) {
    AdNetwork* net = engine().service<AdNetwork>();
    request_banner_view([&](int n) {
        // The network has no test unit for a banner of a size in pixels.
        const std::string unit =
            of_slot(n, ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2);
        // The cast drops the fraction: a width of 320.9 becomes 320. The values must fit an int.
        const AdSize size{static_cast<int>(custom_BannerSize[0]),
                          static_cast<int>(custom_BannerSize[1]), false};
        // The position is cut to whole numbers in the same way and passed as x and y instead of an
        // anchor.
        return net->create_banner(unit, size, static_cast<int>(custom_BannerPos[0]),
                                  static_cast<int>(custom_BannerPos[1]));
    });
}

void AdmobManager::RequestBanner(AdSize BannerSize, AdPosition BannerPos, bool Hide) {
    AdNetwork* net = engine().service<AdNetwork>();
    // Stays false when the request stops early for a bad slot or a missing network; Hide then
    // touches no banner.
    bool made = false;
    request_banner_view([&](int n) {
        made = true;
        const std::string unit = banner_unit(n, *net);
        return net->create_banner(unit, BannerSize, BannerPos);
    });
    if (made && Hide) HideBannerAd();
}

// The banner the show, hide and destroy calls act on: the first slot that holds one.
BannerView* AdmobManager::current_banner() const {
    for (const auto* v : {&bannerView0, &bannerView1, &bannerView2})
        if (*v) return v->get();
    // With no banner in any slot the show, hide and destroy calls do nothing. The pointer returned
    // is still owned by its slot, so it must not be kept.
    return nullptr;
}

void AdmobManager::ShowBannerAd() {
    if (BannerView* v = current_banner()) v->show();
}

void AdmobManager::HideBannerAd() {
    log().info("Banner Hidden");
    if (BannerView* v = current_banner()) v->hide();
}

void AdmobManager::DestroyBannerAd() {
    if (BannerView* v = current_banner()) v->destroy();
}

void AdmobManager::HandleAdLoaded() {
    log().info("HandleAdLoaded event received ");
    // One success ends the run of failures, so the next failure starts again with a quick retry
    // and the shortest wait.
    banner_failures_ = 0;
    banner_backoff_ = 0.0;
}

void AdmobManager::HandleAdFailedToLoad(const AdError& /*error*/) {
    log().info("HandleFailedToReceiveAd event received with message: ");
    // Moved even when a retry is already waiting: that retry reads the counter only when it runs
    // and so asks for the newest slot.
    bannerNo() = next_slot(bannerNo());
    ++banner_failures_;
    // The next slot is asked for from a later frame, never from inside this callback, and after
    // every whole round of failed slots the wait grows, so an offline device is not flooded.
    if (banner_retry_) return;
    double delay = 0.0;
    // Failures 1 and 2 retry on the next frame and failure 3 waits kBannerBackoffFirst. Failures 4
    // and 5 are quick again, and failure 6 waits twice the first delay. The doubling goes on every
    // third failure up to kBannerBackoffMax.
    if (banner_failures_ % 3 == 0) {
        banner_backoff_ = banner_backoff_ <= 0.0
                              ? kBannerBackoffFirst
                              : std::min(banner_backoff_ * 2.0, kBannerBackoffMax);
        delay = banner_backoff_;
    }
    // A nonzero value marks a retry as pending and keeps a second one from starting.
    banner_retry_ = start_routine(retry_banner(delay));
}

Routine AdmobManager::retry_banner(double delay) {
    // Both branches suspend at least once, so the caller has stored the routine in banner_retry_
    // before it is cleared below.
    if (delay > 0.0)
        co_await WaitRealSeconds{delay};
    else
        co_await WaitNextFrame{};
    // Cleared before the request, so that a failure of this new load can schedule the next retry.
    banner_retry_ = 0;
    RequestBanner();
}

void AdmobManager::HandleAdOpened() {
    log().info("HandleAdOpened event received");
}

void AdmobManager::HandleAdClosed() {
    log().info("HandleAdClosed event received");
}

// ---- Interstitials ----

void AdmobManager::RequestInterstitial(bool showInstantly) {
    // The slot comes from the counter; a value outside 0 to 2 ends the call without a request.
    const int n = intersNo();
    auto* slot = interstitial_slot(n);
    if (!slot) return;
    log().info("<color=red>Request: </color> " + std::to_string(n));
    AdNetwork* net = network();
    if (!net) return;
    // The slot's previous ad is given up here whether or not it was ever shown, so a repeated
    // request costs an ad that was already loaded.
    if (*slot) (*slot)->destroy();
    const std::string unit = testAds ? net->test_unit(AdFormat::Interstitial)
                                     : of_slot(n, ANDROID_InterstitialId0, ANDROID_InterstitialId1,
                                               ANDROID_InterstitialId2);
    *slot = net->create_interstitial(unit);
    // All handlers are in place before load_ad, as for banners.
    Ref<AdmobManager> self(this);
    auto& ad = **slot;
    ad.on_ad_loaded = to_manager(self, &AdmobManager::HandleInterstitialLoaded);
    ad.on_ad_failed_to_load = to_manager(self, &AdmobManager::HandleInterstitialFailedToLoad);
    ad.on_ad_opening = to_manager(self, &AdmobManager::HandleInterstitialOpened);
    ad.on_ad_closed = to_manager(self, &AdmobManager::HandleInterstitialClosed);
    ad.load_ad(npa_request());
    if (showInstantly) ad.show();
}

void AdmobManager::ShowInterstitial() {
    log().info("Interstitial");
    // Lower slots win: if 1 and 2 are both loaded, slot 1 is shown. The ad does not appear inside
    // this call; the routine started here puts up the panel first.
    for (int n = 0; n < 3; ++n) {
        auto& ad = *interstitial_slot(n);
        if (ad && ad->is_loaded()) {
            log().info("<color=red>Show: </color> " + std::to_string(n));
            start_routine(n == 0 ? wait_advert0() : n == 1 ? wait_advert1() : wait_advert2());
            return;
        }
    }
    // Nothing was loaded, so nothing is shown this time. The slot intersNo() points to is
    // requested again for a later call.
    RequestInterstitial(false);
}

AdSceneHost* AdmobManager::scene_host() {
    // Looked up at each call, because the preference and the registered host change with the
    // scene. The result may be null and should not be stored.
    const bool menu = prefs().get_int(prefkeys::MainMenu, prefkeys::MainMenuDefault) == 1;
    return AdSceneHosts::of(engine()).host(menu ? AdScene::Menu : AdScene::Gameplay);
}

void AdmobManager::show_advert_panel(bool shown) {
    // Showing and hiding each find the host anew, so if the scene changes in between, the hide
    // goes to the new scene's host and not to one that is gone.
    if (AdSceneHost* host = scene_host()) {
        host->show_loading_advert(shown);
    } else {
        log().info("no loading-advert panel in this scene; the ad shows without it");
    }
}

// Timeline in real seconds: the panel goes up at 0, the ad is shown at 2, the panel comes down at
// 3 and the slot is requested again at 5. n must be 0 to 2, as the slot is dereferenced unchecked.
Routine AdmobManager::wait_advert(int n) {
    // Counts the sequences now under way; the matching decrement is the last step, after the new
    // request.
    ++ad_sequences_;
    show_advert_panel(true);
    co_await WaitRealSeconds{2.0};
    // The slot is read again after the wait, since its content may have changed in those two
    // seconds.
    if (auto& ad = *interstitial_slot(n)) ad->show();
    co_await WaitRealSeconds{1.0};
    show_advert_panel(false);
    co_await WaitRealSeconds{2.0};
    // Points the counter at the slot just used, so that the request refills this one and not
    // whichever was asked for last.
    intersNo() = n;
    RequestInterstitial(false);
    --ad_sequences_;
}

void AdmobManager::HandleInterstitialLoaded() {
    log().info("HandleInterstitialLoaded event received");
}
// A failed load neither moves the counter nor asks again. ShowInterstitial passes over slots that
// are not loaded and makes a new request when it finds none.
void AdmobManager::HandleInterstitialFailedToLoad(const AdError& /*error*/) {
    log().info("HandleInterstitialFailedToLoad event received with message: ");
}
void AdmobManager::HandleInterstitialOpened() {
    log().info("HandleInterstitialOpened event received");
}
void AdmobManager::HandleInterstitialClosed() {
    log().info("HandleInterstitialClosed event received");
}

// ---- Rewarded ads ----

void AdmobManager::RequestRewardedVideo() {
    log().info("Request Reward");
    // Unlike the interstitial request, this one replaces the slot's ad without destroying it,
    // because ShowRewardBasedVideo calls it while the old ad is on screen.
    const int n = rewardBasedVideoNo();
    if (auto* slot = rewarded_slot(n)) {
        log().info("<color=red>Rewarded Video Request: </color> " + std::to_string(n));
        if (AdNetwork* net = network()) {
            adUnitId = testAds ? net->test_unit(AdFormat::Rewarded)
                               : of_slot(n, ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1,
                                         ANDROID_RewardedIdMy2);
            *slot = net->create_rewarded(adUnitId);
            (*slot)->load_ad(npa_request());
        }
    }
    // Runs after load_ad; the test network delivers its answers from a later frame step, so the
    // handlers are there in time. Without a network this merely sets them again on the ad already
    // in the slot, if there is one.
    RegisterRewardEvents();
}

void AdmobManager::RegisterRewardEvents() {
    auto* slot = rewarded_slot(rewardBasedVideoNo());
    if (!slot || !*slot) return;
    Ref<AdmobManager> self(this);
    auto& ad = **slot;
    ad.on_ad_loaded = to_manager(self, &AdmobManager::HandleRewardedAdLoaded);
    ad.on_ad_failed_to_load = to_manager(self, &AdmobManager::HandleRewardedAdFailedToLoad);
    ad.on_ad_opening = to_manager(self, &AdmobManager::HandleRewardedAdOpening);
    ad.on_ad_failed_to_show = to_manager(self, &AdmobManager::HandleRewardedAdFailedToShow);
    ad.on_user_earned_reward = to_manager(self, &AdmobManager::HandleUserEarnedReward);
    ad.on_ad_closed = to_manager(self, &AdmobManager::HandleRewardedAdClosed);
}

bool AdmobManager::IsVideoAdReady0() const {
    // An empty slot counts as not ready, as does an ad still loading.
    return rewardBasedVideo0 && rewardBasedVideo0->is_loaded();
}
bool AdmobManager::IsVideoAdReady1() const {
    return rewardBasedVideo1 && rewardBasedVideo1->is_loaded();
}
bool AdmobManager::IsVideoAdReady2() const {
    return rewardBasedVideo2 && rewardBasedVideo2->is_loaded();
}

void AdmobManager::ShowRewardBasedVideo() {
    // Offline, the call ends before any ad is tried, even one already loaded.
    if (app().reachability() == Reachability::NotReachable) return;
    const bool ready[3] = {IsVideoAdReady0(), IsVideoAdReady1(), IsVideoAdReady2()};
    for (int n = 0; n < 3; ++n) {
        if (!ready[n]) continue;
        // Makes the request below refill the slot being emptied. If only slot 1 is ready, the
        // counter becomes 1, that ad is shown and a new one starts loading into slot 1.
        rewardBasedVideoNo() = n;
        // The shown ad keeps its handlers while a fresh object takes its slot.
        std::shared_ptr<RewardedAd> shown = *rewarded_slot(n);
        shown->show();
        RequestRewardedVideo();
        log().info("<color=red>Rewarded Video Show: </color> " + std::to_string(n));
        return;
    }
    // The fallback when no video is ready: a stored rewarded interstitial is shown, and if there
    // is none, one is requested for a later call.
    if (!show_rewarded_interstitial()) RequestRewardedInterstitialVideo();
}

void AdmobManager::RequestRewardedInterstitialVideo() {
    const int n = rewardInterBasedVideoNo();
    // Checked here because of_slot would silently give the third unit for a bad number.
    if (!in_slots(n)) return;
    // This field is shared with RequestRewardedVideo and holds just the unit of the latest request
    // of either kind.
    adUnitId = of_slot(n, ANDROID_RewardedInterstitialId0, ANDROID_RewardedInterstitialId1,
                       ANDROID_RewardedInterstitialId2);
    AdNetwork* net = network();
    if (!net) return;
    Ref<AdmobManager> self(this);
    // There is no ad object yet to attach handlers to: the network hands over a loaded ad or an
    // error through this callback, which does nothing once the manager is gone.
    net->load_rewarded_interstitial(
        adUnitId, AdRequest{},
        [self](std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error) {
            if (auto* m = self.get()) m->AdLoadCallback(std::move(ad), error);
        });
}

void AdmobManager::AdLoadCallback(std::shared_ptr<RewardedInterstitialAd> ad,
                                  const AdError* error) {
    // On failure the slot keeps what it had and the counter stays; no new request is made from
    // here.
    if (error || !ad) return;
    // The slot is chosen by the counter as it stands when the answer arrives, not as it stood at
    // the request.
    auto* slot = rewarded_interstitial_slot(rewardInterBasedVideoNo());
    if (!slot) return;
    *slot = std::move(ad);
    Ref<AdmobManager> self(this);
    auto& a = **slot;
    a.on_ad_failed_to_show = to_manager(self, &AdmobManager::HandleAdFailedToPresent);
    a.on_ad_opening = to_manager(self, &AdmobManager::HandleAdDidPresent);
    a.on_ad_closed = to_manager(self, &AdmobManager::HandleAdDidDismiss);
    a.on_paid_event = to_manager(self, &AdmobManager::HandlePaidEvent);
}

void AdmobManager::ShowRewardedInterstitialAd() {
    show_rewarded_interstitial();
}

bool AdmobManager::show_rewarded_interstitial() {
    // Needs no is_loaded test: AdLoadCallback stores only ads that arrived without an error, so a
    // filled slot means a loaded one.
    for (int n = 0; n < 3; ++n) {
        auto& ad = *rewarded_interstitial_slot(n);
        if (!ad) continue;
        // For this kind the reward handler is passed with the show call, while a rewarded video
        // has it attached beforehand.
        ad->show(to_manager(Ref<AdmobManager>(this), &AdmobManager::userEarnedRewardCallback));
        // True means an ad was asked to show, not that it appeared; a failure is reported later to
        // HandleAdFailedToPresent.
        return true;
    }
    return false;
}

void AdmobManager::HandleUserEarnedReward(const Reward& /*reward*/) {
    // The payout comes first and does not depend on the Reward passed in: what the player gets is
    // decided by the stored options in GiveReward.
    AllRewardsOnWatchingRewardedAds();
    RequestRewardedVideo();
    log().info("Reward");
}

void AdmobManager::userEarnedRewardCallback(const Reward& /*reward*/) {
    AllRewardsOnWatchingRewardedAds();
}

void AdmobManager::AllRewardsOnWatchingRewardedAds() {
    GiveReward();
}

void AdmobManager::GiveReward() {
    // The two options are independent. With both at 1 the player gets the car unlock and the
    // coins, with neither nothing is paid. Both are only read here.
    if (prefs().get_int(prefkeys::AdForCar, prefkeys::RewardOptionDefault) == 1)
        prefs().set_int(prefkeys::VideoUnlock, 1);
    if (prefs().get_int(prefkeys::AdForCoins, prefkeys::RewardOptionDefault) == 1) {
        // Either the host or the Wallet branch below pays, never both, so one reward cannot give
        // the coins twice.
        if (AdSceneHost* host = scene_host()) {
            host->grant_reward_coins();
        } else {
            // The coins go into the store even with no scene to take them: the player watched
            // to the end.
            log().info("reward coins paid with the garage closed");
            Wallet(prefs()).add_reward_video_coins();
        }
    }
}

void AdmobManager::HandleRewardedAdLoaded() {
    log().info("HandleRewardedAdLoaded event received");
}
void AdmobManager::HandleRewardedAdFailedToLoad(const AdError& /*error*/) {
    log().info("HandleRewardedAdFailedToLoad event received with message: ");
    // Only the counter moves, for example from 2 to 0; the next RequestRewardedVideo that does not
    // set it first uses the new slot.
    rewardBasedVideoNo() = next_slot(rewardBasedVideoNo());
}
void AdmobManager::HandleRewardedAdOpening() {
    log().info("HandleRewardedAdOpening event received");
}
void AdmobManager::HandleRewardedAdFailedToShow(const AdError& /*error*/) {
    log().info("HandleRewardedAdFailedToShow event received with message: ");
}
void AdmobManager::HandleRewardedAdClosed() {
    log().info("HandleRewardedAdClosed event received");
}
void AdmobManager::HandleAdFailedToPresent(const AdError& /*error*/) {
    log().info("Rewarded interstitial ad has failed to present.");
    // Moved before the request, so the next try uses another slot's unit: after a failure with the
    // counter at 0, unit 1 is asked for.
    rewardInterBasedVideoNo() = next_slot(rewardInterBasedVideoNo());
    RequestRewardedInterstitialVideo();
}
void AdmobManager::HandleAdDidPresent() {
    log().info("Rewarded interstitial ad has presented.");
}
void AdmobManager::HandleAdDidDismiss() {
    log().info("Rewarded interstitial ad has dismissed presentation.");
}
void AdmobManager::HandlePaidEvent(const AdValue& /*value*/) {
    // Logged only; the player's reward comes through userEarnedRewardCallback.
    log().info("Rewarded interstitial ad has received a paid event.");
}

// ---- Analytics ----

void AdmobManager::log_analytics(const std::string& name,
                                 std::initializer_list<std::string> pairs) {
    Analytics* sink = engine().service<Analytics>();
    // Without an analytics service the event is dropped without a warning.
    if (!sink) return;
    AnalyticsParameters params;
    // `pairs` must alternate names and values and have an even length, since each step reads two
    // strings: {p1, v1, p2, v2} gives (p1, v1) and (p2, v2). An odd count would read past the end.
    for (auto it = pairs.begin(); it != pairs.end(); it += 2) params.emplace_back(*it, *(it + 1));
    sink->log_event(name, params);
}

// This and the wrappers below differ only in the number of pairs. Their signatures demand a value
// for every name, which keeps the list even.
void AdmobManager::OneParamAnalyticsFunc(S e, S p1, S v1) {
    log_analytics(e, {p1, v1});
}
void AdmobManager::TwoParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2) {
    log_analytics(e, {p1, v1, p2, v2});
}
void AdmobManager::ThreeParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3) {
    log_analytics(e, {p1, v1, p2, v2, p3, v3});
}
void AdmobManager::FourParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3, S p4, S v4) {
    log_analytics(e, {p1, v1, p2, v2, p3, v3, p4, v4});
}
void AdmobManager::FiveParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3, S p4, S v4, S p5,
                                          S v5) {
    log_analytics(e, {p1, v1, p2, v2, p3, v3, p4, v4, p5, v5});
}
void AdmobManager::SixParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3, S p4, S v4, S p5,
                                         S v5, S p6, S v6) {
    log_analytics(e, {p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6});
}
void AdmobManager::SevenParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3, S p4, S v4,
                                           S p5, S v5, S p6, S v6, S p7, S v7) {
    log_analytics(e, {p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6, p7, v7});
}
void AdmobManager::EightParamAnalyticsFunc(S e, S p1, S v1, S p2, S v2, S p3, S v3, S p4, S v4,
                                           S p5, S v5, S p6, S v6, S p7, S v7, S p8, S v8) {
    // Sixteen strings here become eight parameters, in the order of the arguments.
    log_analytics(e, {p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6, p7, v7, p8, v8});
}

}  // namespace ondrivel
