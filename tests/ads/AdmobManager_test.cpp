/*
 * Starts the ad manager against a simulated ad network and checks which ad requests, shows,
 * payouts and counter values follow. Preferences, settings and fill rates that the start sequence
 * reads have to be set before launch(), which starts the manager and returns it. A test then calls
 * the manager, advances real time with run_real and reads the network's history. The start already
 * makes requests of its own, so many checks compare with a count taken just before the action. The
 * timing checks rest on two sequences: an interstitial shows at 2 s, uncovers at 3 s and reloads
 * at 5 s, and a rewarded ad pays out at about 5 s.
 */
#include "ads/AdmobManager.h"

#include <utility>

#include "ad_fixture.h"
#include "ads/AdsPersonlize.h"
#include "frontend/Vehicle_selection.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"

namespace ondrivel::test {

using Extras = std::vector<std::pair<std::string, std::string>>;

TEST_F(AdTest, FreshInstallSendsNpaOneOnBannerInterstitialAndRewardedOnly) {
    prefs->set_int(prefkeys::YesPrivacy, 1);  // so that the start asks for a banner too
    fill(AdFormat::Rewarded, 0.0);            // nothing to show: the fall-back asks for more
    AdmobManager& m = launch();
    m.ShowRewardBasedVideo();
    runner.run_frames(2);
    const Extras npa1 = {{"npa", "1"}};
    const struct {
        AdFormat format;
        Extras extras;
        std::size_t at_least;
    } cases[] = {
        {AdFormat::Banner, npa1, 1},
        {AdFormat::Interstitial, npa1, 3},
        {AdFormat::Rewarded, npa1, 3},
        {AdFormat::RewardedInterstitial, {}, 1},
    };
    // The size check comes first because an empty list would pass the inner loop without testing
    // anything. The loop then looks at each recorded request, those of the start included, so a
    // single one with the wrong extras fails.
    for (const auto& c : cases) {
        const auto r = requests(c.format);
        EXPECT_GE(r.size(), c.at_least) << ad_format_name(c.format);
        for (const auto& e : r) EXPECT_EQ(e.extras, c.extras) << ad_format_name(c.format);
    }
}

// A banner at start needs both conditions, so the four rows cover each combination and only {1,
// true} expects a request.
TEST_F(AdTest, StartBannerOnlyWithRecordedConsentAndLoadBannerInStart) {
    const struct {
        int yesprivacy;
        bool load_in_start;
        std::size_t banners;
    } cases[] = {{0, true, 0}, {1, true, 1}, {1, false, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.yesprivacy) + " " + std::to_string(c.load_in_start));
        // The last round's manager has to be gone before the next launch, since a new manager
        // removes itself while another one lives. The frame after it lets the removal go through.
        if (AdmobManager::instance) engine->destroy(AdmobManager::instance->game_object());
        runner.run_frames(1);
        // The history runs on across rounds, so each round is judged by its growth. In the third
        // row it already holds the second row's banner: 1 before, 1 after, difference 0.
        const std::size_t before = requests(AdFormat::Banner).size();
        prefs->set_int(prefkeys::YesPrivacy, c.yesprivacy);
        settings.load_banner_in_start = c.load_in_start;
        launch();
        EXPECT_EQ(requests(AdFormat::Banner).size() - before, c.banners);
    }
}

TEST_F(AdTest, ConsentConfirmedMidRunKeepsTheOldValueUntilTheNextLaunch) {
    AdmobManager& m = launch();
    GameObject& screen = engine->create_object("AdsPersonlize");
    auto& consent = screen.add_component<AdsPersonlize>();
    runner.run_frames(1);
    ASSERT_TRUE(screen.active_self());  // fresh install: shown
    // Both choices are made in turn to show that the last one counts: npa ends as 0, not 1. The -1
    // defaults below differ from any value expected here, so a key that was never written fails
    // too.
    consent.UnPersonalisedadsSet();
    consent.PersonalisedadsSet();
    consent.Continue();
    EXPECT_EQ(prefs->get_int(prefkeys::Npa, -1), 0);
    EXPECT_EQ(prefs->get_int(prefkeys::PolicyCheck, -1), 1);
    EXPECT_EQ(prefs->get_int(prefkeys::YesPrivacy, -1), 1);
    EXPECT_FALSE(screen.active_self());
    // The banner for slot 0 goes out at once, with the value read at this run's start.
    const auto banners = requests(AdFormat::Banner);
    // Exactly one also proves that the start itself asked for none, consent not being recorded at
    // that time. It is an assertion because the next lines index the list.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].unit, settings.banner[0]);
    EXPECT_EQ(banners[0].extras, (Extras{{"npa", "1"}}));

    // The next launch reads the stored choice and, consent recorded, asks for a banner.
    engine->destroy(m.game_object());
    runner.run_frames(1);
    launch();
    // This banner comes from the start sequence itself, as YesPrivacy is now 1. Both formats must
    // carry the new value, which the manager reads at its start.
    EXPECT_EQ(requests(AdFormat::Banner).back().extras, (Extras{{"npa", "0"}}));
    EXPECT_EQ(requests(AdFormat::Interstitial).back().extras, (Extras{{"npa", "0"}}));
}

TEST_F(AdTest, ContinueWithoutChoosingStoresNonPersonalised) {
    launch();
    auto& consent = engine->create_object("AdsPersonlize").add_component<AdsPersonlize>();
    runner.run_frames(1);
    consent.Continue();
    // The same value that a fresh install sends, so skipping the choice never turns personalised
    // ads on.
    EXPECT_EQ(prefs->get_int(prefkeys::Npa, -1), 1);
}

TEST_F(AdTest, ASecondManagerRemovesItselfAndChangesNothing) {
    AdmobManager& first = launch();
    const auto slot0 = first.interstitial0;
    const std::size_t before = net->history().size();
    engine->load_scene_now(0);  // the manager's scene again: a second copy wakes
    // Enough frames for a second manager to begin its own start sequence if it had not removed
    // itself. The history size below would then have grown.
    runner.run_frames(30);
    EXPECT_EQ(AdmobManager::instance, &first);
    EXPECT_EQ(first.interstitial0, slot0);
    EXPECT_EQ(first.intersNo(), 2);
    EXPECT_EQ(net->history().size(), before);  // no second start sequence
    int managers = 0;
    // Comparing the instance pointer alone would miss a second manager that stays alive without
    // taking the pointer, so the objects themselves are counted.
    engine->visit_all(
        [&](GameObject& o) { managers += o.get_component<AdmobManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
    engine->load_scene_now(1);
    EXPECT_EQ(AdmobManager::instance, &first);  // and it survives other loads
}

TEST_F(AdTest, TestModeUsesTheNetworksTestUnitsExceptPixelBannersAndRewardedInterstitials) {
    settings.test_ads = true;
    AdmobManager& m = launch();
    // Each unit is read right after its own request, because back() gives just the latest banner
    // and the next call would replace it.
    m.RequestBanner();
    const std::string standard = requests(AdFormat::Banner).back().unit;
    m.RequestBanner(AdSize::Leaderboard(), AdPosition::Top, false);
    const std::string given = requests(AdFormat::Banner).back().unit;
    m.RequestBanner({320.9f, 50.2f}, {10.0f, 49.9f});
    const std::string pixel = requests(AdFormat::Banner).back().unit;
    const struct {
        std::string what, unit, expected;
    } cases[] = {
        {"interstitial", requests(AdFormat::Interstitial).back().unit, "test/interstitial"},
        {"rewarded", requests(AdFormat::Rewarded).back().unit, "test/rewarded"},
        {"standard banner", standard, "test/banner"},
        {"given-size banner", given, "test/banner"},
        {"pixel banner", pixel, settings.banner[0]},
        {"rewarded interstitial", requests(AdFormat::RewardedInterstitial).back().unit,
         settings.rewarded_interstitial[0]},
    };
    for (const auto& c : cases) EXPECT_EQ(c.unit, c.expected) << c.what;
}

// These counters are slot indexes from 0 to 2. The start asks for three interstitials and ends on
// the last slot, hence 2, while the rewarded interstitial and the banner are still on slot 0.
TEST_F(AdTest, CountersAfterTheStartSequence) {
    AdmobManager& m = launch();
    EXPECT_EQ(m.intersNo(), 2);
    EXPECT_EQ(m.rewardBasedVideoNo(), 2);
    EXPECT_EQ(m.rewardInterBasedVideoNo(), 0);
    EXPECT_EQ(m.bannerNo(), 0);
}

TEST_F(AdTest, GivenSizeBannerWithHideLogsBannerHidden) {
    AdmobManager& m = launch();
    log_lines.clear();
    m.RequestBanner(AdSize::Banner(), AdPosition::Top, true);
    EXPECT_TRUE(logged("Banner Hidden"));
    // Leaves time for the load to finish, so that zero visible banners means hidden and not merely
    // still loading. ShowBannerAd then has to reveal it at once, with no time run in between.
    run_real(0.5);
    EXPECT_EQ(net->visible_banners(), 0);
    m.ShowBannerAd();
    EXPECT_EQ(net->visible_banners(), 1);
}

// ---- Interstitials ----

// The menu scene's controller, bare: only its loading-advert panel matters here.
class AdPanelTest : public AdTest {
  protected:
    // The hook is set in the constructor so that it is in place before a test calls launch(). The
    // panel starts inactive, so a test that finds it on knows that the sequence switched it on.
    AdPanelTest() {
        before_manager = [this](Engine& e) {
            GameObject& panel = e.create_object("loading_advert_panel");
            panel.set_active(false);
            auto& vs = e.create_object("Garage").add_component<Vehicle_selection>();
            vs.loading_advert_panel = Ref<GameObject>(panel);
            // The local reference hides the member of the same name, so this-> is needed to reach
            // the member.
            this->panel = Ref<GameObject>(panel);
        };
    }
    // The reference is tested first because it is null until the hook has run, and following it
    // then would be invalid.
    bool panel_on() { return panel.get() && panel->active_self(); }
    Ref<GameObject> panel;
};

TEST_F(AdPanelTest, TheMenuPanelCoversTheFirstThreeSeconds) {
    AdmobManager& m = launch();
    ASSERT_EQ(prefs->get_int(prefkeys::MainMenu, 0), 1);
    m.ShowInterstitial();
    EXPECT_TRUE(panel_on());
    // At 2.9 s the ad has been up since 2 s and the panel still covers the screen. The next step
    // reaches 3.1 s, just past the moment it is hidden.
    run_real(2.9);
    EXPECT_TRUE(panel_on());
    EXPECT_EQ(shows(AdFormat::Interstitial), 1);
    run_real(0.2);
    EXPECT_FALSE(panel_on());
}

// No controller is created here, so no panel can be found. The message is logged within the call
// itself, and the ad must still show at 2 s.
TEST_F(AdTest, WithoutALiveControllerTheSequenceSkipsThePanelButShows) {
    AdmobManager& m = launch();
    m.ShowInterstitial();
    EXPECT_TRUE(logged("no loading-advert panel"));
    run_real(2.1);
    EXPECT_EQ(shows(AdFormat::Interstitial), 1);
}

TEST_F(AdTest, FirstShowWithAllSlotsLoadedRunsTheSequenceInRealTimeDuringAPause) {
    AdmobManager& m = launch();
    const auto slot1 = m.interstitial1;
    // With the time scale at 0 the game clock stops, so a sequence that waited on game time would
    // never reach its show. The steps below add up to 1.9, 2.1, 4.9 and 5.1 s, one on each side of
    // the 2 s and 5 s marks.
    engine->time().set_time_scale(0.0);
    runner.run_frames(1);
    const double paused_at = engine->time().time();
    const std::size_t requests_before = requests(AdFormat::Interstitial).size();
    m.ShowInterstitial();
    run_real(1.9);
    EXPECT_EQ(shows(AdFormat::Interstitial), 0);
    run_real(0.2);  // 2 s after the call
    EXPECT_EQ(shows(AdFormat::Interstitial), 1);
    EXPECT_EQ(net->history().back().unit, settings.interstitial[0]);
    run_real(2.8);  // 4.9 s
    EXPECT_EQ(requests(AdFormat::Interstitial).size(), requests_before);
    run_real(0.2);  // 5.1 s: slot 0 asked for again
    ASSERT_EQ(requests(AdFormat::Interstitial).size(), requests_before + 1);
    EXPECT_EQ(requests(AdFormat::Interstitial).back().unit, settings.interstitial[0]);
    // The counter went from 2 to 0, the slot that was shown and is being refilled. Slot 1 must
    // stay the same object and still be loaded, as the sequence may touch only the slot it used.
    EXPECT_EQ(m.intersNo(), 0);
    EXPECT_EQ(m.interstitial1, slot1);
    EXPECT_TRUE(m.interstitial1->is_loaded());
    EXPECT_EQ(engine->time().time(), paused_at);  // the game clock stood still throughout
}

TEST_F(AdTest, ShowWithNothingLoadedRequestsSlotTwoAndShowsNothing) {
    fill(AdFormat::Interstitial, 0.0);
    AdmobManager& m = launch();
    log_lines.clear();
    m.ShowInterstitial();
    EXPECT_EQ(requests(AdFormat::Interstitial).back().unit, settings.interstitial[2]);
    EXPECT_TRUE(logged("<color=red>Request: </color> 2"));
    // Runs past both the 2 s show and the 5 s reload, so a sequence started by mistake would be
    // seen.
    run_real(6.0);
    EXPECT_EQ(shows(AdFormat::Interstitial), 0);
}

TEST_F(AdTest, OnlySlotTwoLoadedIsShownAndReloadedEveryTime) {
    fill(AdFormat::Interstitial, 0.0);
    engine->register_scene(2, "Late", [](Engine&) {});
    AdmobManager& m = launch();
    // Slot 2 alone fills, by a request of its own.
    fill(AdFormat::Interstitial, 1.0);
    // The counter picks the slot that the next request fills, so setting it to 2 loads slot 2
    // while slots 0 and 1 stay empty from the failed start.
    m.intersNo() = 2;
    m.RequestInterstitial(false);
    run_real(0.5);
    for (int round = 0; round < 2; ++round) {
        m.ShowInterstitial();
        // The show comes at 2 s and the reload at 5 s, which makes a request the last entry. The
        // remaining half second lets that reload finish, and the second round depends on it.
        run_real(5.5);
        EXPECT_EQ(net->history().back().op, "request");
    }
    const auto r = requests(AdFormat::Interstitial);
    ASSERT_EQ(r.size(), 6u);  // three at start, one by hand, one reload per show
    for (std::size_t i = 3; i < r.size(); ++i) EXPECT_EQ(r[i].unit, settings.interstitial[2]);
    EXPECT_EQ(shows(AdFormat::Interstitial), 2);
}

TEST_F(AdTest, ASecondShowWithinTwoSecondsUsesTheSameSlotLaterOnesTheNext) {
    AdmobManager& m = launch();
    m.ShowInterstitial();
    run_real(1.0);
    m.ShowInterstitial();  // slot 0 still ready
    run_real(1.5);         // both sequences have shown: the second finds slot 0 spent
    run_real(0.1);
    // This call comes about 2.6 s after the first: slot 0 was used up at 2 s and is not asked for
    // again until 5 s, so slot 1 is the first one ready.
    m.ShowInterstitial();  // slot 0 no longer ready: slot 1
    run_real(2.1);
    std::vector<std::string> shown;
    for (const auto& e : net->history())
        if (e.op == "show") shown.push_back(e.unit);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], settings.interstitial[0]);
    EXPECT_EQ(shown.back(), settings.interstitial[1]);
}

// ---- Rewarded ----

TEST_F(AdTest, PayoutGrantsWhatTheRewardOptionsSay) {
    // The two options act independently: the car option sets VideoUnlock and the coins option pays
    // 300. The row {1, 0} unlocks without paying, and {0, 1} pays without unlocking.
    const struct {
        int car, coins, video_unlock, coins_after;
    } cases[] = {{1, 1, 1, 300}, {1, 0, 1, 0}, {0, 1, 0, 300}, {0, 0, 0, 0}};
    AdmobManager& m = launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.car) + std::to_string(c.coins));
        prefs->set_int(prefkeys::AdForCar, c.car);
        prefs->set_int(prefkeys::AdForCoins, c.coins);
        // Both results are cleared each round, or the 300 coins paid in the third row would still
        // be there in the fourth, which expects 0.
        prefs->set_int(prefkeys::VideoUnlock, 0);
        prefs->set_int(prefkeys::Coins, 0);
        m.ShowRewardBasedVideo();
        run_real(4.9);
        EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 0);  // not before the end
        run_real(0.6);
        EXPECT_EQ(prefs->get_int(prefkeys::VideoUnlock, 0), c.video_unlock);
        EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), c.coins_after);
        // The options stay as the watch button left them.
        EXPECT_EQ(prefs->get_int(prefkeys::AdForCar, -1), c.car);
        run_real(1.0);
    }
}

TEST_F(AdTest, ClosingBeforeTheEndGrantsNothing) {
    AdmobManager& m = launch();
    // Both options are on, so a payout of either kind would show up in the checks.
    prefs->set_int(prefkeys::AdForCoins, 1);
    prefs->set_int(prefkeys::AdForCar, 1);
    m.ShowRewardBasedVideo();
    run_real(3.0);
    ASSERT_TRUE(net->close_top());
    // Runs to 9 s in all, well past the 5 s at which the ad would have paid, so a payout that was
    // only delayed is caught as well.
    run_real(6.0);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 0);
    EXPECT_EQ(prefs->get_int(prefkeys::VideoUnlock, 0), 0);
    EXPECT_TRUE(logged("HandleRewardedAdClosed event received"));
}

TEST_F(AdTest, OnlySlotOneReadyIsShownAndRequestedAtShowAndPayout) {
    fill(AdFormat::Rewarded, 0.0);
    AdmobManager& m = launch();
    fill(AdFormat::Rewarded, 1.0);
    // The start's requests all failed, so one request with the counter at 1 leaves slot 1 as the
    // only loaded slot.
    m.rewardBasedVideoNo() = 1;
    m.RequestRewardedVideo();
    run_real(0.5);
    ASSERT_FALSE(m.IsVideoAdReady0());
    ASSERT_TRUE(m.IsVideoAdReady1());
    prefs->set_int(prefkeys::AdForCoins, 1);
    const std::size_t before = requests(AdFormat::Rewarded).size();
    m.ShowRewardBasedVideo();
    EXPECT_EQ(m.rewardBasedVideoNo(), 1);
    EXPECT_EQ(requests(AdFormat::Rewarded).size(), before + 1);
    run_real(5.5);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 300);
    const auto r = requests(AdFormat::Rewarded);
    // Two more requests than before: one made within the show call, one by the time of the payout.
    // The counter stays at 1, so the last is for slot 1 again.
    ASSERT_EQ(r.size(), before + 2);
    EXPECT_EQ(r.back().unit, settings.rewarded[1]);
}

TEST_F(AdTest, RewardedInterstitialFallBackPaysThenFailsToPresentAgain) {
    fill(AdFormat::Rewarded, 0.0);
    AdmobManager& m = launch();
    ASSERT_TRUE(m.rewardedInterstitialAd0);
    EXPECT_EQ(m.rewardBasedVideoNo(), 2);  // three failures: 2 -> 0 -> 1 -> 2
    prefs->set_int(prefkeys::AdForCoins, 1);
    const std::size_t ri_requests = requests(AdFormat::RewardedInterstitial).size();
    m.ShowRewardBasedVideo();
    run_real(5.5);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 300);
    EXPECT_EQ(requests(AdFormat::RewardedInterstitial).size(), ri_requests);  // none after pay
    // The slot keeps the shown ad; showing it again fails, and the next slot is asked for.
    m.ShowRewardBasedVideo();
    run_real(0.5);
    EXPECT_TRUE(logged("Rewarded interstitial ad has failed to present."));
    // A failure to present moves the counter on from 0 to 1, whereas a failed load leaves it where
    // it is.
    EXPECT_EQ(m.rewardInterBasedVideoNo(), 1);
    EXPECT_EQ(requests(AdFormat::RewardedInterstitial).back().unit,
              settings.rewarded_interstitial[1]);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 300);
}

TEST_F(AdTest, NothingLoadedShowsNothingAndAsksForOneRewardedInterstitial) {
    fill(AdFormat::Rewarded, 0.0);
    fill(AdFormat::RewardedInterstitial, 0.0);
    AdmobManager& m = launch();
    const std::size_t before = requests(AdFormat::RewardedInterstitial).size();
    m.ShowRewardBasedVideo();
    EXPECT_EQ(requests(AdFormat::RewardedInterstitial).size(), before + 1);
    // Gives the failed load time to report back, so that the counter below is read after the
    // failure and not before it.
    run_real(1.0);
    EXPECT_EQ(net->showing(), 0);
    EXPECT_EQ(m.rewardInterBasedVideoNo(), 0);  // a failed load moves nothing
}

TEST_F(AdTest, OfflineWatchButtonDoesNothing) {
    AdmobManager& m = launch();
    // Goes offline only after the start has loaded its ads, so an ad is ready and the lost
    // connection alone must stop the show. An unchanged history rules out both a show and a
    // request.
    app.set_reachability(Reachability::NotReachable);
    const std::size_t before = net->history().size();
    m.ShowRewardBasedVideo();
    run_real(1.0);
    EXPECT_EQ(net->history().size(), before);
}

// ---- The banner failure cycle ----

TEST_F(AdTest, FailedBannersRetryFromLaterFramesWithAGrowingPauseAfterEachRound) {
    net->settings().no_network = true;
    // With no latency a failure is reported without delay, so a gap above zero between two
    // requests comes from the retry being put off to a later frame.
    net->settings().latency = 0.0;
    AdmobManager& m = launch();
    m.RequestBanner();
    // Rounds of three begin at about 0, 2, 6, 14, 30, 62, 126 and 190 s, which gives 24 requests.
    // That is long enough to see the 64 s pause twice and so prove that it stops growing.
    run_real(200.0);
    const auto r = requests(AdFormat::Banner);
    ASSERT_GE(r.size(), 12u);
    // Slots go round 0, 1, 2, 0, ...
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].unit, settings.banner[i % 3]) << i;
    // Within a round the next slot is asked for from a later frame, never the same one; after a
    // round the pause doubles from 2 s up to 64 s.
    const double expected_pause[] = {2.0, 4.0, 8.0, 16.0, 32.0, 64.0};
    for (std::size_t i = 1; i < r.size(); ++i) {
        const double gap = r[i].t - r[i - 1].t;
        if (i % 3 != 0) {
            EXPECT_GT(gap, 0.0) << i;
            EXPECT_LT(gap, 0.1) << i;
        } else {
            // A multiple of 3 starts a new round. For example i = 3 gives index 0 and 2 s, i = 6
            // gives index 1 and 4 s, and i = 21 would give index 6, which is held at 5 and so at
            // 64 s.
            EXPECT_NEAR(gap, expected_pause[std::min<std::size_t>(i / 3 - 1, 5)], 0.1) << i;
        }
    }
    EXPECT_LT(r.size(), 30u);  // not a storm

    // A load that succeeds resets the pause.
    net->settings().no_network = false;
    // Longer than the longest pause of 64 s, so the retry that is already waiting is sure to fall
    // within it.
    run_real(70.0);
    EXPECT_EQ(m.banner_failures_in_a_row(), 0);
    EXPECT_EQ(net->visible_banners(), 1);
    const std::size_t loaded_at = requests(AdFormat::Banner).size();
    net->settings().no_network = true;
    m.RequestBanner();
    // Three requests go out at once and three more after 2 s. The following pause would be 4 s, so
    // 3 s of running ends before a third round.
    run_real(3.0);
    // A round, 2 s (not the 64 s reached before), and the next round.
    EXPECT_EQ(requests(AdFormat::Banner).size(), loaded_at + 6);
}

TEST_F(AdTest, SlotZeroFailsSlotOneLoads) {
    AdmobManager& m = launch();
    net->settings().no_network = true;
    m.RequestBanner();
    // The request for slot 0 has already failed, and no frame has run since, so its retry has yet
    // to go out and finds the network back.
    net->settings().no_network = false;  // the retry of slot 1 fills
    run_real(1.0);
    EXPECT_EQ(m.bannerNo(), 1);
    // The view is set although the banner that loaded came from the second unit: the counter
    // chooses the unit, not a separate view.
    EXPECT_TRUE(m.bannerView0);
    EXPECT_EQ(net->visible_banners(), 1);
    EXPECT_EQ(requests(AdFormat::Banner).back().unit, settings.banner[1]);
}

TEST_F(AdTest, AFailedPixelBannerIsFollowedByAStandardRequestForTheNextSlot) {
    settings.banner_size = BannerAdSizes::Leaderboard_728x90;
    AdmobManager& m = launch();
    net->settings().no_network = true;
    m.RequestBanner({100.0f, 20.0f}, {0.0f, 0.0f});
    // Short enough to see the pixel request and a single retry, before a failure of that retry can
    // lead to a third request.
    run_real(0.15);
    EXPECT_EQ(requests(AdFormat::Banner).size(), 2u);
    EXPECT_EQ(requests(AdFormat::Banner).back().unit, settings.banner[1]);
}

}  // namespace ondrivel::test
