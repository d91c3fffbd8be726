// A full-screen ad owns the keys while it is up: the game under it never hears the back key,
// and the back key closes the ad only once the ad offers its close button.

#include <memory>

#include "ad_fixture.h"
#include "platform/actions.h"
#include "platform/input.h"
#include "platform/time.h"

namespace ondrivel::test {
namespace {

// What game code reads each frame.
class GameKeys : public Behaviour<GameKeys> {
  public:
    GameKeys() : Behaviour(kUpdate | kFixedUpdate) {}
    int back = 0, held_up = 0, physics_steps = 0;
    void update() override {
        back += input().back_pressed();
        held_up += input().held(Action::NoseDown);
    }
    void fixed_update() override { ++physics_steps; }
};

class FullScreenInputTest : public AdTest {
  protected:
    FullScreenInputTest() {
        // The base fixture lets ads close themselves after 1 second, but these tests keep one up
        // for as long as 3 seconds and must decide themselves when it goes.
        net->settings().auto_close = false;
        // Scene 1 has no ad manager, so the ads on screen are just the ones a test creates, and
        // showing() can be compared with exact numbers.
        engine->load_scene_now(1);
        keys = &engine->create_object("GameKeys").add_component<GameKeys>();
    }
    void press_back() {
        engine->input().feed_key(Input::kBackKey, true);
        runner.run_frames(1);
        engine->input().feed_key(Input::kBackKey, false);
        runner.run_frames(1);
    }
    GameKeys* keys = nullptr;
};

TEST_F(FullScreenInputTest,
       BackKeyClosesAnAdOnlyOnceItsCloseButtonIsOfferedAndNeverReachesTheGame) {
    enum Kind { Interstitial, Rewarded, AppOpen };
    struct Case {
        Kind kind;
        double press_after;  // seconds on screen
        bool closes;
    };
    // The 1.0 and 2.5 second rows bracket the moment the close button appears on interstitial and
    // app-open ads. A rewarded ad can be left after 0.5 seconds already, at the price of its
    // reward.
    const Case cases[] = {
        {Interstitial, 1.0, false}, {Interstitial, 2.5, true}, {Rewarded, 0.5, true},
        {AppOpen, 1.0, false},      {AppOpen, 2.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " after " << c.press_after);
        // Each branch has its own ad type; this type-erased owner keeps the shown ad alive after
        // the branch's local pointer is gone.
        std::shared_ptr<void> keep;
        bool paid = false;
        if (c.kind == Interstitial) {
            auto ad = net->create_interstitial("test/interstitial");
            ad->load_ad(AdRequest{});
            // Half a second is 30 frames, well past the fixture's 0.1 second latency, so the load
            // has answered before show().
            run_real(0.5);
            ad->show();
            keep = ad;
        } else if (c.kind == Rewarded) {
            auto ad = net->create_rewarded("test/rewarded");
            ad->on_user_earned_reward = [&paid](const Reward&) { paid = true; };
            ad->load_ad(AdRequest{});
            run_real(0.5);
            ad->show();
            keep = ad;
        } else {
            std::shared_ptr<AppOpenAd> loaded;
            net->load_app_open("test/app_open", ScreenOrientation::Landscape, AdRequest{},
                               [&loaded](std::shared_ptr<AppOpenAd> ad, const AdError*) {
                                   loaded = std::move(ad);
                               });
            run_real(0.5);
            ASSERT_TRUE(loaded);
            loaded->show();
            keep = loaded;
        }
        ASSERT_EQ(net->showing(), 1);
        // Read anew for each case, because the press that ends a case adds one to the same
        // counter.
        const int back_before = keys->back;
        run_real(c.press_after);
        press_back();
        EXPECT_EQ(net->showing(), c.closes ? 0 : 1);
        runner.run_frames(3);
        EXPECT_EQ(keys->back, back_before);  // neither the press nor its frame reached the game
        EXPECT_FALSE(paid);                  // a rewarded ad closed early pays nothing
        // Only the rows that refused the first press come here. Another 2 seconds bring them past
        // 3 seconds on screen, where the second press must close the ad.
        if (net->showing() > 0) {
            run_real(2.0);
            press_back();
            EXPECT_EQ(net->showing(), 0);
        }
        runner.run_frames(2);
        // With the ad gone the back key is the game's again.
        press_back();
        EXPECT_EQ(keys->back, back_before + 1);
    }
}

TEST_F(FullScreenInputTest, KeysHeldUnderAnAdAreHiddenFromTheGameUntilItCloses) {
    auto ad = net->create_interstitial("test/interstitial");
    ad->load_ad(AdRequest{});
    run_real(0.5);
    // The key goes down before the ad and is not fed again, so counting must resume after the
    // close from the held state alone.
    engine->input().feed_key("Up", true);
    runner.run_frames(1);
    ad->show();
    const int held_before = keys->held_up;
    runner.run_frames(10);
    EXPECT_EQ(keys->held_up, held_before);
    ASSERT_TRUE(net->close_top());
    runner.run_frames(10);
    EXPECT_GT(keys->held_up, held_before + 5);
}

TEST_F(FullScreenInputTest, TheGameStandsStillUnderAnAdAndGoesOnAtItsOwnPaceAfter) {
    auto ad = net->create_interstitial("test/interstitial");
    ad->load_ad(AdRequest{});
    run_real(0.5);
    engine->time().set_time_scale(0.5);  // whatever the game had set stays
    ad->show();
    runner.run_frames(1);
    const double game_before = engine->time().time();
    const double real_before = engine->time().real_time();
    const int steps_before = keys->physics_steps;
    run_real(3.0);
    EXPECT_EQ(engine->time().time(), game_before);
    EXPECT_EQ(keys->physics_steps, steps_before);
    EXPECT_NEAR(engine->time().real_time() - real_before, 3.0, 0.02);
    ASSERT_TRUE(net->close_top());
    run_real(1.0);
    EXPECT_EQ(engine->time().time_scale(), 0.5);
    // One real second at scale 0.5 is half a second of game time. A jump to catch up the 3 seconds
    // under the ad would show here as about 2 seconds.
    EXPECT_NEAR(engine->time().time() - game_before, 0.5, 0.02);
    EXPECT_GT(keys->physics_steps, steps_before + 20);
}

}  // namespace
}  // namespace ondrivel::test
