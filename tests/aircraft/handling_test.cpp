// Every aeroplane flies honestly and forgivingly: its energy goes where the power and the stick
// send it, and a stabilised approach lands it.
#include <gtest/gtest.h>

#include <map>

#include "aircraft/handling_trials.h"

namespace ondrivel {
namespace {

// Flies an aeroplane's trials on the first request and keeps the figures for the rest of the
// process, so the tests below share one set of flights instead of repeating them. The returned
// reference stays valid as later aeroplanes are added, because a std::map never moves its
// elements.
const HandlingFigures& figures(int aeroplane) {
    static std::map<int, HandlingFigures> flown;
    auto it = flown.find(aeroplane);
    if (it == flown.end()) it = flown.emplace(aeroplane, fly_handling_trials(aeroplane)).first;
    return it->second;
}

class Handling : public ::testing::TestWithParam<int> {};

TEST_P(Handling, CuttingThePowerNeverClimbsAndSettlesIntoAGlide) {
    const HandlingFigures& f = figures(GetParam());
    EXPECT_LE(f.cut_rise, 5.0f) << "units gained after the cut";
    EXPECT_GE(f.cut_descending_after, 0.0f) << "never came down";
    EXPECT_LE(f.cut_descending_after, 10.0f) << "seconds until it sank";
    EXPECT_GE(f.glide_ratio, 6.0f);
    EXPECT_LE(f.glide_ratio, 15.0f);
    EXPECT_GT(f.glide_speed, 1.0f) << "glides above its stall speed";
}

TEST_P(Handling, ACentredStickHoldsItsHeightAtCruisePower) {
    EXPECT_LE(figures(GetParam()).hold_deviation, 10.0f);
}

TEST_P(Handling, ABankKeyHeldThreeSecondsTurnsAQuarterAndKeepsTheHeight) {
    const HandlingFigures& f = figures(GetParam());
    EXPECT_GE(f.bank_heading, 90.0f);
    EXPECT_LE(f.bank_height_lost, 15.0f);
}

TEST_P(Handling, BelowTheStallTheNoseDropsAndTheSpeedBuilds) {
    const HandlingFigures& f = figures(GetParam());
    EXPECT_GE(f.stall_nose_drop, 10.0f) << "degrees nose down";
    EXPECT_GT(f.stall_speed_after, 1.0f) << "flying again within 5 s";
    EXPECT_LE(f.stall_highest_rise, 0.5f) << "nothing floats up when slow";
}

TEST_P(Handling, AStabilisedApproachLandsAndStopsOnTheRunway) {
    const HandlingFigures& f = figures(GetParam());
    // A failed expectation does not end the test, so the distances below are still checked when
    // the landing itself failed.
    EXPECT_TRUE(f.landed) << f.approach_problem;
    EXPECT_GE(f.touchdown_along, 0.0f);
    // The limit scales with the runway: on one 900 units long, touchdown must come before 300.
    EXPECT_LT(f.touchdown_along, f.runway_length / 3.0f) << "floated down the runway";
    EXPECT_LT(f.stopped_along, f.runway_length);
}

// Range leaves out its end, so the aeroplanes are 0 to 9 and the five tests make fifty cases.
INSTANTIATE_TEST_SUITE_P(Catalogue, Handling, ::testing::Range(0, 10));

}  // namespace
}  // namespace ondrivel
