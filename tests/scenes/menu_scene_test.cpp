/*
 * Drives the real menu scene through its buttons, its back key and its controller, then checks
 * what is shown, what is stored in the preferences and what is played. A test usually writes
 * preferences first, loads scene 1, and either waits out the dummy loading screen to press buttons
 * or calls the controller directly. Preferences outlive a scene load, so table tests reload the
 * menu per case, reset the keys that matter and put the case with an absent key first. Loading the
 * menu again makes a new controller, so a reference to it is good only until the next load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "ads/AdSettings.h"
#include "engine/replay_store.h"
#include "frontend/GarageCatalogue.h"
#include "frontend/LevelTile.h"
#include "frontend/StorePage.h"
#include "frontend/Vehicle_selection.h"
#include "frontend/scene_fixture.h"
#include "platform/input.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"

namespace ondrivel {
namespace {

using test::FrontendSceneTest;
namespace keys = prefkeys;

// Adds to the shared scene fixture the ways into the menu and a few questions about its state. The
// helpers hold no state of their own; they read the engine, the canvas and the recorded sounds.
class MenuSceneTest : public FrontendSceneTest {
  protected:
    // Loads the menu and runs one frame, which leaves the dummy loading screen still up. The
    // checks are EXPECT because ASSERT returns without a value and so cannot stand in a function
    // that returns a reference.
    Vehicle_selection& open_menu() {
        EXPECT_TRUE(engine->load_scene_now(1));
        runner.run_frames(1);
        EXPECT_NE(Vehicle_selection::instance, nullptr);
        return *Vehicle_selection::instance;
    }
    // The menu after its dummy loading screen.
    Vehicle_selection& menu_ready() {
        auto& vs = open_menu();
        // The dummy loading screen lasts about five seconds and lies over the panels, so tests
        // that press buttons start here rather than from open_menu.
        run_seconds(5.1);
        return vs;
    }
    // Which models are shown; -1 when not exactly one.
    int model_on_show() {
        // Counting as well as finding catches a model left visible after a change: with aeroplanes
        // 2 and 3 both shown the count is 2 and the answer is -1, the same as for none.
        int found = -1, count = 0;
        for (int n = 0; n < garage::kAeroplaneCount; ++n)
            if (shown("Aeroplane" + std::to_string(n))) found = n, ++count;
        return count == 1 ? found : -1;
    }
    // Steps with the controller's own Next, which wraps from 9 to 0, so a number from 0 to 9 is
    // reached in at most nine steps. A number outside that range would loop for ever.
    void show_number(Vehicle_selection& vs, int n) {
        while (vs.temp != n) vs.Next();
    }
    // Counts only the button sound, so the browsing sound does not disturb it. The total covers
    // all that was recorded so far; compare it with a count taken before the press.
    std::size_t clicks_heard() {
        std::size_t n = 0;
        for (auto& s : sound->one_shots()) n += s.clip == "click" ? 1 : 0;
        return n;
    }
};

// The menu's first screen carries on the start scene's splash: its emblem, title and tagline
// stand where the splash had them, so the picture does not jump when the menu takes over.
TEST_F(MenuSceneTest, TheDummyLoadingKeepsTheSplashsMarksInPlace) {
    // The order matters: the same index picks the rectangle in both lists and the name in the
    // failure message.
    const char* marks[] = {"Emblem", "Title", "Tagline"};
    auto rects_under = [&](const char* screen) {
        std::vector<UiRect> rects;
        GameObject* s = engine->find(screen);
        EXPECT_NE(s, nullptr) << screen;
        for (const char* m : marks) {
            GameObject* o = s ? s->find_child(m) : nullptr;
            EXPECT_NE(o, nullptr) << screen << "/" << m;
            // A missing object still adds an empty rectangle, so the lists keep the same length
            // and the later comparison by index stays in range.
            rects.push_back(o ? o->get_component<RectTransform>()->canvas_rect() : UiRect{});
        }
        return rects;
    };
    ASSERT_TRUE(engine->load_scene_now(0));
    runner.run_frames(1);
    // The splash is measured into values before the menu loads, because its objects belong to the
    // scene that open_menu replaces.
    const auto splash = rects_under("Splash");
    open_menu();
    const auto dummy = rects_under("DummyLoading");
    for (std::size_t i = 0; i < splash.size(); ++i) {
        // All four edges are compared, so a mark that keeps its centre but changes its size fails
        // too. Half a canvas unit is allowed for rounding.
        EXPECT_NEAR(dummy[i].min.x, splash[i].min.x, 0.5f) << marks[i];
        EXPECT_NEAR(dummy[i].min.y, splash[i].min.y, 0.5f) << marks[i];
        EXPECT_NEAR(dummy[i].max.x, splash[i].max.x, 0.5f) << marks[i];
        EXPECT_NEAR(dummy[i].max.y, splash[i].max.y, 0.5f) << marks[i];
    }
}

TEST_F(MenuSceneTest, OpeningMarksTheMenuAndShowsTheDummyLoadingFirst) {
    engine->time().set_time_scale(0.0);  // as a paused mission leaves it
    auto& vs = open_menu();
    EXPECT_EQ(pref(keys::MainMenu), 1);
    EXPECT_DOUBLE_EQ(engine->time().time_scale(), 1.0);
    EXPECT_TRUE(app.keep_screen_awake());
    EXPECT_TRUE(shown("DummyLoading"));
    EXPECT_TRUE(shown("MainMenuPanel"));
    EXPECT_FALSE(shown("VehicleSelectionPanel"));
    EXPECT_FALSE(shown("Loading"));
    run_seconds(1.05);
    // The mission scene, index 2, is already being loaded behind the menu about a second after
    // opening.
    ASSERT_TRUE(vs.async);
    EXPECT_EQ(vs.async->index, 2);
    EXPECT_FALSE(vs.async->done);  // held: only a level choice starts the mission
    // Brings the total to 4.95 seconds, and the next step to 5.05, so the end of the loading
    // screen is held to within a tenth of a second of five.
    run_seconds(3.9);
    EXPECT_TRUE(shown("DummyLoading"));
    run_seconds(0.1);
    EXPECT_FALSE(shown("DummyLoading"));
    EXPECT_TRUE(shown("MainMenuPanel"));
    // Waits well past the loading screen to show that the held load does not switch scenes by
    // itself.
    run_seconds(10.0);
    EXPECT_EQ(engine->scene_index(), 1);
}

TEST_F(MenuSceneTest, StoredAeroplaneNumberPicksTheModelOnShow) {
    struct Case {
        std::optional<int> stored;
        int shown;
    };
    // Numbers from 0 to 9 are taken as stored; 42 and -2 match no aeroplane and fall back to 0.
    // The absent key comes first because the later cases leave a number behind.
    const Case kCases[] = {{std::nullopt, 0}, {3, 3}, {9, 9}, {42, 0}, {-2, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored.value_or(-100));
        if (c.stored) prefs->set_int(keys::PlayerNo, *c.stored);
        auto& vs = open_menu();
        EXPECT_EQ(vs.temp, c.shown);
        EXPECT_EQ(model_on_show(), c.shown);
    }
}

TEST_F(MenuSceneTest, PurchaseNeedsTheFullPriceAndSeesFiftyWithNoBalanceStored) {
    struct Case {
        int number;
        std::optional<int> coins;
        bool bought;
        int coins_after;  // -1: still absent
    };
    // Aeroplane 1 costs 5000: exactly 5000 buys it and leaves 0, while 4999 is refused and stays
    // whole. Aeroplane 9 at 45000 leaves 15000 out of 60000.
    const Case kCases[] = {
        {1, std::nullopt, false, -1},  // first: no key can be unset again
        {1, 5000, true, 0},           {1, 4999, false, 4999}, {2, 10000, true, 0},
        {2, 9999, false, 9999},       {9, 45000, true, 0},    {9, 60000, true, 15000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.number) + " with " + std::to_string(c.coins.value_or(-1)));
        // Ownership bought in an earlier case would still be stored, and the aeroplane would then
        // no longer be for sale.
        for (int n = 1; n < 10; ++n) prefs->set_int(keys::buy_car(n), 0);
        if (c.coins) prefs->set_int(keys::Coins, *c.coins);
        auto& vs = open_menu();
        show_number(vs, c.number);  // browsing only: opening the garage would grant milestones
        vs.Purchase_vehical();
        const auto item = garage::for_sale(c.number);
        EXPECT_EQ(pref(item->ownership_key.c_str(), 0), c.bought ? 1 : 0);
        // The default of -1 tells an absent balance from a balance of 0, so a refusal that wrote
        // the assumed fifty coins would show.
        EXPECT_EQ(pref(keys::Coins, -1), c.coins_after);
        EXPECT_EQ(object("not_enough_cash").active_self(), !c.bought);
        EXPECT_EQ(vs.Price_text->text, c.bought ? "O" : item->price_label);
        EXPECT_EQ(vs.car_select_button->active_self(), c.bought);
        EXPECT_EQ(vs.buy_button->active_self(), !c.bought);
    }
}

// The second refusal comes at 2.0 seconds. At 4.0 the message is still up, though a timer left
// from the first would have hidden it at 2.5; at 4.6, which is 2.6 after the second, it is gone.
TEST_F(MenuSceneTest, NotEnoughCoinsHidesTwoAndAHalfSecondsAfterTheLatestRefusal) {
    auto& vs = open_menu();
    show_number(vs, 4);
    vs.Purchase_vehical();
    run_seconds(2.0);
    vs.Purchase_vehical();
    run_seconds(2.0);
    EXPECT_TRUE(vs.not_enough_cash->active_self());
    run_seconds(0.6);
    EXPECT_FALSE(vs.not_enough_cash->active_self());
}

TEST_F(MenuSceneTest, LabelsAndControlsFollowOwnership) {
    struct Case {
        int number;
        bool owned;
        const char* price;
        bool buy;
        bool select;
    };
    // Aeroplane 0 is free and can be selected without being owned. An owned aeroplane shows "O" in
    // place of its price and swaps the buy button for the select button.
    constexpr Case kCases[] = {
        {0, false, "Free", false, true},
        {3, true, "O", false, true},
        {3, false, "15000", true, false},
        {9, false, "45000", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.number) + (c.owned ? " owned" : ""));
        prefs->set_int(keys::buy_car(3), c.owned ? 1 : 0);
        // These cases go through the garage, whose opening grants milestones; a zero balance keeps
        // a grant from turning an unowned case into an owned one.
        prefs->set_int(keys::Coins, 0);
        auto& vs = menu_ready();
        click("Menu_To_Garage");
        // The number of presses equals the aeroplane's number only because browsing starts at 0.
        // No case presses the select button, which would store another starting point.
        for (int i = 0; i < c.number; ++i) click("Next");
        EXPECT_EQ(text("Price_text"), c.price);
        EXPECT_EQ(shown("buy_button"), c.buy);
        EXPECT_EQ(shown("car_select_button"), c.select);
        if (c.buy) {
            EXPECT_EQ(text("buyPrice"), c.price);
        }
        EXPECT_EQ(vs.Name_text->text, vs.car_names[static_cast<std::size_t>(c.number)]);
    }
}

TEST_F(MenuSceneTest, BrowsingWrapsBothWays) {
    auto& vs = menu_ready();
    click("Menu_To_Garage");
    // Taken after the garage has opened, so the sound of that press is not counted.
    const std::size_t sounds = sound->one_shots().size();
    click("Previous");
    EXPECT_EQ(vs.temp, 9);
    EXPECT_EQ(model_on_show(), 9);
    click("Next");
    EXPECT_EQ(model_on_show(), 0);
    for (int i = 0; i < 9; ++i) click("Next");
    EXPECT_EQ(model_on_show(), 9);
    click("Next");
    EXPECT_EQ(model_on_show(), 0);
    // One step back, one forward, nine forward and one more make twelve. All clips are counted
    // here, so a button click played on top of the browsing sound would fail as well.
    EXPECT_EQ(sound->one_shots().size(), sounds + 12);  // the browsing sound, once a step
    EXPECT_EQ(sound->one_shots().back().clip, "browse");
}

TEST_F(MenuSceneTest, MilestonesAreGrantedWhenTheGarageOpensAndNeverTakeCoins) {
    struct Case {
        std::optional<int> coins;
        int videos;
        bool one_already_granted;
        std::array<bool, 10> owned;  // by aeroplane number (0 always)
    };
    // Entries left out of the owned array are false, so {true, true} means aeroplanes 0 and 1.
    // Coins and videos are separate ways to a milestone: 20000 coins give aeroplanes 1 to 4, and
    // so 25 videos give 1 and 2 with no coins at all.
    const Case kCases[] = {
        {std::nullopt, 0, false, {true}},  // first, while no balance is stored: the test sees 50
        {5000, 0, false, {true, true}},    // exactly the first milestone
        {4999, 9, false, {true}},
        {0, 90, false, {true, true, true, true, true, true, true, true, true, true}},
        {0, 25, false, {true, true, true}},
        {20000, 0, false, {true, true, true, true, true}},
        {5000, 0, true, {true}},  // granted once, never again
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.coins.value_or(-1)) + " coins, " + std::to_string(c.videos) +
                     " videos");
        for (int n = 1; n < 10; ++n) {
            prefs->set_int(keys::buy_car(n), 0);
            // Milestones start at aeroplane 1, so the flag of aeroplane n has index n - 1. Both
            // ownership and flag are cleared, since a flag left set would block the grant in the
            // next case.
            prefs->set_int(keys::Milestones[static_cast<std::size_t>(n - 1)], 0);
        }
        if (c.coins) prefs->set_int(keys::Coins, *c.coins);
        prefs->set_int(keys::TotalWatchedVideos, c.videos);
        // Must follow the loop above, which clears this flag. Aeroplane 1 then stays unowned
        // although 5000 coins reach its milestone.
        if (c.one_already_granted) prefs->set_int(keys::Milestones[0], 1);
        menu_ready();
        click("Menu_To_Garage");
        for (int n = 1; n < 10; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(pref(keys::buy_car(n).c_str(), 0),
                      c.owned[static_cast<std::size_t>(n)] ? 1 : 0);
            if (c.owned[static_cast<std::size_t>(n)]) {
                EXPECT_EQ(pref(keys::Milestones[static_cast<std::size_t>(n - 1)], 0), 1);
            }
        }
        // A grant is a gift: 20000 coins are still 20000 after four aeroplanes, and an absent
        // balance stays absent.
        EXPECT_EQ(pref(keys::Coins, -1), c.coins ? *c.coins : -1);
    }
}

TEST_F(MenuSceneTest, LocksFollowTheUnlockedLevel) {
    for (std::optional<int> unlocked :
         {std::optional<int>{}, std::optional<int>{5}, std::optional<int>{21}}) {
        SCOPED_TRACE(unlocked.value_or(-1));
        if (unlocked) prefs->set_int(keys::LevelUnlocked, *unlocked);
        menu_ready();
        click("Menu_To_Garage");
        click("car_select_button");
        EXPECT_TRUE(shown("LevelSelectionPanel"));
        // With nothing stored only level 1 is open. A stored 5 locks 6 to 20, and 21, one past the
        // last level, locks none.
        const int u = unlocked.value_or(1);
        for (int n = 1; n <= 20; ++n)
            EXPECT_EQ(shown("Locks" + std::to_string(n)), n > u) << "level " << n;
    }
}

TEST_F(MenuSceneTest, LevelTilesShowTheBestStarsAndTheMissionsNames) {
    prefs->set_int(keys::LevelUnlocked, 4);
    prefs->set_int(keys::level_stars(1), 3);
    prefs->set_int(keys::level_stars(2), 1);
    prefs->set_int(keys::level_stars(3), 7);  // out of range: shown as three
    menu_ready();
    click("Menu_To_Garage");
    click("car_select_button");
    // Each star wears its tile's lit or unlit colour, whichever the theme made them.
    auto star_lit = [&](int level, int star) {
        GameObject& s = object("Level" + std::to_string(level));
        const auto* tile = s.get_component<LevelTile>();
        // If both colours were the same, the comparison below would call every star lit.
        EXPECT_NE(tile->lit, tile->unlit);
        auto* img = s.find_child("Stars/Star" + std::to_string(star))->get_component<UiImage>();
        EXPECT_TRUE(img->colour == tile->lit || img->colour == tile->unlit)
            << "level " << level << " star " << star;
        return img->colour == tile->lit;
    };
    // Lit from the left: level 1 all three, level 2 one, level 4 none (never won).
    const int expected[4] = {3, 1, 3, 0};
    for (int level = 1; level <= 4; ++level) {
        EXPECT_TRUE(object("Level" + std::to_string(level)).find_child("Stars")->active_self());
        for (int star = 1; star <= 3; ++star)
            EXPECT_EQ(star_lit(level, star), star <= expected[level - 1])
                << "level " << level << " star " << star;
    }
    // A locked tile shows its padlock instead.
    EXPECT_FALSE(object("Level5").find_child("Stars")->active_self());
    EXPECT_EQ(object("Level1").find_child("MissionName")->get_component<Text>()->text,
              "First solo");
    EXPECT_EQ(object("Level13").find_child("MissionName")->get_component<Text>()->text,
              "Someone waits on the west island");
}

TEST_F(MenuSceneTest, LevelTilesShowTheTimeOfTheBestRun) {
    prefs->set_int(keys::LevelUnlocked, 3);
    ReplayStore runs(dir / "replays", log, true);
    // The store has to be in place before the menu opens, as the tiles take their times from this
    // service.
    engine->set_service<BestRuns>(&runs);
    // 120.98333 seconds is two minutes and 0.98 seconds, shown as 2:00.98. Level 5 gets a run too,
    // although only levels 1 to 3 are unlocked, to show that the lock wins over the time.
    for (auto [level, seconds] : {std::pair{1, 120.98333}, std::pair{5, 61.0}}) {
        Replay won;
        won.header.level = level;
        won.result.outcome = ReplayResult::Outcome::Won;
        won.result.completed_at = seconds;
        won.frames.push_back({1.0 / 60.0, {}});
        std::string why;
        ASSERT_TRUE(runs.keep_if_best(won, why)) << why;
    }
    menu_ready();
    click("Menu_To_Garage");
    click("car_select_button");
    GameObject* one = object("Level1").find_child("BestTime");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->active_self());
    EXPECT_EQ(one->get_component<Text>()->text, "BEST 2:00.98");
    // Never won: no time. Locked, though won once: the padlock, as for the stars.
    EXPECT_FALSE(object("Level2").find_child("BestTime")->active_self());
    EXPECT_FALSE(object("Level5").find_child("BestTime")->active_self());
    // The engine holds a pointer to the local store and lives longer than it, so the service is
    // taken back before the store is destroyed.
    engine->set_service<BestRuns>(nullptr);
}

TEST_F(MenuSceneTest, LockedLevelWarnsAndWritesNothingUnlockedLevelStartsTheMission) {
    menu_ready();
    click("Menu_To_Garage");
    click("car_select_button");
    const std::size_t clicks = clicks_heard();
    click("Level2");
    EXPECT_TRUE(shown("LevelLockWarning"));
    EXPECT_EQ(text("WarningText"), Vehicle_selection::kLockWarning);
    // The helper gives -12345 for a key that was never written, so this shows that the refusal
    // stored no level at all.
    EXPECT_EQ(pref(keys::CurrentLevel), -12345);
    EXPECT_EQ(clicks_heard(), clicks + 1);
    runner.run_frames(2);
    EXPECT_EQ(engine->scene_index(), 1);

    // Numbers no level button carries start nothing, even with every level unlocked.
    prefs->set_int(keys::LevelUnlocked, 21);
    // Calls the handler directly, since no button sends these numbers. With 21 unlocked, 21 is not
    // stopped by the lock, so only the check on the range of levels can refuse it.
    for (int no : {0, -3, 21}) Vehicle_selection::instance->Level_To_Play(no);
    runner.run_frames(1);
    EXPECT_EQ(pref(keys::CurrentLevel), -12345);
    EXPECT_EQ(engine->scene_index(), 1);

    // Stored while the panel is already open, so the press has to go by the preference as it is
    // now, not as it was when the panel opened.
    prefs->set_int(keys::LevelUnlocked, 4);
    click("Level4");
    EXPECT_EQ(pref(keys::CurrentLevel), 4);
    // Checked before the next frame, because that frame switches to the mission scene and takes
    // the menu's objects away.
    EXPECT_TRUE(shown("Loading"));
    runner.run_frames(1);
    EXPECT_EQ(engine->scene_index(), 2);
    EXPECT_EQ(Vehicle_selection::instance, nullptr);
}

// The second refusal comes at 3.0 seconds. The warning is still up at 6.0, three seconds after it,
// and gone at 7.1, so the first refusal's timer must have been dropped.
TEST_F(MenuSceneTest, RepeatedRefusalsRestartTheWarningTimer) {
    menu_ready();
    click("Menu_To_Garage");
    click("car_select_button");
    click("Level3");
    run_seconds(3.0);
    click("Level7");
    run_seconds(3.0);
    EXPECT_TRUE(shown("LevelLockWarning"));
    run_seconds(1.1);
    EXPECT_FALSE(shown("LevelLockWarning"));
}

TEST_F(MenuSceneTest, LeavingTheGarageStoresTheAeroplaneAndComingBackShowsIt) {
    auto& vs = menu_ready();
    // The select button shows only for an aeroplane that is free or owned, so aeroplane 2 has to
    // be owned before the test can leave the garage with it.
    prefs->set_int(keys::buy_car(2), 1);
    click("Menu_To_Garage");
    click("Next");
    click("Next");
    click("car_select_button");
    EXPECT_EQ(pref(keys::PlayerNo), 2);
    EXPECT_EQ(model_on_show(), -1);  // level selection hides the model
    click("Level_To_Garage");
    EXPECT_EQ(model_on_show(), 2);
    EXPECT_TRUE(vs.CameraMovement);
    // And on the next visit to the menu scene.
    open_menu();
    EXPECT_EQ(model_on_show(), 2);
}

TEST_F(MenuSceneTest, AFreshInstallIsAskedAboutAdsOnceAndTheLastChoiceIsStored) {
    // Removes the stored answer, without which the menu puts the ads question up.
    prefs->clear();
    menu_ready();
    ASSERT_TRUE(shown("AdsPersonlize"));
    // Nothing beneath takes a press while it is up.
    EXPECT_FALSE(ui->click("Menu_To_Garage").clicked);
    EXPECT_TRUE(shown("DeclineText"));
    EXPECT_FALSE(shown("AcceptText"));
    EXPECT_FALSE(shown("settingBar"));
    click("Manage");
    ASSERT_TRUE(shown("settingBar"));
    click("PersonalisedadsSet");
    EXPECT_TRUE(shown("Personlisedbar"));
    EXPECT_TRUE(shown("AcceptText"));
    EXPECT_FALSE(shown("DeclineText"));
    // Changing the choice back and forth shows that CONTINUE stores the last one, personalised,
    // which is Npa 0.
    click("UnPersonalisedadsSet");
    click("PersonalisedadsSet");
    EXPECT_EQ(pref(keys::PolicyCheck), -12345);  // nothing stored before CONTINUE
    click("Continue");
    EXPECT_EQ(pref(keys::Npa), 0);
    EXPECT_EQ(pref(keys::PolicyCheck), 1);
    EXPECT_EQ(pref(keys::YesPrivacy), 1);
    EXPECT_FALSE(shown("AdsPersonlize"));
    click("Menu_To_Garage");
    EXPECT_TRUE(shown("VehicleSelectionPanel"));
    // The next visit to the menu does not ask again.
    menu_ready();
    EXPECT_FALSE(shown("AdsPersonlize"));
    click("Menu_To_Garage");
}

TEST_F(MenuSceneTest, TheConsentScreensPrivacyButtonOpensThePolicyPage) {
    prefs->clear();
    menu_ready();
    click("OnClickPrivacyPolicy");
    ASSERT_EQ(app.opened_urls().size(), 1u);
    EXPECT_EQ(app.opened_urls()[0], AdSettings{}.privacy_korvane);
    EXPECT_TRUE(shown("AdsPersonlize"));
}

// Only CONTINUE answers the ads question: the back key over it, with its options open or
// not, leaves it up and opens nothing over it; once answered the back key is the menu's again.
TEST_F(MenuSceneTest, TheBackKeyOverTheConsentScreenOpensNothingOverIt) {
    prefs->clear();
    menu_ready();
    ASSERT_TRUE(shown("AdsPersonlize"));
    // The first round has the options closed, the second opens them; in both the back key must
    // leave them as they were.
    for (bool options : {false, true}) {
        if (options) click("Manage");
        press_back();
        EXPECT_TRUE(shown("AdsPersonlize"));
        EXPECT_EQ(shown("settingBar"), options);
        EXPECT_FALSE(shown("QuitPanel"));
        EXPECT_FALSE(app.quit_requested());
    }
    EXPECT_EQ(pref(keys::PolicyCheck), -12345);
    click("Continue");
    press_back();
    EXPECT_TRUE(shown("QuitPanel"));
}

TEST_F(MenuSceneTest, BackKeyWalksBackOnePanelAndTogglesQuitOnTheMenu) {
    auto& vs = menu_ready();
    click("Menu_To_Garage");
    click("car_select_button");
    press_back();
    EXPECT_TRUE(shown("VehicleSelectionPanel"));
    EXPECT_FALSE(shown("LevelSelectionPanel"));
    press_back();
    EXPECT_TRUE(shown("MainMenuPanel"));
    EXPECT_FALSE(shown("VehicleSelectionPanel"));
    EXPECT_FALSE(vs.CameraMovement);
    press_back();
    EXPECT_TRUE(shown("QuitPanel"));
    press_back();
    EXPECT_FALSE(shown("QuitPanel"));
    // While the mission's loading screen is up the back key does nothing. It is hidden again below
    // so that the later presses are heard.
    vs.Loading->set_active(true);
    press_back();
    EXPECT_FALSE(shown("QuitPanel"));
    EXPECT_TRUE(shown("MainMenuPanel"));
    vs.Loading->set_active(false);
    // Over the reward dialog it closes the dialog and opens nothing.
    click("reward_panel_open");
    ASSERT_TRUE(shown("RewardPanel"));
    press_back();
    EXPECT_FALSE(shown("RewardPanel"));
    EXPECT_FALSE(shown("QuitPanel"));
    EXPECT_TRUE(shown("MainMenuPanel"));
    // Opens the quit question again, which holds the button pressed next.
    press_back();
    click("Quit_Yes");
    EXPECT_TRUE(app.quit_requested());
}

TEST_F(MenuSceneTest, SoundToggleSwapsZeroAndOneAndLeavesOtherValues) {
    struct Case {
        std::optional<int> stored;
        int after;
        float volume_after;
        bool icon_after;
    };
    // An absent setting counts as sound on, so the first press turns it off. A 7 is neither on nor
    // off, and the press leaves the setting, the volume and the icon alone.
    const Case kCases[] = {
        {std::nullopt, 0, 0.0f, true},
        {1, 0, 0.0f, true},
        {0, 1, 1.0f, false},
        {7, 7, 0.5f, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored.value_or(-1));
        if (c.stored) prefs->set_int(keys::Sound, *c.stored);
        // Half volume is a value the toggle never sets, so an untouched volume can be told from
        // one set to 0 or 1.
        audio->set_master_volume(0.5f);  // whatever the last scene left
        menu_ready();
        if (c.stored == 7) {
            EXPECT_FLOAT_EQ(audio->master_volume(), 0.5f);  // opening applies nothing either
        }
        click("Sound_set");
        EXPECT_EQ(pref(keys::Sound), c.after);
        EXPECT_FLOAT_EQ(audio->master_volume(), c.volume_after);
        EXPECT_EQ(shown("SoundOff"), c.icon_after);
    }
}

TEST_F(MenuSceneTest, ZoomGoesTowardThirtyEightThenBackOutPastFiftyNineAndAHalf) {
    auto& vs = menu_ready();  // on the main menu: no orbit pulling at the view
    Camera& cam = *vs.maincamera;
    cam.field_of_view = 45.0f;
    vs.Zoom();
    EXPECT_TRUE(vs.zoomin);
    run_seconds(6.0);
    EXPECT_GE(cam.field_of_view, 38.0f);
    EXPECT_LT(cam.field_of_view, 38.1f);
    EXPECT_TRUE(vs.zoomin);  // the eased approach never passes 38
    vs.Zoom();
    EXPECT_TRUE(vs.zoomout);
    EXPECT_FALSE(vs.zoomin);
    // Zooming out ends by itself, unlike zooming in: it eases toward 60 and stops once past 59.5.
    // The limit of 1200 frames keeps a zoom that never ends from hanging the test.
    ASSERT_TRUE(runner.run_until([&] { return !vs.zoomout; }, 60 * 20));
    EXPECT_GT(cam.field_of_view, 59.5f);
    EXPECT_LE(cam.field_of_view, 60.0f);
}

TEST_F(MenuSceneTest, GarageBarsSettleOnTheModelAndTheCameraOrbitsTheTurntable) {
    auto& vs = menu_ready();
    click("Menu_To_Garage");
    click("Next");
    click("Next");
    const Vec3 pivot = vs.player_lookat->transform().position();
    // The distance to the turntable is taken before the orbit runs; afterwards it must be the same
    // while the position has moved, which tells an orbit from a drift.
    const float radius = glm::length(vs.transform().position() - pivot);
    const Vec3 before = vs.transform().position();
    run_seconds(3.0);
    const auto bars = *garage::bars(2);
    EXPECT_NEAR(vs.speed->fill_amount(), bars.speed, 1e-3);
    EXPECT_NEAR(vs.handling->fill_amount(), bars.handling, 1e-3);
    EXPECT_NEAR(vs.brake->fill_amount(), bars.brake, 1e-3);
    EXPECT_NEAR(vs.x, 0.1f, 1e-3);  // the idle orbit: a tenth of a degree a frame
    EXPECT_NEAR(glm::length(vs.transform().position() - pivot), radius, 1e-3);
    EXPECT_GT(glm::length(vs.transform().position() - before), 0.5f);
    EXPECT_NEAR(vs.maincamera->field_of_view, 60.0f, 0.5f);

    // A one-finger drag speeds the orbit up to at most ten degrees a frame.
    engine->input().feed_touch_down(1, Vec2(600, 300));
    runner.run_frames(1);
    // Moves five units a frame for 240 frames, from 600 to 1800, where the finger is lifted. That
    // is long enough for the eased speed to settle at its limit, with the view narrowed to between
    // 50 and 51 degrees.
    for (int i = 0; i < 240; ++i) {
        engine->input().feed_touch_move(1, Vec2(600.0f + 5.0f * static_cast<float>(i + 1), 300));
        runner.run_frames(1);
    }
    EXPECT_NEAR(vs.x, 10.0f, 0.05f);
    EXPECT_GE(vs.maincamera->field_of_view, 50.0f);
    EXPECT_LT(vs.maincamera->field_of_view, 51.0f);
    engine->input().feed_touch_up(1, Vec2(1800, 300));
    runner.run_frames(1);
}

// The two options exclude each other: each button sets its own key to 1 and the other to 0, so the
// reward follows the last button pressed.
TEST_F(MenuSceneTest, WatchButtonsWriteTheRewardOptions) {
    menu_ready();
    click("Menu_To_Garage");
    click("reward_panel_open");
    EXPECT_TRUE(shown("RewardPanel"));
    click("WatchVideoAdForFreeCar");
    EXPECT_EQ(pref(keys::AdForCar), 1);
    EXPECT_EQ(pref(keys::AdForCoins), 0);
    click("WatchVideoAdForFreeCoins");
    EXPECT_EQ(pref(keys::AdForCar), 0);
    EXPECT_EQ(pref(keys::AdForCoins), 1);
    click("My_Back");
    EXPECT_FALSE(shown("RewardPanel"));
}

TEST_F(MenuSceneTest, RewardCashLandsWithTheMenuSceneGone) {
    auto& vs = menu_ready();
    vs.GetRewardCash();
    // With no balance stored the reward counts from 0, giving 300; the fifty coins that a purchase
    // assumes are not added.
    EXPECT_EQ(pref(keys::Coins), 300);
    runner.run_frames(1);
    EXPECT_EQ(text("Cash_text"), "300");
    engine->load_scene(2);
    runner.run_frames(1);
    ASSERT_EQ(Vehicle_selection::instance, nullptr);
    // The menu's controller is gone by now, so this form needs only the preferences. It adds to
    // the stored balance: 300 and 300 make 600.
    Vehicle_selection::GetRewardCash(engine->prefs());
    EXPECT_EQ(pref(keys::Coins), 600);
    // A balance edited to the top stays there rather than wrapping to a debt.
    prefs->set_int(keys::Coins, std::numeric_limits<std::int32_t>::max() - 100);
    Vehicle_selection::GetRewardCash(engine->prefs());
    EXPECT_EQ(pref(keys::Coins), std::numeric_limits<std::int32_t>::max());
}

TEST_F(MenuSceneTest, RateUsOpensTheStorePage) {
    menu_ready();
    click("RateUs");
    ASSERT_EQ(app.opened_urls().size(), 1u);
    EXPECT_EQ(app.opened_urls()[0], store_page_url());
}

}  // namespace
}  // namespace ondrivel
