#include <gtest/gtest.h>

#include <algorithm>

#include "aircraft_fixture.h"

namespace ondrivel {
namespace {

using test::AircraftTest;
using test::ContactRecorder;

// The parameter is a catalogue number, 0 to 9; each TEST_P below runs once for every one of them.
class EveryAeroplane : public AircraftTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryAeroplane, StandingOnTheRunwayTheAltitudeReadsTheGearHeight) {
    auto& plane = on_runway(GetParam());
    auto& fm = *plane.get_component<FlightModel>();
    // Time to settle: it spawns 0.02 above its standing height.
    run_seconds(2.0);
    EXPECT_TRUE(fm.grounded());
    EXPECT_NEAR(fm.altitude(), fm.gear_height, 0.08f);
    EXPECT_NEAR(fm.roll_angle(), 0.0f, 0.02f);
    EXPECT_NEAR(fm.pitch_angle(), 0.0f, 0.03f);
    EXPECT_LT(fm.forward_speed(), 0.2f);
}

TEST_P(EveryAeroplane, FullThrottleOnTheRunwayTakesOffAndClimbs) {
    auto& plane = on_runway(GetParam());
    auto& fm = *plane.get_component<FlightModel>();
    plane.add_component<ContactRecorder>(&events);
    // Full throttle, the stick held for a gentle nose-up attitude, as a player takes off.
    pilot(plane).fly = [](FlightModel& m) {
        FlightInputs in;
        in.throttle = 1.0f;
        // Steers toward 0.15 rad nose up in proportion to the error: level gives (-0.15 - 0) * 2 =
        // -0.3 of stick, and at the wanted attitude the stick is centred.
        in.pitch = std::clamp((-0.15f - m.pitch_angle()) * 2.0f, -1.0f, 1.0f);
        in.roll = std::clamp(-m.roll_angle() * 2.0f, -1.0f, 1.0f);
        return in;
    };
    float lift_off_z = 0.0f;
    run_watching(40.0, [&] {
        // Zero stands for "not yet": the first position seen more than 2 units above standing
        // height is kept, and later slices leave it alone.
        if (lift_off_z == 0.0f && fm.altitude() > fm.gear_height + 2.0f)
            lift_off_z = plane.transform().position().z;
        return true;
    });
    EXPECT_NE(lift_off_z, 0.0f) << "never left the ground";
    EXPECT_LT(lift_off_z, kRunwayLength * 0.5f) << "ran off the end of the runway";
    EXPECT_FALSE(fm.grounded());
    EXPECT_GT(plane.transform().position().y, 120.0f);
    EXPECT_GT(fm.forward_speed(), fm.tuning.stall_speed);
    EXPECT_NEAR(fm.engine_power(), 1.0f, 1e-4f);
    for (auto& e : events) EXPECT_NE(e.find("OBSTACLE"), std::string::npos) << e;  // no crash
}

TEST_P(EveryAeroplane, CentredStickLevelsABankedAeroplane) {
    const int n = GetParam();
    const float cruise = aeroplane_tuning(n).stall_speed * 2.2f;
    const Quat banked = glm::angleAxis(-0.5f, Vec3(0, 0, 1));  // right wing down
    auto& plane = in_air(n, Vec3(0, 300, 0), cruise, 0.6f, banked);
    auto& fm = *plane.get_component<FlightModel>();
    pilot(plane);
    run_seconds(0.1);
    // Turning by a negative angle about the nose axis reads as a positive roll, hence +0.5 here.
    EXPECT_NEAR(fm.roll_angle(), 0.5f, 0.05f);
    run_seconds(6.0);
    EXPECT_NEAR(fm.roll_angle(), 0.0f, 0.05f);
    EXPECT_GT(plane.transform().position().y, 250.0f);
}

TEST_P(EveryAeroplane, LandingOnTheRunwayWithTheBrakesRollsToAStop) {
    const int n = GetParam();
    const float stall = aeroplane_tuning(n).stall_speed;
    // On short final: just above the runway's start, descending gently at 1.3 × stall.
    const Quat nose_down = glm::angleAxis(0.04f, Vec3(1, 0, 0));
    // in_air sends it along its rotated nose, so tipping the nose down 0.04 rad also gives the
    // descent, about 4% of the speed.
    auto& plane =
        in_air(n, Vec3(0, 12.0f, -kRunwayLength * 0.5f + 20.0f), stall * 1.3f, 0.1f, nose_down);
    auto& fm = *plane.get_component<FlightModel>();
    plane.add_component<ContactRecorder>(&events);
    auto& p = pilot(plane);
    p.fly = [](FlightModel& m) {
        FlightInputs in;
        in.throttle = -1.0f;
        in.pitch = std::clamp((-0.02f - m.pitch_angle()) * 3.0f, -1.0f, 1.0f);
        in.air_brakes = m.grounded();  // brakes once the wheels are down
        return in;
    };
    bool touched = false;
    run_watching(40.0, [&] {
        touched |= fm.grounded();
        return true;
    });
    EXPECT_TRUE(touched);
    EXPECT_TRUE(fm.grounded());
    EXPECT_LT(glm::length(plane.get_component<Rigidbody>()->velocity()), 10.0f);
    EXPECT_LT(std::abs(plane.transform().position().x), 25.0f) << "kept to the runway";
    EXPECT_LT(plane.transform().position().z, kRunwayLength * 0.5f) << "stopped on it";
    // The touchdown touched the runway only: no crash on the way.
    ASSERT_FALSE(events.empty());
    // With no events this loop would pass without checking anything, hence the assertion before
    // it.
    for (auto& e : events) EXPECT_EQ(e, plane.name() + ":hit:OBSTACLE/Runway");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryAeroplane, ::testing::Range(0, 10));

TEST_F(AircraftTest, StickTurnsAndBankedTurnChangesHeading) {
    auto& plane = in_air(4, Vec3(0, 300, 0), 90.0f, 0.7f);
    auto& fm = *plane.get_component<FlightModel>();
    auto& p = pilot(plane);
    p.fly = [](FlightModel& m) {
        FlightInputs in;
        // Level, (0.7 - 0) * 2 = 1.4 is cut to full stick; at 0.6 it is 0.2, so the roll eases off
        // as it nears the wanted bank.
        in.roll = std::clamp((0.7f - m.roll_angle()) * 2.0f, -1.0f, 1.0f);  // hold a 40° bank
        // The steady -0.2 on top is back stick, which pulls the banked aeroplane round.
        in.pitch = std::clamp((-0.05f - m.pitch_angle()) * 2.0f, -1.0f, 1.0f) - 0.2f;
        return in;
    };
    run_seconds(10.0);
    const Vec3 f = plane.transform().forward();
    // Banked right, it turned right (clockwise seen from above) by a good amount.
    EXPECT_GT(fm.roll_angle(), 0.5f);
    // 0 along +Z, growing to the right up to π, then going on from -π: a turn of 200° reads as
    // -160°. That is why the size is tested and not the sign.
    const float heading = std::atan2(f.x, f.z);
    EXPECT_TRUE(std::abs(heading) > 1.0f) << heading;
    EXPECT_GT(plane.transform().position().y, 200.0f);
}

TEST_F(AircraftTest, BetterHandlingRollsFasterAndMoreSpeedFliesFaster) {
    // Catalogue 1 has the garage's lowest handling bar, 9 the highest; 0 the lowest speed, 7
    // one of the highest.
    auto& stiff = in_air(1, Vec3(-300, 400, 0), 100.0f, 0.7f);
    auto& nimble = in_air(9, Vec3(300, 400, 0), 100.0f, 0.7f);
    // In this order the first field is roll, the fourth throttle and the fifth the air brakes.
    pilot(stiff, {1.0f, 0, 0, 0, false});
    pilot(nimble, {1.0f, 0, 0, 0, false});
    run_seconds(0.4);
    EXPECT_GT(nimble.get_component<FlightModel>()->roll_angle(),
              stiff.get_component<FlightModel>()->roll_angle() * 1.4f);

    // Higher and further on than the first pair, which is still in the scene.
    auto& slow = in_air(0, Vec3(-300, 600, 500), 80.0f, 1.0f);
    auto& fast = in_air(7, Vec3(300, 600, 500), 80.0f, 1.0f);
    pilot(slow, {0, 0, 0, 1.0f, false});
    pilot(fast, {0, 0, 0, 1.0f, false});
    run_seconds(15.0);
    EXPECT_GT(fast.get_component<FlightModel>()->forward_speed(),
              slow.get_component<FlightModel>()->forward_speed() * 1.5f);
}

TEST_F(AircraftTest, BelowTheStallSpeedItSinksAndDropsItsNose) {
    const float stall = aeroplane_tuning(0).stall_speed;
    auto& plane = in_air(0, Vec3(0, 400, 0), stall * 0.5f, 0.0f);
    auto& fm = *plane.get_component<FlightModel>();
    pilot(plane);
    run_seconds(2.0);
    EXPECT_LT(plane.get_component<Rigidbody>()->velocity().y, -8.0f);
    EXPECT_GT(fm.pitch_angle(), 0.1f) << "nose down";
}

TEST_F(AircraftTest, AirBrakesAndPowerSetTheSpeed) {
    // The two start with the same model, speed and power and differ in flight by the brake flag
    // alone, so the gap in speed is the brakes' doing.
    auto& clean = in_air(6, Vec3(-200, 500, 0), 150.0f, 1.0f);
    auto& braked = in_air(6, Vec3(200, 500, 0), 150.0f, 1.0f);
    pilot(clean, {0, 0, 0, 1, false});
    pilot(braked, {0, 0, 0, 1, true});
    run_seconds(8.0);
    const auto& fm = *clean.get_component<FlightModel>();
    EXPECT_NEAR(fm.forward_speed(), fm.tuning.max_speed, fm.tuning.max_speed * 0.15f);
    EXPECT_LT(braked.get_component<FlightModel>()->forward_speed(), fm.forward_speed() * 0.75f);
}

TEST_F(AircraftTest, ImmobiliseWindsTheEngineDownAndTheAeroplaneGlides) {
    auto& plane = in_air(2, Vec3(0, 600, 0), 120.0f, 1.0f);
    auto& fm = *plane.get_component<FlightModel>();
    auto& p = pilot(plane, {0, 0, 0, 1.0f, false});  // the player keeps the throttle open
    run_seconds(1.0);
    fm.immobilise();
    run_seconds(0.1);
    EXPECT_FLOAT_EQ(fm.last_inputs().throttle, -0.5f);
    EXPECT_LT(fm.engine_power(), 1.0f);
    run_seconds(4.0);  // -0.5 of the throttle's rate: from full to idle in 4 s
    EXPECT_FLOAT_EQ(fm.engine_power(), 0.0f);
    // Nobody at the controls any more: it keeps flying itself, winding down and gliding.
    p.set_enabled(false);
    float lowest_speed = 1e9f, fastest_sink = 0.0f, highest = 0.0f;
    run_watching(60.0, [&] {
        lowest_speed = std::min(lowest_speed, fm.forward_speed());
        fastest_sink = std::min(fastest_sink, plane.get_component<Rigidbody>()->velocity().y);
        highest = std::max(highest, plane.transform().position().y);
        return true;
    });
    EXPECT_FLOAT_EQ(fm.engine_power(), 0.0f);
    // Without power it trades its speed away, then comes down: gliding, not falling.
    EXPECT_LT(plane.transform().position().y, highest - 40.0f);
    EXPECT_GT(lowest_speed, fm.tuning.stall_speed * 0.8f);
    EXPECT_GT(fastest_sink, -20.0f);
    EXPECT_FALSE(fm.grounded());
}

TEST_F(AircraftTest, FlyingIntoTheTerrainGivesOneCollisionWithItsTag) {
    // A sheer cliff across the path beyond the airfield, the wreck falling away from its face.
    auto& ridge = engine->create_object("Ridge");
    ridge.set_tag("TERRAIN");
    ridge.transform().set_position(Vec3(-400, 0, 1200));
    auto& t = ridge.add_component<TerrainCollider>();
    t.columns = 41;
    t.rows = 21;
    t.cell = 10.0f;
    for (int j = 0; j < t.rows; ++j)
        for (int i = 0; i < t.columns; ++i) t.heights.push_back(j >= 5 ? 250.0f : 0.0f);
    auto& plane = in_air(1, Vec3(0, 120, 900), 100.0f, 0.8f);
    plane.add_component<ContactRecorder>(&events);
    auto& p = pilot(plane, {0, 0, 0, 0, false});
    run_watching(15.0, [&] {
        if (!events.empty()) p.set_enabled(false);  // as the mission cuts the controls
        return true;
    });
    // One contact with the ridge, first; where the wreck then bounces on the flat is its own pair.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), plane.name() + ":hit:TERRAIN/Ridge");
    EXPECT_EQ(std::count(events.begin(), events.end(), plane.name() + ":hit:TERRAIN/Ridge"), 1);
}

TEST_F(AircraftTest, AeroplaneThroughARingHearsEnterStaysAndOneExit) {
    auto& ring = box("Ring", Vec3(0, 300, 200), Vec3(30, 30, 4), true, "ring");
    auto& plane = in_air(9, Vec3(0, 300, 0), 100.0f, 0.8f);
    plane.add_component<ContactRecorder>(&events);
    ring.add_component<ContactRecorder>(&events);
    pilot(plane, {0, 0.05f, 0, 0, false});
    run_seconds(4.0);
    const std::string me = plane.name();
    // The aeroplane has several colliders, yet one pass must give one enter and one exit: contacts
    // are counted per pair of objects.
    EXPECT_EQ(count(me + ":enter:ring/Ring"), 1);
    EXPECT_EQ(count(me + ":exit:ring/Ring"), 1);
    // Hull and wings together span about 20 units along the path: a few steps inside.
    EXPECT_GE(count(me + ":stay:ring/Ring"), 4);
    EXPECT_EQ(count("Ring:enter:plane/" + me), 1);
}

}  // namespace
}  // namespace ondrivel
