// The mission controller in the real gameplay scene.
#include <gtest/gtest.h>

#include <limits>

#include "platform/input.h"
#include "platform/time.h"
#include "render/frame_plan.h"
#include "scenes/gameplay_fixture.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

// Three missions are flown one after another in the same engine, so the checks also catch anything
// a previous scene leaves behind: the other scenery must be inactive, and exactly one object may
// carry the PTCP tag even on the third load.
TEST_F(GameplayTest, BuildsTheLevelsSceneryBriefingAndFuel) {
    struct Case {
        int level;
        const char* scenery;
        const char* other;
        int time;
    } cases[] = {{1, "hills_Env", "beach_env", 340},
                 {7, "beach_env", "hills_Env", 350},
                 {20, "beach_env", "hills_Env", 550}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        transcript.clear();
        GameManager& g = fly(c.level);
        EXPECT_TRUE(active(c.scenery));
        EXPECT_FALSE(active(c.other));
        EXPECT_EQ(g.LevelTime, c.time);
        EXPECT_TRUE(g.MissionContinue);
        EXPECT_TRUE(active("InstructionText"));
        // The briefing is read from the Text on the banner's first child, not from the banner
        // object itself, so the order of its children matters here.
        EXPECT_EQ(MissionCatalogue::find(c.level)->briefing,
                  g.InstructionText->child(0)->get_component<Text>()->text);
        ASSERT_TRUE(g.CurrentPlane);
        EXPECT_EQ(engine->find_all_with_tag("PTCP").size(), 1u);
        EXPECT_FALSE(active("mission_16_airport"));
    }
    // Only this mission switches the extra airport on; the loop above has just seen it inactive on
    // both sceneries.
    fly(16);
    EXPECT_TRUE(active("mission_16_airport"));
}

TEST_F(GameplayTest, TheChaseCameraDrawsTheWorldAndTheMiniMapItsCorner) {
    fly(1);
    runner.run_frames(30);
    const FramePlan plan = plan_frame(*engine, 1280, 720);
    // The passes are taken by index below, so their order is part of what is tested: sky, then
    // world, then map.
    ASSERT_EQ(plan.passes.size(), 3u);
    const CameraPass& sky = plan.passes[0];
    const CameraPass& world = plan.passes[1];
    const CameraPass& map = plan.passes[2];
    // The sky first, the dome alone; the world over it, drawing only layer 0 and not the dome.
    EXPECT_EQ(sky.camera->game_object().name(), "SkyboxCamera");
    ASSERT_EQ(sky.items.size(), 1u);
    EXPECT_EQ(sky.items[0].renderer->game_object().name(), "SkyDome");
    EXPECT_EQ(world.camera->game_object().name(), "MainCamera");
    // Clearing only the depth keeps the sky's colours on the screen while letting all of the world
    // be drawn in front of the dome. A full clear here would wipe out the pass before it.
    EXPECT_EQ(world.camera->clear_mode, ClearMode::DepthOnly);
    for (const DrawItem& item : world.items)
        EXPECT_EQ(item.renderer->game_object().layer(), 0) << item.renderer->game_object().name();
    EXPECT_EQ(world.viewport.width, 1280);
    EXPECT_EQ(world.viewport.height, 720);
    EXPECT_EQ(map.camera->game_object().name(), "MiniMapCamera");
    // 640 is half of the 1280 planned, so the map is narrower than half the screen and begins in
    // the right half.
    EXPECT_LT(map.viewport.width, 640);
    EXPECT_GT(map.viewport.x, 640);  // on the right
    EXPECT_FALSE(world.items.empty());
    EXPECT_FALSE(map.items.empty());
    ASSERT_NE(plan.light, nullptr);
}

// Software GL pays for every pixel it colours, also for one painted over later: what stands on
// the ground is drawn before the ground, and the sea and the land past the terrain's edge, which
// lie under the ground, after it.
TEST_F(GameplayTest, AtTheStartTheGroundIsDrawnAfterWhatStandsOnItAndBeforeWhatLiesUnderIt) {
    // This has to come before fly(), because whether the ground is drawn is settled while the
    // scene is built. An empty callback is enough, as the test reads the frame plan and no pixels.
    engine->set_renderer([] {});  // headless scenes make no drawn ground
    for (int level : {1, 11}) {
        SCOPED_TRACE(level);
        fly(level);
        runner.run_frames(2);
        const FramePlan plan = plan_frame(*engine, 1280, 720);
        ASSERT_GE(plan.passes.size(), 2u);
        const CameraPass& world = plan.passes[1];
        ASSERT_EQ(world.camera->game_object().name(), "MainCamera");
        // Sorts a draw item by its material's name: 0 stands on the ground, 1 is the ground, 2
        // lies under it. A name not listed counts as 0, so a new material for something under the
        // ground must be added here, or it fails the order check as soon as it is drawn after the
        // ground.
        auto rank = [](const DrawItem& item) {
            const std::string& name = item.material->name;
            if (name == "Ground") return 1;
            if (name == "Water" || name == "Skirt" || name == "SeaBeyond") return 2;
            return 0;
        };
        int previous = 0;
        int seen[3] = {};
        bool runway_before_ground = false;
        for (const DrawItem& item : world.items) {
            if (item.blended) continue;  // see-through things come last anyway
            // The ranks may never fall from one opaque item to the next. 0, 0, 1, 2 passes, while
            // 0, 1, 0 fails at the third item, which is then named in the message.
            EXPECT_GE(rank(item), previous) << item.renderer->game_object().name();
            previous = rank(item);
            ++seen[previous];
            // Each runway item sets this again, so the last one decides: it holds if no ground
            // item had been counted by then. It starts as false, so a scene with no runway drawn
            // fails too.
            if (item.material->name == "Runway") runway_before_ground = seen[1] == 0;
        }
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(seen[2], 0) << "the sea on the beach, the land past the edge on the hills";
        EXPECT_TRUE(runway_before_ground);
    }
}

TEST_F(GameplayTest, OnTheSeaTheWaterFlowsTheBoatsBobAndTheFarWorldIsLeftToTheFog) {
    fly(11);
    GameObject* sea = engine->find("Sea");
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->layer(), 0) << "drawn by the main camera";
    // A reference to the live material, while the offset below is a copy; that is how the two can
    // be compared after the frames have run.
    const Material& water = *sea->get_component<MeshRenderer>()->material;
    const Vec2 before = water.texture_offset;
    GameObject* fleet = engine->find("Boats");
    ASSERT_NE(fleet, nullptr);
    ASSERT_GE(fleet->child_count(), 8u);
    const float bob_before = fleet->child(0)->transform().position().y;
    runner.run_frames(60);
    EXPECT_GT(glm::length(water.texture_offset - before), 1e-3f);
    EXPECT_EQ(fleet->child(0)->transform().position().y, bob_before)
        << "still, as nothing is drawn";
    // From here the engine has a renderer, so the same 60 frames that left the boats still must
    // now move them. The water's offset had moved without one.
    engine->set_renderer([] {});
    runner.run_frames(60);
    EXPECT_NE(fleet->child(0)->transform().position().y, bob_before);
    // Boats are only scenery: the hills have none.
    EXPECT_EQ(engine->find("hills_Env"), nullptr);
    auto* cam = engine->find("MainCamera")->get_component<Camera>();
    const auto* look = engine->find_component<RenderSettings>();
    ASSERT_NE(look, nullptr);
    // Layer 0, the layer the world is drawn from, is cut off exactly where the fog is complete, so
    // things disappear only once they are hidden. The far plane lies further out, so this distance
    // is the one that takes effect.
    EXPECT_FLOAT_EQ(cam->layer_cull_distances[0], look->fog_end);
    EXPECT_LT(look->fog_end, cam->far_plane);
}

TEST_F(GameplayTest, FuelWarningAtTick272AndEngineCutAtTick341) {
    GameManager& g = fly(1);  // 340 s of fuel
    int warned_at = 0, cut_at = 0;
    const Vec4 white(1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<std::string> wrong_colour;  // the gauge and its counter: white, red from 272
    // Tick n leaves 340 - n seconds; the cut comes on the tick after the last one.
    g.on_event = [&](const std::string& kind, const std::string& details) {
        if (kind == "banner" && details == "\"Hurry up Captain. You are out of fuel.\"")
            warned_at = 340 - g.LevelTime;
        // Counted from 341 because the clock already stands at 0 when the engine is cut: 341 - 0
        // gives tick 341. A cut with one second still left would read as 340 and fail.
        if (kind == "engine-cut") cut_at = 341 - g.LevelTime;
        if (kind == "fuel") {
            // The colours change at tick 272, when 340 - 272 = 68 seconds are left, a fifth of the
            // fuel. Tick 271, with 69 left, must still be white.
            const int tick = 340 - g.LevelTime;
            const Vec4 want = tick < 272 ? white : red;
            EXPECT_EQ(details, g.FuelConter->text);
            // Wrong ticks are collected instead of failing one by one, so a colour that changes at
            // the wrong time gives one message and not dozens.
            if (g.fill_Image->colour != want || g.FuelConter->colour != want)
                wrong_colour.push_back(std::to_string(tick));
        }
    };
    // Keep the aeroplane out of trouble: the clock is what is tested.
    g.CurrentPlane->get_component<Rigidbody>()->is_kinematic = true;
    run_seconds(342.5);
    EXPECT_EQ(warned_at, 272);
    EXPECT_EQ(cut_at, 341);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(wrong_colour.empty()) << "first at tick " << wrong_colour.front();
    EXPECT_EQ(g.fill_Image->fill_amount(), 0.0f);
    EXPECT_FALSE(g.is_invoking("Timer_Start"));
    EXPECT_TRUE(active("GamePlay"));  // running out of fuel alone does not fail the mission
}

TEST_F(GameplayTest, SuccessPaysOnceAndUnlocksTheNextLevel) {
    prefs->set_int(prefkeys::Coins, 100);
    GameManager& g = fly(3);
    // Completed twice on purpose: the second call must pay nothing. From 100 coins one payment of
    // 600 makes 700, where two would make 1300.
    g.Mission_Complete();
    g.Mission_Complete();
    run_seconds(2.1);
    EXPECT_TRUE(active("MC_Panel"));
    EXPECT_FALSE(active("GamePlay"));
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 700);  // level 3 always pays three stars
    EXPECT_EQ(g.cash_on_MC->text, "600");
    EXPECT_EQ(prefs->get_int(prefkeys::LevelUnlocked, 0), 4);
    EXPECT_TRUE(active("Star3"));
    // Each rating has an object of its own: with three stars Star3 is shown and Star1 is not shown
    // along with it.
    EXPECT_FALSE(active("Star1"));
    EXPECT_EQ(count("stars 3 coins 600"), 1);
    // Nothing ends it again.
    g.Player_Got_Hit();
    g.Drop_in_Water();
    // Long enough to outlast both delays before a failure panel, four seconds after a crash and
    // six after a water landing, so a failure that was wrongly accepted would show by now.
    run_seconds(7.0);
    EXPECT_FALSE(active("MF_Panel"));
}

TEST_F(GameplayTest, AWinKeepsTheLevelsBestStarsAndNothingElseWritesThem) {
    const std::string best = prefkeys::level_stars(1);
    // Flies level 1 afresh with a chosen fuel gauge, wins, and returns the stored stars. The
    // stored value carries over from one call to the next, which is what lets the third win be
    // compared with the second. The default of -1 tells "never written" from any real rating.
    auto win_with_fuel = [&](float fill) {
        GameManager& g = fly(1);
        g.session().fuel_fill = fill;  // what the gauge shows
        g.Mission_Complete();
        run_seconds(2.1);
        EXPECT_TRUE(active("MC_Panel"));
        return prefs->get_int(best, -1);
    };
    EXPECT_EQ(win_with_fuel(0.15f), 2);
    EXPECT_EQ(win_with_fuel(0.9f), 3);
    EXPECT_EQ(win_with_fuel(0.05f), 3) << "a worse win never lowers it";
    // A failure, or a level flown and left, writes nothing.
    GameManager& failed = fly(2);
    failed.Player_Got_Hit();
    run_seconds(4.5);
    EXPECT_TRUE(active("MF_Panel"));
    fly(4);
    run_seconds(3.0);
    EXPECT_EQ(prefs->get_int(prefkeys::level_stars(2), -1), -1);
    EXPECT_EQ(prefs->get_int(prefkeys::level_stars(4), -1), -1);
}

// Counters edited up to the top stop there instead of wrapping round to a negative value.
TEST_F(GameplayTest, StoredCountersStopAtTheTop) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // 247 below the top, so the 600 coins of level 3 would pass it: 2147483400 + 600 = 2147484000,
    // which does not fit in 32 signed bits.
    prefs->set_int(prefkeys::Coins, 2147483400);
    prefs->set_int(prefkeys::TotalWatchedVideos, top);
    prefs->set_int(prefkeys::VideoUnlock, 1);
    prefs->set_int(prefkeys::FuelTank, top);
    GameManager& g = fly(3);
    runner.run_frames(1);
    EXPECT_EQ(prefs->get_int(prefkeys::TotalWatchedVideos, 0), top);
    // The cleared flag shows that the start did deal with the stored video. The unchanged total
    // alone could also mean that nothing had run.
    EXPECT_EQ(prefs->get_int(prefkeys::VideoUnlock, 1), 0);
    g.Mission_Complete();
    run_seconds(2.1);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), top);
    // The rating counter at the top is past five: the pop-up shows and the count starts again.
    EXPECT_TRUE(active("RateUsPopUP"));
    EXPECT_EQ(prefs->get_int(prefkeys::FuelTank, -1), 0);
}

// What the ad manager reaches of the gameplay scene, while the scene lives and no longer.
TEST_F(GameplayTest, TheControllerHostsTheAdPanelAndCoinsWhileItsSceneLives) {
    GameManager& g = fly(1);
    AdSceneHost* host = AdSceneHosts::of(*engine).host(AdScene::Gameplay);
    ASSERT_EQ(host, &g);
    EXPECT_EQ(AdSceneHosts::of(*engine).host(AdScene::Menu), nullptr);
    EXPECT_FALSE(active("LoadingAdvert"));
    host->show_loading_advert(true);
    EXPECT_TRUE(active("LoadingAdvert"));
    host->show_loading_advert(false);
    EXPECT_FALSE(active("LoadingAdvert"));
    prefs->set_int(prefkeys::Coins, 100);
    host->grant_reward_coins();
    // The reward is 300 coins on top of the 100 stored, granted through the host interface and not
    // through the controller's own type.
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, 0), 400);
    engine->load_scene(1);
    // load_scene() does not swap the scene at once, so frames must run before the old one is gone.
    // After that g and host point into a scene that has ended; only the static instance and the
    // registry may be asked.
    runner.run_frames(2);
    EXPECT_EQ(GameManager::Instance, nullptr);
    EXPECT_EQ(AdSceneHosts::of(*engine).host(AdScene::Gameplay), nullptr);
}

TEST_F(GameplayTest, UnlockOnlyRaisesAndLevel20RepeatsItself) {
    // Winning level 2 would unlock level 3, which is below the stored 5, so the stored value has
    // to stay.
    prefs->set_int(prefkeys::LevelUnlocked, 5);
    GameManager& g2 = fly(2);
    g2.Mission_Complete();
    run_seconds(2.1);
    EXPECT_EQ(prefs->get_int(prefkeys::LevelUnlocked, 0), 5);

    GameManager& g20 = fly(20);
    g20.Mission_Complete();
    run_seconds(2.1);
    EXPECT_EQ(prefs->get_int(prefkeys::LevelUnlocked, 0), 21);
    // The unlocked level went up to 21, but the level to fly must stay at 20: a stored 21 has no
    // mission and would fly level 1. The scene is loaded anew here, so the controller is fetched
    // again through Instance and g20 is left alone.
    g20.NextMission();
    runner.run_frames(2);
    EXPECT_EQ(prefs->get_int(prefkeys::CurrentLevel, 0), 20);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->CurrentLevelNumber, 20);
}

TEST_F(GameplayTest, CrashAndWaterFailLaterAndOnlyOnce) {
    GameManager& g = fly(1);
    // Three endings in the same frame: the first one counts, and the water and the win after it
    // are ignored. The panel therefore keeps the crash's delay, closed at 3.9 seconds and open at
    // 4.1.
    g.Player_Got_Hit();
    g.Drop_in_Water();
    g.Mission_Complete();
    run_seconds(3.9);
    EXPECT_FALSE(active("MF_Panel"));
    run_seconds(0.2);
    EXPECT_TRUE(active("MF_Panel"));
    EXPECT_EQ(count("failed "), 1);
    EXPECT_EQ(count("complete "), 0);
    // Brings the flight to 7.1 seconds, past the six at which the ignored water landing would have
    // failed it a second time.
    run_seconds(3.0);
    EXPECT_EQ(count("failed "), 1);

    GameManager& w = fly(7);
    w.Drop_in_Water();
    EXPECT_NE(engine->find("WaterSplash"), nullptr);
    run_seconds(5.9);
    EXPECT_FALSE(active("MF_Panel"));
    run_seconds(0.2);
    EXPECT_TRUE(active("MF_Panel"));
}

TEST_F(GameplayTest, BackKeyPerPanel) {
    GameManager& g = fly(1);
    engine->input().feed_key("Escape", true);
    runner.run_frames(1);
    EXPECT_TRUE(active("QuitPanel"));
    EXPECT_EQ(engine->time().time_scale(), 0.0);
    // The key is still down from the first press, so it is let go and pressed again to make a new
    // one. Both are fed before a single frame, and the press must still be noticed.
    engine->input().feed_key("Escape", false);
    engine->input().feed_key("Escape", true);
    runner.run_frames(1);
    EXPECT_FALSE(active("QuitPanel"));
    EXPECT_EQ(engine->time().time_scale(), 1.0);

    g.Pause_Resume();
    EXPECT_TRUE(active("PausePanel"));
    engine->input().feed_key("Escape", false);
    engine->input().feed_key("Escape", true);
    runner.run_frames(1);
    EXPECT_FALSE(active("PausePanel"));  // back resumes from pause

    g.Mission_Failed();
    engine->input().feed_key("Escape", false);
    engine->input().feed_key("Escape", true);
    runner.run_frames(1);
    EXPECT_FALSE(active("QuitPanel"));  // no quit dialog over a result panel
}

TEST_F(GameplayTest, ClosingAnOverlayGivesBackThePlayersVolume) {
    struct Case {
        int sound;
        float volume_in_flight;
    };
    // 7 is neither on nor off: the start leaves the volume as it was, and so does an overlay.
    for (const Case c : {Case{0, 0.0f}, Case{1, 1.0f}, Case{7, 0.4f}}) {
        SCOPED_TRACE(c.sound);
        // The setting is stored before the scene is loaded, because the start of the flight
        // applies it to the master volume.
        prefs->set_int(prefkeys::Sound, c.sound);
        // 0.4 is neither mute nor full, so the last case can tell a volume left alone from one
        // that was set to 0 or 1.
        audio->set_master_volume(0.4f);
        GameManager& g = fly(1);
        EXPECT_FLOAT_EQ(audio->master_volume(), c.volume_in_flight);
        g.Pause_Resume();
        EXPECT_EQ(audio->master_volume(), 0.0f);
        g.Pause_Resume();
        EXPECT_FLOAT_EQ(audio->master_volume(), c.volume_in_flight);
        // Quit() toggles like Pause_Resume(): the first call opens the dialog and the second
        // closes it, and the volume must come back by this way too.
        g.Quit();
        g.Quit();
        EXPECT_FLOAT_EQ(audio->master_volume(), c.volume_in_flight);
    }
}

TEST_F(GameplayTest, LeavingTheWindowMidFlightPausesTheMission) {
    GameManager& g = fly(1);
    run_seconds(5.0);
    engine->set_app_paused(true);
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(engine->time().time_scale(), 0.0);
    engine->set_app_paused(false);
    EXPECT_TRUE(active("PausePanel"));  // the player resumes when ready
    g.Pause_Resume();
    EXPECT_FALSE(active("PausePanel"));
    g.Player_Got_Hit();
    // The failure panel opens four seconds after the hit; only then has the mission ended with a
    // panel of its own.
    run_seconds(4.5);
    ASSERT_TRUE(active("MF_Panel"));
    engine->set_app_paused(true);
    EXPECT_FALSE(active("PausePanel"));  // nothing to pause once the mission has ended
}

TEST_F(GameplayTest, BannerHidesWithTheFirstOnesTimer) {
    GameManager& g = fly(1);  // the briefing shows at t = 0
    // The briefing hides five seconds after it appeared. The second text, set at 4.0, does not
    // start that time again: it is still there at 4.9 and gone at 5.1, after little more than a
    // second. A fresh timer would have kept it until about 9.
    run_seconds(4.0);
    g.SetInstructionText("second");
    run_seconds(0.9);
    EXPECT_TRUE(active("InstructionText"));
    run_seconds(0.2);
    EXPECT_FALSE(active("InstructionText"));
}

TEST_F(GameplayTest, TimeStandsStillWhilePaused) {
    GameManager& g = fly(1);
    g.Pause_Resume();
    const int fuel = g.LevelTime;
    // Ten seconds' worth of frames at sixty a second, in which a running clock would have used ten
    // units of fuel.
    runner.run_frames(600);
    EXPECT_EQ(g.LevelTime, fuel);
    g.Pause_Resume();
    // Two whole ticks and a little over, so that rounding in the frame times cannot hide the
    // second one, yet well short of a third.
    run_seconds(2.05);
    EXPECT_EQ(g.LevelTime, fuel - 2);
}

// A scene reads and makes the mission it flies and no other; a stored level that has none
// flies (and makes) level 1.
TEST_F(GameplayTest, OnlyTheFlownMissionIsMade) {
    // 0 and 21 are the values just outside the twenty missions, one on each side.
    const struct { int stored, flown; } cases[] = {{1, 1}, {9, 9}, {20, 20}, {0, 1}, {21, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GameManager& g = fly(c.stored);
        EXPECT_EQ(g.CurrentLevelNumber, c.flown);
        // Both lists keep a slot for every level, with level n at index n - 1, so code may index
        // them by level; a slot other than the flown one holds null or an empty list and must be
        // checked before use.
        ASSERT_EQ(g.Missions.size(), 20u);
        ASSERT_EQ(g.MissionTasks.size(), 20u);
        for (int level = 1; level <= 20; ++level) {
            const auto i = static_cast<std::size_t>(level - 1);
            EXPECT_EQ(g.Missions[i] != nullptr, level == c.flown) << level;
            EXPECT_EQ(g.MissionTasks[i].empty(), level != c.flown) << level;
        }
        EXPECT_TRUE(g.mission_error.empty());
        EXPECT_EQ(engine->find_all_with_tag("PTCP").size(), 1u);
    }
}

TEST_F(GameplayTest, BadStoredLevelOrAeroplaneFallsBack) {
    prefs->set_int(prefkeys::CurrentLevel, 0);
    prefs->set_int(prefkeys::PlayerNo, 42);
    engine->load_scene_now(2);
    runner.run_frames(1);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->CurrentLevelNumber, 1);
    EXPECT_EQ(GameManager::Instance->PlayerNO, 0);
    EXPECT_TRUE(GameManager::Instance->CurrentPlane);
    // One line for each of the two bad values: the fallback to level 1 and to aeroplane 0 is
    // reported, not silent.
    EXPECT_EQ(log_lines.size(), 2u);
}

TEST_F(GameplayTest, RatingPopUpEveryFifthMomentUntilRated) {
    GameManager& g = fly(1);
    struct Case {
        int stored;
        bool shows;
        int after;
    } cases[] = {{0, false, 1},
                 {3, false, 4},
                 {4, true, 0},
                 {10, false, 10},
                 // 9 cannot arise by counting; once raised it lands on the "rated" value 10.
                 {9, false, 10}};
    for (const auto& c : cases) {
        // A row that shows the pop-up leaves it up, so it is hidden before each one; otherwise the
        // row after {4, true, 0} would see the old state.
        g.RateUsPopUP->set_active(false);
        // The pop-up's counter is kept under the FuelTank key and has nothing to do with fuel.
        // From 4 the call reaches 5, shows the pop-up and starts again at 0; 10 means rated and is
        // left as it is.
        prefs->set_int(prefkeys::FuelTank, c.stored);
        g.rateUspopUp();
        EXPECT_EQ(g.RateUsPopUP->active_self(), c.shows) << c.stored;
        EXPECT_EQ(prefs->get_int(prefkeys::FuelTank, -1), c.after) << c.stored;
    }
    g.RateUsPopUP->set_active(true);
    g.Rate_us();
    EXPECT_FALSE(g.RateUsPopUP->active_self());
    EXPECT_EQ(prefs->get_int(prefkeys::FuelTank, 0), 10);
}

TEST_F(GameplayTest, InstrumentsAtTheirScaleLimits) {
    GameManager& g = fly(1);
    // The tag's place at 500 is kept to compare with 1000: the number goes on rising while the tag
    // stays where it was.
    g.show_altitude(500.0f);
    const Vec3 mid = g.AltiTag->transform().local_position();
    g.show_altitude(1000.0f);
    EXPECT_EQ(g.Altitude->text, "1000");
    EXPECT_EQ(g.AltiTag->transform().local_position(), mid);
    EXPECT_FLOAT_EQ(g.AltiTudeFillImg->fill_amount(), 0.5f);
    // The text shows twice the speed passed in, 105 as 210, while the bar works on the speed
    // itself: half full at 105 and full by 300.
    g.show_speed(105.0f);
    EXPECT_EQ(g.SpeedText->text, "210");
    EXPECT_FLOAT_EQ(g.SpeedFillImg->fill_amount(), 0.5f);
    g.show_speed(300.0f);
    EXPECT_FLOAT_EQ(g.SpeedFillImg->fill_amount(), 1.0f);
    EXPECT_NEAR(g.SpeedTag->transform().local_position().y, 300.0f * 1.75f - 170.0f, 1e-3f);
    // The tag stops at speed 300, at 300 * 1.75 - 170 = 355. Without the limit 380 would put it at
    // 495, off its scale.
    g.show_speed(380.0f);
    EXPECT_NEAR(g.SpeedTag->transform().local_position().y, 300.0f * 1.75f - 170.0f, 1e-3f);
}

}  // namespace
}  // namespace ondrivel
