/*
 * Checks how an IAS_Manager turns an advert feed from a local HTTP server into two sets: the main
 * one, with one app per screen, and the back-screen one, a shuffled list of distinct apps. Routes,
 * stored positions and the installed list are set up first, then a manager is made and frames are
 * pumped while its builds run. settle also returns true after a failed build, so the ready and
 * failed flags tell the outcome. Tests that loop over cases destroy their manager before making
 * the next.
 */
#include "promo/IAS_Manager.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "progress/PrefKeys.h"
#include "promo/promo_fixture.h"

namespace ondrivel::test {
namespace {

using Strings = std::vector<std::string>;

class FeedTest : public PromoTest {
  protected:
    // The worked example: screens in descending document order.
    void serve_example() {
        // In a slotid the first digit is the screen and the second the position, so "22" is
        // position 2 of screen 2. The main build walks the document backwards, so screen 1 comes
        // first and its entries get the indexes p.a2 = 0 and p.a1 = 1.
        serve_feed({entry("21", "p.b", "/img/b.png?12"), entry("22", "p.c", "/img/c.png?7"),
                    entry("11", "p.a1", "/img/a1.png"), entry("12", "p.a2", "/img/a2.png?3")});
        // The routes leave out "?12" and the like because the server looks up the path alone; the
        // query stays only in the URLs.
        for (const char* p : {"/img/b.png", "/img/c.png", "/img/a1.png", "/img/a2.png"})
            serve_image(p);
    }
    // Keeps what follows the first "=" of each URL. Without one, npos + 1 wraps to 0 and the whole
    // URL comes back.
    Strings packages(const Strings& urls) {
        Strings out;
        for (const auto& u : urls) out.push_back(u.substr(u.find('=') + 1));
        return out;
    }
};

// An absent position counts as 0, so the first build moves on to index 1: p.a1 and p.b. The reset
// goes from 1 to 2, past the two entries, and wraps to index 0: p.a2 and p.c.
TEST_F(FeedTest, WorkedExampleChoosesPositionOneThenWrapsWhereStored) {
    serve_example();
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.isAd1 = m.isAd2 = true; });
    ASSERT_TRUE(settle(m));
    ASSERT_TRUE(m.Main_IASReady);
    EXPECT_EQ(packages(m.Main_BannerURLs), (Strings{"p.a1", "p.b"}));
    EXPECT_EQ(m.Main_BannerImageURLs,
              (Strings{server.url("/img/a1.png"), server.url("/img/b.png?12")}));
    // The fallback -1 tells an absent key from a stored position. Slots count from 0, so slot 0
    // belongs to screen 1.
    EXPECT_EQ(prefs->get_int(prefkeys::ias_ad_slot(0), -1), 1);
    EXPECT_EQ(prefs->get_int(prefkeys::ias_ad_slot(1), -1), 1);
    // The back-screen set reads the feed in document order: all four are distinct apps.
    ASSERT_TRUE(m.Backscreen_IASReady);
    EXPECT_EQ(m.Backscreen_BannerURLs.size(), 4u);
    // The URL list may be longer than the texture list, so the two cannot be assumed to match in
    // length.
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u);

    m.ResetMainBanners();
    EXPECT_FALSE(m.Main_IASReady);
    m.ResetMainBanners();  // ignored while the rebuild runs
    ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
    // Had the second reset counted too, the index would have wrapped round to 1 and given p.a1 and
    // p.b again.
    EXPECT_EQ(packages(m.Main_BannerURLs), (Strings{"p.a2", "p.c"}));
    EXPECT_EQ(server.hits("/ad/1.json"), 2);  // once per set, never again on a reset
}

TEST_F(FeedTest, PositionsOfScreensWithoutIsAdAreNotStored) {
    serve_example();
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.isAd2 = true; });
    ASSERT_TRUE(settle(m));
    EXPECT_EQ(prefs->get_int(prefkeys::ias_ad_slot(0), -1), -1);
    m.ResetMainBanners();
    ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
    EXPECT_EQ(packages(m.Main_BannerURLs), (Strings{"p.a1", "p.c"}));
}

// Counted backwards through the document, p.c1 is 0, p.c2 is 1 and p.c3 is 2. A stored 1 leads to
// 2, p.c3; a stored 2 leads to 3 and wraps to 0; 7 and -9 lie outside the range and start at 0
// too.
TEST_F(FeedTest, StoredPositionsWrapOrStartOver) {
    struct Case {
        int stored;
        std::string expected;
    } cases[] = {{0, "p.c2"}, {1, "p.c3"}, {2, "p.c1"}, {7, "p.c1"}, {-9, "p.c1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs->set_int(prefkeys::ias_ad_slot(0), c.stored);
        serve_feed({entry("13", "p.c3", "/i.png"), entry("12", "p.c2", "/i.png"),
                    entry("11", "p.c1", "/i.png")});
        serve_image("/i.png");
        IAS_Manager& m = make_manager();
        ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
        EXPECT_EQ(packages(m.Main_BannerURLs), Strings{c.expected});
        engine->destroy(m.game_object());
        runner.run_frames(1);
    }
}

TEST_F(FeedTest, InstalledAppsAreLeftOutBySubstringAndAnEmptyScreenReRuns) {
    serve_feed({entry("21", "p.race2", "/i.png"), entry("22", "p.c", "/i.png"),
                entry("11", "p.a1", "/i.png"), entry("12", "p.a2", "/i.png")});
    serve_image("/i.png");
    installed = " p.race,p.c,p.a2, ";
    IAS_Manager& m = make_manager();
    ASSERT_TRUE(settle(m));
    EXPECT_EQ(m.InstalledApps, (Strings{"p.race", "p.c", "p.a2"}));
    EXPECT_EQ(warnings_containing("All games in slot installed (Main) Screen ID: 2"), 1);
    EXPECT_EQ(warnings_containing("Screen ID: 1"), 0);
    // In the re-run screen 2 takes installed apps; screen 1 still leaves p.a2 out.
    ASSERT_TRUE(m.Main_IASReady);
    EXPECT_EQ(packages(m.Main_BannerURLs), (Strings{"p.a1", "p.race2"}));
}

// A trailing comma closes the last name and adds no empty one. An empty string gives no warning,
// but a lone comma, which splits into nothing, gives one.
TEST_F(FeedTest, PackageListsAreTrimmedAndSplit) {
    struct Case {
        std::string list;
        Strings apps;
        int empty_warnings;
    } cases[] = {{"a,b,", {"a", "b"}, 0}, {"", {}, 0}, {",", {}, 1}, {"  x , y,", {"x", "y"}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        log_lines.clear();
        installed = c.list;
        serve_feed({});
        IAS_Manager& m = make_manager();
        // Called directly, so the list is checked without waiting for a build.
        m.UpdateInstalledPackages();
        EXPECT_EQ(m.InstalledApps, c.apps);
        EXPECT_EQ(warnings_containing("Installed package array length was 0"), c.empty_warnings);
        engine->destroy(m.game_object());
        runner.run_frames(1);
    }
}

TEST_F(FeedTest, BundleIdNeverEntersTheMainSetButMayEnterTheBackScreen) {
    serve_feed({entry("11", "com.Pellimor.Grendavale", "/i.png"), entry("12", "p.x", "/i.png"),
                entry("13", "p.y", "/i.png"), entry("14", "p.z", "/i.png")});
    serve_image("/i.png");
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.Backscreen_AdLimit = 4; });
    // With four entries in the feed, a limit of 4 can be met only if the game's own bundle id is
    // taken as well.
    ASSERT_TRUE(settle(m));
    ASSERT_TRUE(m.Main_IASReady);
    EXPECT_EQ(m.Main_BannerURLs.size(), 1u);
    EXPECT_EQ(m.Main_BannerURLs[0].find("Grendavale"), std::string::npos);
    ASSERT_TRUE(m.Backscreen_IASReady);
    EXPECT_EQ(m.Backscreen_BannerURLs.size(), 4u);
}

// The re-run lets installed apps back in but not the bundle id, so screen 2 is empty again. The
// warning comes exactly twice, once per pass, and the whole main set fails although screen 1 has
// p.a.
TEST_F(FeedTest, ScreenWithOnlyBundleIdEndsTheMainBuildWithoutEndlessReRuns) {
    serve_feed({entry("21", "com.Pellimor.Grendavale", "/i.png"), entry("11", "p.a", "/i.png")});
    serve_image("/i.png");
    IAS_Manager& m = make_manager();
    ASSERT_TRUE(settle(m));
    EXPECT_FALSE(m.Main_IASReady);
    EXPECT_TRUE(m.MainBuildFailed);
    EXPECT_EQ(warnings_containing("All games in slot installed (Main) Screen ID: 2"), 2);
}

TEST_F(FeedTest, BackScreenTakesEachAppOnceAndReRunsWithInstalledApps) {
    // p.a twice (the second under another screen), p.b installed, p.c: two distinct free apps.
    serve_feed({entry("31", "p.a", "/i.png"), entry("21", "p.b", "/i.png"),
                entry("22", "p.a", "/i.png"), entry("11", "p.c", "/i.png")});
    serve_image("/i.png");
    installed = "p.b,";
    IAS_Manager& m = make_manager();
    ASSERT_TRUE(settle(m));
    ASSERT_TRUE(m.Backscreen_IASReady);
    Strings got = packages(m.Backscreen_BannerURLs);
    // The set is shuffled, so it is sorted before comparing.
    std::sort(got.begin(), got.end());
    // The re-run keeps what the first run took and adds the installed p.b, not p.a again.
    EXPECT_EQ(got, (Strings{"p.a", "p.b", "p.c"}));
}

TEST_F(FeedTest, BackScreenShuffleFollowsTheRandomSource) {
    serve_feed({entry("11", "p.1", "/i.png"), entry("12", "p.2", "/i.png"),
                entry("13", "p.3", "/i.png"), entry("14", "p.4", "/i.png"),
                entry("15", "p.5", "/i.png")});
    serve_image("/i.png");
    // The seed must be set before the build starts, and any other draw from Random ahead of the
    // shuffle would shift the expected order.
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.Random.seed(42); });
    ASSERT_TRUE(settle(m));
    ASSERT_TRUE(m.Backscreen_IASReady);
    // The same draws, made here: j from i to count - 1.
    std::mt19937 rng(42);
    Strings expected{"p.1", "p.2", "p.3", "p.4", "p.5"};
    // The last round draws modulo 1 and swaps the entry with itself.
    for (std::size_t i = 0; i < expected.size(); ++i)
        std::swap(expected[i], expected[i + rng() % (expected.size() - i)]);
    EXPECT_EQ(packages(m.Backscreen_BannerURLs), expected);
    EXPECT_EQ(m.Backscreen_BannerImageURLs.size(), 5u);
}

// No slots is a valid result for the main set, which is ready with nothing to show, while the
// back-screen set needs apps and stays not ready.
TEST_F(FeedTest, EmptyOrMissingSlotsGiveAReadyEmptyMainSetOnly) {
    for (const char* body : {R"({"slots":[]})", R"({"other":1})"}) {
        SCOPED_TRACE(body);
        server.set("/ad/1.json", {body, "application/json"});
        IAS_Manager& m = make_manager();
        ASSERT_TRUE(settle(m));
        EXPECT_TRUE(m.Main_IASReady);
        EXPECT_TRUE(m.Main_BannerURLs.empty());
        EXPECT_FALSE(m.Backscreen_IASReady);
        engine->destroy(m.game_object());
        runner.run_frames(1);
    }
}

// The two sets can fail separately. Screens 11, 21, 31 are read backwards from 31, which breaks
// the main build but not the back-screen one; a URL without "=" has no package name and stops only
// the back-screen set. A numeric slotid is accepted like a string.
TEST_F(FeedTest, MalformedFeedsEndTheBuildsWithOneLine) {
    struct Case {
        std::string body;
        std::string line;
        bool main_fails;
        bool back_fails = true;
    } cases[] = {
        {"not json", "is not valid JSON", true},
        {R"({"slots":{"a":1}})", "\"slots\" is not an array", true},
        {R"({"slots":[{"slotid":"1","adurl":"x=y","imgurl":"/i.png"}]})", "has slotid \"1\"", true},
        {R"({"slots":[{"slotid":"a1","adurl":"x=y","imgurl":"/i.png"}]})", "has slotid", true},
        {R"({"slots":[{"slotid":"11","imgurl":"/i.png"}]})", "needs \"slotid\"", true},
        {R"({"slots":[{"slotid":"11","adurl":true,"imgurl":"/i.png"}]})", "needs \"slotid\"", true},
        {R"({"slots":[{"slotid":"11","adurl":"x=y","imgurl":{"a":1}}]})", "needs \"slotid\"", true},
        {R"({"slots":[7]})", "needs \"slotid\"", true},
        // Ascending screens in the document: a gap in processing order.
        {R"({"slots":[{"slotid":"11","adurl":"x=a","imgurl":"/i.png"},{"slotid":"21","adurl":"x=b","imgurl":"/i.png"},{"slotid":"31","adurl":"x=c","imgurl":"/i.png"}]})",
         "out of order", true, false},
        {R"({"slots":[{"slotid":"01","adurl":"x=a","imgurl":"/i.png"}]})", "out of order", true},
        {R"({"slots":[{"slotid":11,"adurl":"nolink","imgurl":"/i.png"},{"slotid":12,"adurl":"x=b","imgurl":"/i.png"}]})",
         "has no \"=\"", false},
    };
    serve_image("/i.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Warnings left from an earlier case would otherwise satisfy the count below.
        log_lines.clear();
        server.set("/ad/1.json", {c.body, "application/json"});
        IAS_Manager& m = make_manager();
        ASSERT_TRUE(settle(m));
        EXPECT_EQ(m.MainBuildFailed, c.main_fails);
        EXPECT_EQ(m.Main_IASReady, !c.main_fails);
        EXPECT_EQ(m.Backscreen_IASReady, !c.back_fails);
        EXPECT_GE(warnings_containing(c.line), 1);
        engine->destroy(m.game_object());
        runner.run_frames(1);
    }
}

TEST_F(FeedTest, FailedFeedDownloadLeavesBothSetsNotReady) {
    IAS_Manager& m = make_manager();  // nothing served: 404
    ASSERT_TRUE(settle(m));
    EXPECT_TRUE(m.MainBuildFailed);
    EXPECT_TRUE(m.BackscreenBuildFailed);
    // Each set downloads the feed itself, so each reports its own 404.
    EXPECT_GE(warnings_containing("HTTP 404"), 2);
}

TEST_F(FeedTest, GKeyRebuildsTheMainSet) {
    serve_example();
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.isAd1 = m.isAd2 = true; });
    ASSERT_TRUE(settle(m));
    // The key press is handled within the next frame and advances the positions just as
    // ResetMainBanners does.
    engine->input().feed_key("G", true);
    runner.run_frames(1);
    EXPECT_FALSE(m.Main_IASReady);
    ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
    EXPECT_EQ(packages(m.Main_BannerURLs), (Strings{"p.a2", "p.c"}));
}

TEST_F(FeedTest, SlowServerDoesNotHoldUpFrames) {
    serve_example();
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    // Runs on the server's thread and holds back only the feed. The ten-second limit lets the test
    // end even if the release never comes.
    server.on_request = [&](const std::string& path) {
        if (path != "/ad/1.json") return;
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    };
    IAS_Manager& m = make_manager();
    runner.run_frames(30);  // would hang here until the server gave up if a frame waited
    EXPECT_FALSE(m.Main_IASReady);
    EXPECT_GE(http.active(), 1u);
    {
        // Changing the flag under the mutex keeps the waiter from missing the wake-up between its
        // check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(settle(m));
    EXPECT_TRUE(m.Main_IASReady);
    // The callback refers to the local mutex, cv and release, so it is dropped before they go out
    // of scope.
    server.on_request = nullptr;
}

}  // namespace
}  // namespace ondrivel::test
