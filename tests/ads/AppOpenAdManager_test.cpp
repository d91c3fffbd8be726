/*
 * Checks the app-open ad's life: loading, showing on resume, expiry after four hours, and
 * reloading on dismissal. The manager's clock is replaced by a variable, so an ad is aged by
 * moving that variable while the engine runs only fractions of a second.
 */
#include "ads/AppOpenAdManager.h"

#include <chrono>

#include "ad_fixture.h"

namespace ondrivel::test {

using namespace std::chrono_literals;

class AppOpenTest : public AdTest {
  protected:
    AppOpenTest() : aom(AppOpenAdManager::Instance(*engine)) {
        engine->load_scene_now(1);
        // The lambda reads the member at each call, so changing now takes effect at once, both for
        // the load stamp and for the age check.
        aom.clock = [this] { return now; };
    }
    std::chrono::system_clock::time_point now{std::chrono::hours(24 * 365 * 50)};
    AppOpenAdManager& aom;
};

// The limit is exclusive: at 239 minutes the ad is still shown, at exactly 240 it is not.
TEST_F(AppOpenTest, ShownOnResumeUntilFourHoursAfterItLoaded) {
    const struct {
        std::chrono::minutes age;
        bool shown;
    } cases[] = {{0min, true}, {239min, true}, {240min, false}, {300min, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.count());
        // Clears what the previous round left, so the assertion below proves that this round's
        // load delivered an ad.
        aom.ad = nullptr;
        aom.isShowingAd = false;
        aom.LoadAd();
        run_real(0.2);
        ASSERT_TRUE(aom.ad);
        now += c.age;
        const int before = shows(AdFormat::AppOpen);
        // The engine's pause and resume happen before the caller object exists, so only the direct
        // on_app_pause(false) below can reach it.
        engine->set_app_paused(true);
        engine->set_app_paused(false);
        GameObject& caller = engine->create_object("CallAppOpenAd");
        caller.add_component<CallAppOpenAd>().on_app_pause(false);
        EXPECT_EQ(shows(AdFormat::AppOpen) - before, c.shown ? 1 : 0);
        engine->destroy(caller);
        run_real(1.5);  // shown ones close themselves
    }
}

TEST_F(AppOpenTest, DismissalLoadsTheNextAtOnce) {
    aom.LoadAd();
    run_real(0.2);
    aom.ShowAdIfAvailable();
    run_real(0.1);
    EXPECT_TRUE(aom.isShowingAd);
    EXPECT_TRUE(logged("Displayed app open ad"));
    const auto loads = requests(AdFormat::AppOpen).size();
    ASSERT_TRUE(net->close_top());
    // Three frames, shorter than the 0.1 s latency: the reload has been sent but not yet answered.
    run_real(0.05);
    EXPECT_TRUE(logged("Closed app open ad"));
    EXPECT_FALSE(aom.isShowingAd);
    EXPECT_EQ(requests(AdFormat::AppOpen).size(), loads + 1);
    EXPECT_TRUE(requests(AdFormat::AppOpen).back().extras.empty());
    EXPECT_EQ(requests(AdFormat::AppOpen).back().unit, aom.AD_UNIT_ID);
}

TEST_F(AppOpenTest, AFailedLoadIsLoggedAndAResumeStartsNoLoad) {
    fill(AdFormat::AppOpen, 0.0);
    aom.LoadAd();
    run_real(0.2);
    EXPECT_TRUE(logged("Failed to load the ad. (reason: No fill.)"));
    const auto loads = requests(AdFormat::AppOpen).size();
    // With no ad held, showing does nothing at all; in particular it does not start a load.
    aom.ShowAdIfAvailable();
    run_real(0.5);
    EXPECT_EQ(requests(AdFormat::AppOpen).size(), loads);
    EXPECT_EQ(net->showing(), 0);
}

TEST_F(AppOpenTest, ANewLoadWhileOneIsHeldReplacesItAndStampsANewTime) {
    aom.LoadAd();
    run_real(0.2);
    const auto first = aom.ad;
    // Three hours is within the limit, so the held ad is replaced because of the new load and not
    // because it expired.
    now += 3h;
    aom.LoadAd();
    run_real(0.2);
    EXPECT_NE(aom.ad, first);
    EXPECT_EQ(aom.loadTime, now);
}

}  // namespace ondrivel::test
