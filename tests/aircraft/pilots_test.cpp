/*
 * Flies the computer pilot through simulated time and checks where the aeroplane goes and what its
 * flight model was last sent. Each test places an aeroplane, adds the pilot and hands it a
 * waypoint object as target, then runs the clock. The two journeys measure the distance left as
 * they fly, counting under 150 as arrival, while the last test reads the inputs before and after
 * the target goes away.
 */
#include <gtest/gtest.h>

#include "aircraft/aeroplane_ai_control.h"
#include "aircraft_fixture.h"
#include "platform/time.h"

namespace ondrivel {
namespace {

using test::AircraftTest;

TEST_F(AircraftTest, ComputerPilotReachesATargetTwoKilometresAwayInTime) {
    auto& goal = engine->create_object("Waypoint");
    // 2 km off, behind the aeroplane's left shoulder and higher: it has to turn and climb.
    goal.transform().set_position(Vec3(-1400, 380, -1400));
    auto& plane = in_air(5, Vec3(0, 200, 0), 100.0f, 0.75f);
    auto& ai = plane.add_component<AeroplaneAiControl>();
    ai.set_target(&goal);
    float closest = 1e9f;
    double reached_at = -1.0;
    run_watching(60.0, [&] {
        const float d = glm::distance(plane.transform().position(), goal.transform().position());
        closest = std::min(closest, d);
        if (d < 150.0f) {
            reached_at = engine->time().time();
            return false;
        }
        return true;
    });
    // The starting -1 marks a target never reached. It would pass the 45 second limit below, so
    // this check has to catch it.
    EXPECT_GT(reached_at, 0.0) << "closest " << closest;
    EXPECT_LT(reached_at, 45.0);
}

TEST_F(AircraftTest, ComputerPilotClimbsOutFromTheRunwayThenTurnsToItsTarget) {
    auto& goal = engine->create_object("Waypoint");
    goal.transform().set_position(Vec3(1500, 250, 600));
    auto& plane = on_runway(0);
    auto& ai = plane.add_component<AeroplaneAiControl>();
    ai.set_target(&goal);
    auto& fm = *plane.get_component<FlightModel>();
    bool climbed_out = false;
    float bank_while_climbing = 0.0f;
    run_watching(90.0, [&] {
        if (ai.climbing_out())
            bank_while_climbing = std::max(bank_while_climbing, std::abs(fm.roll_angle()));
        // Latches on the first look that finds the climb-out over, so it stays false if the climb
        // never ends.
        climbed_out |= !ai.climbing_out();
        return glm::distance(plane.transform().position(), goal.transform().position()) > 150.0f;
    });
    EXPECT_TRUE(climbed_out);
    EXPECT_LT(bank_while_climbing, 0.15f) << "wings level on the climb-out";
    EXPECT_LT(glm::distance(plane.transform().position(), goal.transform().position()), 150.0f);
    EXPECT_LT(fm.engine_power(), 0.9f) << "a gentle throttle once up";
}

TEST_F(AircraftTest, ComputerPilotWithoutATargetSendsNeutralInput) {
    auto& plane = in_air(3, Vec3(0, 300, 0), 80.0f, 0.6f);
    auto& ai = plane.add_component<AeroplaneAiControl>();
    auto& goal = engine->create_object("Waypoint");
    goal.transform().set_position(Vec3(800, 300, 0));
    ai.set_target(&goal);
    run_seconds(2.0);
    const auto& fm = *plane.get_component<FlightModel>();
    // Shows the pilot was steering, so the zeros below mean something. Absolute values keep
    // opposite signs from cancelling: 0.04 and -0.04 count as 0.08.
    EXPECT_GT(std::abs(fm.last_inputs().roll) + std::abs(fm.last_inputs().yaw), 0.05f);
    ai.clear_target();
    run_seconds(0.1);
    EXPECT_FLOAT_EQ(fm.last_inputs().roll, 0.0f);
    EXPECT_FLOAT_EQ(fm.last_inputs().pitch, 0.0f);
    EXPECT_FLOAT_EQ(fm.last_inputs().yaw, 0.0f);
    EXPECT_FLOAT_EQ(fm.last_inputs().throttle, 0.0f);
    // A target destroyed under it counts as none.
    ai.set_target(&goal);
    // The target was set again just before, so the earlier clear cannot be what makes has_target
    // false.
    engine->destroy(goal);
    run_seconds(0.1);
    EXPECT_FALSE(ai.has_target());
    EXPECT_FLOAT_EQ(fm.last_inputs().roll, 0.0f);
}

}  // namespace
}  // namespace ondrivel
