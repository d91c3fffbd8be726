// A mission that could once never end, an aeroplane standing without fuel, and the flights after
// the engine cut. Also the failure panel's line saying why.
#include <gtest/gtest.h>

#include <cmath>

#include "objectives/BotPilot.h"
#include "objectives/parkPlane.h"
#include "platform/input.h"
#include "scenes/gameplay_fixture.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

std::string reason(GameManager& g) {
    return g.FailureReason ? g.FailureReason->text : "<no label>";
}

TEST_F(GameplayTest, StandingStillAfterTheEngineCutFailsAsOutOfFuel) {
    GameManager& g = fly(1);  // on the runway, throttle closed, outside the bay
    g.LevelTime = 1;
    run_seconds(2.1);  // tick 1 burns the last second, tick 2 cuts the engine
    ASSERT_TRUE(g.engine_cut);
    run_seconds(2.5);
    EXPECT_FALSE(active("MF_Panel")) << "failed before three seconds at rest";
    run_seconds(1.0);
    EXPECT_TRUE(active("MF_Panel"));
    EXPECT_EQ(reason(g), "Out of fuel");
    EXPECT_EQ(count("failed "), 1);
    EXPECT_EQ(count("cause Out of fuel"), 1);
}

// The long flight leaves the test pilot about a fifth of the tank; a pilot on the same line at
// two thirds of its speed is still out over the sea when the engine stops, and comes down there.
TEST_F(GameplayTest, SlowPilotRunsOutOfFuelOnTheLongFlight) {
    GameManager& g = fly(8);
    g.CurrentPlane->add_component<BotPilot>().cruise_speed = 55.0f;
    runner.run_until([&] { return active("MF_Panel") || active("MC_Panel"); }, 60 * 700);
    EXPECT_TRUE(g.engine_cut);
    EXPECT_TRUE(active("MF_Panel"));
    EXPECT_EQ(count("complete "), 0);
}

// The engine cut is no failure: an aeroplane that glides down and stops in a bay has landed,
// and is paid by its empty tank.
TEST_F(GameplayTest, GlidingIntoABayAfterTheEngineCutStillWinsWithOneStar) {
    GameManager& g = fly(1);
    g.LevelTime = 1;
    run_seconds(2.1);
    ASSERT_TRUE(g.engine_cut);
    GameObject* bay = engine->find_with_tag("1park");
    ASSERT_TRUE(bay);
    g.CurrentPlane->get_component<parkPlane>()->on_trigger_stay(*bay);
    run_seconds(2.1);
    EXPECT_TRUE(active("MC_Panel"));
    EXPECT_EQ(count("stars 1 coins 200"), 1);
    EXPECT_EQ(count("failed "), 0);
}

// The chase bar drains by game time: five seconds of close pursuit take the same share of it
// at 60 and at 144 frames a second.
TEST_F(GameplayTest, ChaseBarDrainsAlikeAtSixtyAndAHundredFortyFourHertz) {
    float drained[2] = {};
    const int rates[2] = {60, 144};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(std::to_string(rates[k]) + " Hz");
        GameManager& g = fly(9);
        auto& close = engine->create_object("CloseTarget");
        close.transform().set_position(g.CurrentPlane->transform().position() +
                                       Vec3(0.0f, 0.0f, 100.0f));
        g.Opponent = close;
        auto* fill = g.HealthBar->child(0)->get_component<UiImage>();
        const float before = fill->fill_amount();
        for (int frame = 0; frame < 5 * rates[k]; ++frame)
            engine->frame(1.0 / static_cast<double>(rates[k]));
        drained[k] = before - fill->fill_amount();
        EXPECT_TRUE(g.MissionContinue);
    }
    EXPECT_NEAR(drained[0], 5.0f * 60.0f * MissionCatalogue::kChaseDrainPer60th, 1e-3f);
    EXPECT_NEAR(drained[1], drained[0], 1e-3f);
}

TEST_F(GameplayTest, RollingAfterTheEngineCutIsNotYetOutOfFuel) {
    GameManager& g = fly(1);
    g.LevelTime = 1;
    auto* body = g.CurrentPlane->get_component<Rigidbody>();
    body->is_kinematic = true;  // moved by hand: always at speed
    run_seconds(2.1);
    ASSERT_TRUE(g.engine_cut);
    for (int i = 0; i < 300; ++i) {
        g.CurrentPlane->transform().set_position(g.CurrentPlane->transform().position() +
                                                 Vec3(0.0f, 0.0f, 0.1f));
        body->set_velocity(Vec3(0.0f, 0.0f, 6.0f));
        runner.run_frames(1);
    }
    EXPECT_FALSE(active("MF_Panel"));
}

TEST_F(GameplayTest, FailurePanelSaysWhy) {
    struct Case {
        const char* what;
        void (*lose)(GameManager&);
        double wait;
        const char* line;
    } cases[] = {
        {"crash", [](GameManager& g) { g.Player_Got_Hit(); }, 4.1, "You crashed into the ground."},
        {"water", [](GameManager& g) { g.Drop_in_Water(); }, 6.1, "You landed in the water."},
        {"rival",
         [](GameManager& g) {
             g.set_failure_cause(FailureCause::RivalFirst);
             g.Player_Got_Hit();
         },
         4.1, "The rival reached the end first."},
        {"target",
         [](GameManager& g) {
             g.set_failure_cause(FailureCause::TargetEscaped);
             g.Player_Got_Hit();
         },
         4.1, "The target escaped."},
        // The first cause stands: a crash after a splash is still a splash.
        {"water then crash",
         [](GameManager& g) {
             g.Drop_in_Water();
             g.Player_Got_Hit();
         },
         6.1, "You landed in the water."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager& g = fly(7);
        c.lose(g);
        // Only a crash blows up.
        EXPECT_EQ(engine->find("CrashExplosion") != nullptr,
                  std::string(c.line) == "You crashed into the ground.");
        run_seconds(c.wait);
        ASSERT_TRUE(active("MF_Panel"));
        EXPECT_EQ(reason(g), c.line);
    }
}

TEST_F(GameplayTest, LeashBrokenSaysTooFar) {
    GameManager& g = fly(6);
    auto& other = engine->create_object("Escorted");
    other.transform().set_position(g.CurrentPlane->transform().position() + Vec3(0, 0, 2000.0f));
    g.Opponent = other;
    g.Range = 1000.0f;
    g.StartCalculatingDistance = true;
    runner.run_frames(1);
    ASSERT_TRUE(active("MF_Panel"));
    EXPECT_EQ(reason(g), "You were too far from the aeroplane.");
}

}  // namespace
}  // namespace ondrivel
