// Missions that could once never end: an aeroplane standing without fuel, and one flown straight
// out towards the world's edge. Also the failure panel's line saying why.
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

// Flown straight out at full throttle with the stick centred, in each compass direction, on a
// hills and a beach level: the player is told to turn back, the mission ends, and the altitude
// never reads below zero, not even in the glide after the end.
struct Outward {
    int level;
    int heading;  // degrees, 0 = +Z
};

class FlyOut : public GameplayTest, public ::testing::WithParamInterface<Outward> {};

TEST_P(FlyOut, EndsTheMissionBeforeTheWorldEnds) {
    const Outward o = GetParam();
    GameManager& g = fly(o.level);
    const float area = o.level == 1 ? g.mission_area_hills : g.mission_area_beach;
    ASSERT_GT(area, 0.0f);
    const float h = glm::radians(static_cast<float>(o.heading));
    const Vec3 dir(std::sin(h), 0.0f, std::cos(h));
    // Start 300 units inside the area's edge, level at cruise, high over any hill.
    const float r = (area - 300.0f) / std::max(std::abs(dir.x), std::abs(dir.z));
    GameObject& plane = *g.CurrentPlane;
    plane.transform().set_position(dir * r + Vec3(0.0f, o.level == 1 ? 450.0f : 150.0f, 0.0f));
    plane.transform().set_rotation(
        quat_from_euler(Vec3(0.0f, static_cast<float>(o.heading), 0.0f)));
    plane.get_component<Rigidbody>()->set_velocity(dir * 110.0f);
    Aeroplane* model = plane.get_component<Aeroplane>();
    ASSERT_NE(model, nullptr);

    float lowest = 1e9f;
    double ended_at = -1.0;
    for (int frame = 0; frame < 60 * 120 && ended_at < 0.0; ++frame) {
        engine->input().set_axis(controls::kThrottleAxis, 1.0f);
        runner.run_frames(1);
        lowest = std::min(lowest, model->altitude());
        if (active("MF_Panel")) ended_at = frame / 60.0;
    }
    ASSERT_GE(ended_at, 0.0) << "still flying after two minutes";
    EXPECT_GE(count("banner \"Turn back\""), 1);
    // The glide down after the end stays on the ground too.
    for (int frame = 0; frame < 60 * 150; ++frame) {
        runner.run_frames(1);
        lowest = std::min(lowest, model->altitude());
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_GT(plane.transform().position().y, -40.0f);
    EXPECT_NE(reason(g), "");
}

INSTANTIATE_TEST_SUITE_P(HillsAndBeach, FlyOut,
                         ::testing::Values(Outward{1, 0}, Outward{1, 45}, Outward{1, 90},
                                           Outward{1, 135}, Outward{1, 180}, Outward{1, 225},
                                           Outward{1, 270}, Outward{1, 315}, Outward{7, 0},
                                           Outward{7, 45}, Outward{7, 90}, Outward{7, 135},
                                           Outward{7, 180}, Outward{7, 225}, Outward{7, 270},
                                           Outward{7, 315}),
                         [](const ::testing::TestParamInfo<Outward>& i) {
                             return "level" + std::to_string(i.param.level) + "_heading" +
                                    std::to_string(i.param.heading);
                         });

}  // namespace
}  // namespace ondrivel
