/*
 * Checks how the start scene acts on the stored review counter at launch, and how an answer to its
 * rating prompt ends. Tests set the counter before launch(), because loading scene 0 acts on it,
 * then tap objects by name and step game time. Results are read from the preferences, the opened
 * addresses and the scene index, where 1 is the menu. Cases looped inside one test share the
 * fixture's store, app and engine.
 */
#include <gtest/gtest.h>

#include <limits>

#include "frontend/StartScene.h"
#include "frontend/StorePage.h"
#include "frontend/scene_fixture.h"
#include "progress/PrefKeys.h"

namespace ondrivel {
namespace {

using test::FrontendSceneTest;
namespace keys = prefkeys;

class StartSceneTest : public FrontendSceneTest {
  protected:
    void launch() {
        ASSERT_TRUE(engine->load_scene_now(0));
        runner.run_frames(1);  // the launch step runs before the first frame
    }
    int lit_stars() {
        int n = 0;
        for (int i = 1; i <= 5; ++i) n += shown("starImage" + std::to_string(i)) ? 1 : 0;
        return n;
    }
    const std::vector<std::string>& opened() const { return app.opened_urls(); }
};

TEST_F(StartSceneTest, LaunchCounterOutsideThePromptCountsAndMovesOnAfterTwoSeconds) {
    // -1 has to come first, since later rounds write the key and the store is kept between rounds.
    // 1 is left out because that value brings up the prompt.
    for (int before : {-1, 0, 2, 5, 9}) {  // -1: never written
        SCOPED_TRACE(before);
        if (before >= 0) prefs->set_int(keys::Review, before);
        launch();
        EXPECT_EQ(pref(keys::Review), before < 0 ? 1 : before + 1);
        EXPECT_FALSE(shown("starPanel"));
        EXPECT_FALSE(shown("LoadingPanel"));
        run_seconds(1.9);
        EXPECT_EQ(engine->scene_index(), 0);
        run_seconds(0.15);
        EXPECT_EQ(engine->scene_index(), 1);
    }
}

// One more would overflow a signed 32-bit integer, so the count holds at the limit while the move
// to scene 1 goes ahead as usual.
TEST_F(StartSceneTest, CounterAtTheLargestIntegerStaysThere) {
    prefs->set_int(keys::Review, std::numeric_limits<std::int32_t>::max());
    launch();
    EXPECT_EQ(pref(keys::Review), std::numeric_limits<std::int32_t>::max());
    run_seconds(2.1);
    EXPECT_EQ(engine->scene_index(), 1);
}

TEST_F(StartSceneTest, SecondLaunchShowsThePromptWithDarkStarsAndWaits) {
    prefs->set_int(keys::Review, 1);
    launch();
    EXPECT_TRUE(shown("starPanel"));
    EXPECT_EQ(lit_stars(), 0);
    // Far beyond the two-second wait of a launch without the prompt, so a timer still running
    // behind it would show up here.
    run_seconds(30.0);
    EXPECT_EQ(engine->scene_index(), 0);
    EXPECT_EQ(pref(keys::Review), 1);
    EXPECT_TRUE(opened().empty());
}

TEST_F(StartSceneTest, RatingsSetTheCounterAndLeaveAtTheirOwnPace) {
    struct Case {
        int star;
        int review_after;
        double notice_at;  // when the thank-you notice shows; negative: never
        double menu_at;    // seconds after the tap when scene 1 is loaded
        std::size_t store_opens;
    };
    constexpr Case kCases[] = {
        {1, 0, 0.5, 2.5, 0},  {2, 0, 0.5, 2.5, 0},  {3, 0, 0.5, 2.5, 0},
        {4, 5, -1.0, 2.4, 1}, {5, 5, -1.0, 2.4, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.star);
        prefs->set_int(keys::Review, 1);
        // The list of opened addresses grows through the cases: star 5 starts with the one star 4
        // added, so only the increase is compared.
        const std::size_t opens_before = opened().size();
        launch();
        click("Star" + std::to_string(c.star));
        EXPECT_EQ(lit_stars(), c.star);
        if (c.notice_at > 0) {
            run_seconds(c.notice_at + 0.05);
            EXPECT_FALSE(shown("starPanel"));
            EXPECT_TRUE(shown("thankyouPanel"));
            EXPECT_EQ(pref(keys::Review), c.review_after);
            run_seconds(1.0);
            EXPECT_FALSE(shown("thankyouPanel"));  // the notice shows for a second
            // Low stars: 0.55 + 1.0 + 0.85 = 2.4 s since the tap, just before the change due at
            // 2.5; the 0.2 s further down ends at 2.6.
            run_seconds(c.menu_at - c.notice_at - 1.0 - 0.15);
        } else {
            // High stars act one second after the tap: nothing is stored or opened at 0.95 s, and
            // both are done by 1.05 s.
            run_seconds(0.95);
            EXPECT_EQ(pref(keys::Review), 1);
            EXPECT_EQ(opened().size(), opens_before);
            run_seconds(0.1);
            EXPECT_EQ(pref(keys::Review), c.review_after);
            ASSERT_EQ(opened().size(), opens_before + c.store_opens);
            EXPECT_EQ(opened().back(), store_page_url());
            EXPECT_FALSE(shown("starPanel"));
            run_seconds(c.menu_at - 1.05 - 0.05);
        }
        EXPECT_EQ(engine->scene_index(), 0);
        run_seconds(0.2);
        EXPECT_EQ(engine->scene_index(), 1);
        EXPECT_EQ(opened().size(), opens_before + c.store_opens);
    }
}

TEST_F(StartSceneTest, FiveThenTwoWithinHalfASecondThanksWithoutTheStore) {
    prefs->set_int(keys::Review, 1);
    launch();
    click("Star5");
    run_seconds(0.3);
    click("Star2");
    EXPECT_EQ(lit_stars(), 5);  // the lower tap darkens nothing
    run_seconds(0.55);          // 0.85 s after the first tap: the low rating's step ran
    EXPECT_EQ(pref(keys::Review), 0);
    EXPECT_TRUE(shown("thankyouPanel"));
    run_seconds(0.25);  // 1.1 s: the first tap's step ran with the count now 2
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(shown("thankyouPanel"));
    EXPECT_EQ(pref(keys::Review), 0);
    run_seconds(1.6);  // 2.7 s: just short of 2 s after the low rating's step
    EXPECT_EQ(engine->scene_index(), 0);
    run_seconds(0.2);
    EXPECT_EQ(engine->scene_index(), 1);
    EXPECT_TRUE(opened().empty());
}

TEST_F(StartSceneTest, ClosingThePromptStoresFiveAndGoesToTheMenu) {
    prefs->set_int(keys::Review, 1);
    launch();
    click("OffStar_Panel");
    EXPECT_EQ(pref(keys::Review), 5);
    // The tap itself has already stored the 5; the scene change needs just one more frame, not a
    // timed wait.
    runner.run_frames(1);
    EXPECT_EQ(engine->scene_index(), 1);
    // Never asked again: the next launches count on from 5.
    engine->load_scene_now(0);
    runner.run_frames(1);
    EXPECT_EQ(pref(keys::Review), 6);
    EXPECT_FALSE(shown("starPanel"));
}

TEST_F(StartSceneTest, StoreAddressComesFromTheSettingWhenOneIsInstalled) {
    StorePageSetting setting{store_page_url("https://apps.example.net")};
    engine->set_service<StorePageSetting>(&setting);
    prefs->set_int(keys::Review, 1);
    launch();
    click("Star4");
    run_seconds(1.1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], "https://apps.example.net/store/apps/details?id=com.Korvane.Ondrivel");
    // The setting is a local handed over by address and ends with this body, before the fixture's
    // engine does, so it is taken out again here.
    engine->set_service<StorePageSetting>(nullptr);
}

}  // namespace
}  // namespace ondrivel
