/*
 * Checks the fixed table of missions, keyed by level number 1 to 20, against literal copies of
 * what each level should hold. The lookups are called without an object and share no state between
 * tests, so the tests can run in any order. One test walks the whole table row by row, and the
 * others cover the edges: levels outside the table, ring targets and opponents, and the exact
 * points where stars and coins change.
 */
#include "mission/MissionCatalogue.h"

#include <gtest/gtest.h>

namespace ondrivel {
namespace {

TEST(MissionCatalogueTest, EveryLevelsRow) {
    struct Row {
        int level;
        Scenery scenery;
        int time;
        const char* briefing;
        const char* completion;
    };
    // These two texts differ only in the closing full stop and the comparison is exact, so a row
    // must use the one its level shows: levels 11 and 14 without the stop, levels 17, 18 and 20
    // with it.
    const char* rings = "You need to pass thorugh all rings";
    const char* rings_stop = "You need to pass thorugh all rings.";
    const char* landed = "Congratulations Captain! You landed safely.";
    const char* escort = "Make sure Captain! Mr.president's flight is safe";
    const char* chase = "Stay within 200m until terrorist get arrested.";
    const Row rows[] = {
        {1, Scenery::Hills, 340, "Follow the checkpoints to reach the destination.", landed},
        {2, Scenery::Hills, 340, "Welcome back Captain! Becareful with sharp turns.", landed},
        {3, Scenery::Hills, 380, "Get first position to complete the mission",
         "Congratulations Captain! You won the race"},
        {4, Scenery::Hills, 380, "Remember! you have limited time to fly", landed},
        {5, Scenery::Hills, 500, "Slow down your speed to take sharp turns.", landed},
        {6, Scenery::Hills, 500, escort, "Good job Captain! Mr.president's flight is safe"},
        {7, Scenery::Beach, 350, "Don't forget you have many lifes in your hand", landed},
        {8, Scenery::Beach, 500, "Manage the fuel as you have a long fight.", landed},
        {9, Scenery::Beach, 500, chase, "Congratulations Captain! terrorist got arrested."},
        {10, Scenery::Beach, 530, "Becareful with low heights captain!", landed},
        {11, Scenery::Beach, 530, rings, landed},
        {12, Scenery::Beach, 500, chase, "Congratulations Captain! terrorist got arrested."},
        {13, Scenery::Beach, 500, "Hrry Up! someone is waiting for you.",
         "Welldone Captain! You saved lives today"},
        {14, Scenery::Hills, 520, rings, landed},
        {15, Scenery::Hills, 500, "You need to be smart and active.", ""},
        {16, Scenery::Beach, 550, "You need to be smart and active.", ""},
        {17, Scenery::Beach, 550, rings_stop, ""},
        {18, Scenery::Hills, 350, rings_stop, ""},
        {19, Scenery::Hills, 300, escort, "Good job Captain! Mr.president's flight is safe"},
        {20, Scenery::Beach, 550, rings_stop, ""},
    };
    for (const auto& r : rows) {
        // Adds the level to a failure message, since the source line is the same for each row.
        SCOPED_TRACE(r.level);
        auto m = MissionCatalogue::find(r.level);
        // Stops the test here when a row is missing, because the lines below read through m.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->scenery, r.scenery);
        // The scenery can be had from the row or by the direct call, and the two must agree.
        EXPECT_EQ(MissionCatalogue::scenery(r.level), r.scenery);
        EXPECT_EQ(m->time_limit, r.time);
        EXPECT_EQ(m->briefing, r.briefing);
        EXPECT_EQ(m->completion, r.completion);
        // Level 16 alone has the airport flag; the other nineteen rows must leave it off.
        EXPECT_EQ(m->airport, r.level == 16);
    }
}

TEST(MissionCatalogueTest, OutOfRangeLevelsHaveNoRowAndBeachScenery) {
    // 0 and 21 lie just outside the table on either side. The scenery call still answers Beach for
    // them, so its result cannot tell whether a level exists; only find can.
    for (int level : {0, -1, 21, 1000}) {
        EXPECT_FALSE(MissionCatalogue::find(level));
        EXPECT_EQ(MissionCatalogue::scenery(level), Scenery::Beach);
        EXPECT_EQ(MissionCatalogue::ring_target(level), 0);
    }
}

TEST(MissionCatalogueTest, RingTargetsAndOpponents) {
    // Levels 1 and 3 have no ring target and give 0, the same answer as a level outside the table.
    const std::pair<int, int> targets[] = {{11, 4},  {14, 6}, {17, 9}, {18, 10},
                                           {20, 20}, {1, 0},  {3, 0}};
    for (auto [level, rings] : targets)
        EXPECT_EQ(MissionCatalogue::ring_target(level), rings) << level;
    EXPECT_EQ(MissionCatalogue::find(3)->opponent, OpponentRole::Race);
    for (int l : {6, 19}) {
        EXPECT_EQ(MissionCatalogue::find(l)->opponent, OpponentRole::Escort);
        EXPECT_EQ(MissionCatalogue::find(l)->leash_range, 1000.0f);
    }
    for (int l : {9, 12}) {
        EXPECT_EQ(MissionCatalogue::find(l)->opponent, OpponentRole::Chase);
        EXPECT_EQ(MissionCatalogue::find(l)->leash_range, 1200.0f);
    }
    EXPECT_EQ(MissionCatalogue::find(1)->opponent, OpponentRole::None);
}

TEST(MissionCatalogueTest, StarRulesAtTheirBoundaries) {
    // Fuel limits are strict: 0.21 earns three stars but 0.2 only two, and 0.11 earns two but 0.1
    // only one. Levels 6 and 19 go by distance instead, so level 6 gets three stars at 349 with no
    // fuel left, two at 350 and one at 400. Levels 3 and 9 give three in the cases here, whatever
    // the fuel or distance.
    struct Case {
        int level;
        float fuel, distance;
        int stars;
    } cases[] = {
        {1, 0.21f, 0, 3},  {1, 0.2f, 0, 2},    {1, 0.11f, 0, 2},      {1, 0.1f, 0, 1},
        {1, 0.0f, 0, 1},   {3, 0.01f, 999, 3}, {6, 0.0f, 349, 3},     {6, 1.0f, 350, 2},
        {6, 1.0f, 399, 2}, {6, 1.0f, 400, 1},  {19, 0.0f, 349.9f, 3}, {9, 0.5f, 5000, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissionCatalogue::stars(c.level, c.fuel, c.distance), c.stars)
            << "level " << c.level << " fuel " << c.fuel << " distance " << c.distance;
    EXPECT_EQ(MissionCatalogue::coins_for_stars(1), 200);
    EXPECT_EQ(MissionCatalogue::coins_for_stars(2), 400);
    EXPECT_EQ(MissionCatalogue::coins_for_stars(3), 600);
    // Counts outside 1 to 3 pay nothing, so coins are not simply 200 times the stars: 4 gives 0,
    // not 800.
    EXPECT_EQ(MissionCatalogue::coins_for_stars(0), 0);
    EXPECT_EQ(MissionCatalogue::coins_for_stars(4), 0);
}

}  // namespace
}  // namespace ondrivel
