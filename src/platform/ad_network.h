#pragma once
// The mobile ad network as the game sees it, shaped like a mobile ad SDK: initialise once, then
// create ad objects for ad units and load them with a request that carries string extras.
//
// Ownership: whoever creates an ad object holds it by shared_ptr; the network keeps only weak
// references, so dropping the last holder cancels whatever that ad still had pending.
// Thread and clock: main thread only. Every callback is delivered on the main thread inside the
// frame loop, never from inside the call that caused it (a load that fails at once still
// reports in a later frame), so a handler may safely start the next request.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrivel {

// Extras in the order they were added; a key added twice is sent twice.
struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;
    AdRequest& add_extra(std::string key, std::string value) {
        extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
};

// Anchors on the screen, in the order of the ad network's values 0 to 6.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Sizes in the network's screen units. A smart banner is as wide as the screen and as high as
// the network chooses for it.
struct AdSize {
    int width = 0;
    int height = 0;
    bool smart = false;

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    static AdSize IABBanner() { return {468, 60, false}; }
    static AdSize Leaderboard() { return {728, 90, false}; }
    static AdSize SmartBanner() { return {0, 0, true}; }
    bool operator==(const AdSize&) const = default;
};

// Room a screen's layout leaves at its bottom for a standard banner there (50 units of the ad's
// canvas, which has the default scale): more than 50, as a box on a canvas shrunk to show it
// whole on a 21:9 window counts about a quarter more units than the ad's canvas.
inline constexpr float kBottomBannerClearance = 66.0f;

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
enum class ScreenOrientation { Portrait, Landscape };

struct AdError {
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0.0;
};
// What an impression earned: ISO currency code and value in millionths of it.
struct AdValue {
    std::string currency_code;
    std::int64_t value = 0;
};

// A banner strip. It shows itself once loaded, until hidden or destroyed.
class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void load_ad(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Takes it off the screen for good; later calls on it do nothing.
    virtual void destroy() = 0;

    std::function<void()> on_ad_loaded;
    std::function<void(const AdError&)> on_ad_failed_to_load;
    std::function<void()> on_ad_opening;
    std::function<void()> on_ad_closed;
};

// Events of every full-screen ad; each format fills those it has.
struct FullScreenEvents {
    std::function<void()> on_ad_loaded;
    std::function<void(const AdError&)> on_ad_failed_to_load;
    std::function<void()> on_ad_opening;  // also "presented"
    std::function<void(const AdError&)> on_ad_failed_to_show;
    std::function<void()> on_ad_closed;  // also "dismissed"
    std::function<void()> on_ad_impression;
    std::function<void(const AdValue&)> on_paid_event;
};

class InterstitialAd : public FullScreenEvents {
  public:
    virtual ~InterstitialAd() = default;
    virtual void load_ad(const AdRequest& request) = 0;
    // True from a finished load until the ad is asked to show.
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class RewardedAd : public FullScreenEvents {
  public:
    virtual ~RewardedAd() = default;
    virtual void load_ad(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

    // Only once the player has watched to the end; never on an early close.
    std::function<void(const Reward&)> on_user_earned_reward;
};

// Rewarded interstitials and app-open ads arrive loaded, through a load callback.
class RewardedInterstitialAd : public FullScreenEvents {
  public:
    virtual ~RewardedInterstitialAd() = default;
    virtual void show(std::function<void(const Reward&)> user_earned_reward) = 0;
    virtual void destroy() = 0;
};

class AppOpenAd : public FullScreenEvents {
  public:
    virtual ~AppOpenAd() = default;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// Installed as an engine service (engine().service<AdNetwork>()); absent where a run has no ads.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;

    // Starts the SDK; `done` runs in a later frame. Requests made before that are queued.
    virtual void initialize(std::function<void()> done) = 0;
    // The network's published test unit of a format.
    virtual std::string test_unit(AdFormat format) const = 0;

    virtual std::shared_ptr<BannerView> create_banner(const std::string& unit, AdSize size,
                                                      AdPosition position) = 0;
    // At a screen position in pixels from the top left.
    virtual std::shared_ptr<BannerView> create_banner(const std::string& unit, AdSize size, int x,
                                                      int y) = 0;
    virtual std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit) = 0;
    virtual std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit) = 0;

    // `done` gets the ad, or null and an error.
    using RewardedInterstitialLoaded =
        std::function<void(std::shared_ptr<RewardedInterstitialAd>, const AdError*)>;
    virtual void load_rewarded_interstitial(const std::string& unit, const AdRequest& request,
                                            RewardedInterstitialLoaded done) = 0;
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)>;
    virtual void load_app_open(const std::string& unit, ScreenOrientation orientation,
                               const AdRequest& request, AppOpenLoaded done) = 0;
};

}  // namespace ondrivel
