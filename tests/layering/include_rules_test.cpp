/*
 * Tests the rule at two levels. The first test checks may_include for all pairs of kinds without
 * touching the disk. The other two run check_includes over a fixture source tree, whose path comes
 * from ONDRIVEL_LAYERING_FIXTURE, and compare the findings and the printed form of the first one.
 * Changing the fixture's files, even by moving a line, means updating the expected table.
 */
#include "include_rules.h"

#include <gtest/gtest.h>

namespace ondrivel::layering {
namespace {

TEST(IncludeRulesTest, KindsAndWhatTheyMayInclude) {
    struct Row {
        Kind from;
        bool game, platform, engine, composition;
    };
    const Row rows[] = {
        {Kind::Game, true, true, false, false},
        {Kind::Platform, false, true, false, false},
        {Kind::Engine, false, true, true, false},
        {Kind::Composition, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.from));
        EXPECT_EQ(may_include(r.from, Kind::Game), r.game);
        EXPECT_EQ(may_include(r.from, Kind::Platform), r.platform);
        EXPECT_EQ(may_include(r.from, Kind::Engine), r.engine);
        EXPECT_EQ(may_include(r.from, Kind::Composition), r.composition);
    }
}

TEST(IncludeRulesTest, FindsEveryBadIncludeInTheFixtureAndNothingElse) {
    struct Expected {
        const char* file;
        int line;
        const char* include;
    };
    // Comments, a "/*" in a string, digit separators, a raw string, <net/if.h> (a system header
    // despite the folder name net/), same-folder includes and the composition layer: no finding.
    const Expected expected[] = {
        {"ads/AdTimer.cpp", 2, "\"render/mesh.h\""},
        {"aircraft/flight_model.h", 5, "\"mission/Good.h\""},
        {"mission/Bad.cpp", 1, "<engine/impl.h>"},
        {"mission/Bad.cpp", 2, "\"../render/mesh.h\""},
        {"mission/Bad.cpp", 4, "\"aircraft/flight_model.h\""},
        {"mission/Bad.cpp", 5, "\"scenes/world.h\""},
        {"mystery/", 0, ""},
        {"platform/leaky.h", 2, "\"engine/impl.h\""},
        {"render/shader.cpp", 6, "\"scenes/world.h\""},
    };
    const auto found = check_includes(ONDRIVEL_LAYERING_FIXTURE);
    // The loop below indexes both lists with one counter, so the test must stop here if the sizes
    // differ. Entries are compared by position, which is why the table is written in the checker's
    // order, by file and then line.
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(describe(ONDRIVEL_LAYERING_FIXTURE, found[i]));
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].include, expected[i].include);
    }
}

TEST(IncludeRulesTest, SaysWhereAndWhy) {
    const auto found = check_includes(ONDRIVEL_LAYERING_FIXTURE);
    ASSERT_FALSE(found.empty());
    // Only the printed prefix comes from this root, so the text does not depend on where the
    // fixture lies. The first finding is the one in ads/, which sorts before aircraft/.
    const std::string line = describe("src", found[0]);
    EXPECT_EQ(line,
              "src/ads/AdTimer.cpp:2: includes \"render/mesh.h\" from render/ (engine side): game "
              "code includes only platform/, the game folders, the standard library and "
              "third-party libraries");
}

}  // namespace
}  // namespace ondrivel::layering
