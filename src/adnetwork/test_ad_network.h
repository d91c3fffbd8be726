#pragma once
// The test ad network behind platform/ad_network.h: it behaves like a mobile ad SDK without
// talking to anyone. Loads fill or fail after a latency (fill rate per format, a no-network
// switch), shows put the ad on screen as UI overlays when a UiSystem is installed, and every
// request and show can be appended to a JSON-lines ad log.
//
// Ownership: one per engine, installed by its owner as the AdNetwork service; it makes a
// persistent driver object "AdNetwork" whose per-frame step delivers every callback, so all of
// them arrive on the main thread inside the frame loop, never inside the call that caused them.
// Ad objects hold only a weak link back: they outlive the network harmlessly.
// Clock: the engine's real clock (simulated headless), so ads go on during a pause.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ad_network.h"
#include "platform/object.h"

namespace ondrivel {

struct TestAdNetworkSettings {
    // Chance that a load fills, per AdFormat (banner, interstitial, rewarded, rewarded
    // interstitial, app-open).
    double fill_rate[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
    double latency = 0.5;     // real seconds from a load to its answer
    bool no_network = false;  // every load fails as if offline
    std::uint32_t seed = 1;   // of the fill draws, so a run can be repeated
    // Headless nobody presses close: a shown ad closes itself after this long (a rewarded one
    // not before it has paid).
    bool auto_close = true;
    double auto_close_after = 1.0;
    double interstitial_close_delay = 2.0;  // until the close button appears
    double rewarded_countdown = 5.0;        // watched to the end after this long
};

// One line of the ad log.
struct AdLogEntry {
    double t = 0.0;
    std::string op;  // "request" or "show"
    AdFormat format = AdFormat::Banner;
    std::string unit;
    std::vector<std::pair<std::string, std::string>> extras;
};

// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
const char* ad_format_name(AdFormat format);

class TestAdNetwork : public AdNetwork {
  public:
    // `ad_log`: a file to append the log lines to; empty for none.
    TestAdNetwork(Engine& engine, TestAdNetworkSettings settings,
                  std::filesystem::path ad_log = {});
    ~TestAdNetwork() override;
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

    void initialize(std::function<void()> done) override;
    std::string test_unit(AdFormat format) const override;
    std::shared_ptr<BannerView> create_banner(const std::string& unit, AdSize size,
                                              AdPosition position) override;
    std::shared_ptr<BannerView> create_banner(const std::string& unit, AdSize size, int x,
                                              int y) override;
    std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit) override;
    std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit) override;
    void load_rewarded_interstitial(const std::string& unit, const AdRequest& request,
                                    RewardedInterstitialLoaded done) override;
    void load_app_open(const std::string& unit, ScreenOrientation orientation,
                       const AdRequest& request, AppOpenLoaded done) override;

    // Settings may change between loads (tests, the test panel).
    TestAdNetworkSettings& settings();
    // Every request and show so far, in order.
    const std::vector<AdLogEntry>& history() const;
    // Full-screen ads on screen now.
    int showing() const;
    // The player closes the topmost full-screen ad now (a rewarded one pays only if its
    // countdown is over). False when none is showing.
    bool close_top();
    // Banners loaded and not hidden or destroyed.
    int visible_banners() const;

    // Driver side: delivers what is due. Called once per frame.
    void tick();

    struct Core;

  private:
    std::shared_ptr<Core> core_;
    Ref<GameObject> driver_;
};

}  // namespace ondrivel
