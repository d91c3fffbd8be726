/*
 * Covers the reading of a mission file and the one-line task shown for it. The parser takes the
 * text, a file name used in its messages and the level the file is meant for, and hands back
 * either data or an error text. The task line is then made from that data, unless the file brings
 * its own. The tests go through a complete file, the wording of the task, a table of mistakes with
 * the message for each, and a path that cannot be read.
 */
#include "mission/MissionTemplate.h"

#include "mission/MissionCatalogue.h"

#include <gtest/gtest.h>

namespace ondrivel {
namespace {

// One file using each part of the format. The three chain entries take different forms: no kind at
// all, a ring with a sway, and a staged one with a heading. Most of the numbers differ, so a value
// stored in the wrong field shows up.
const char* kGood = R"({
  "level": 2,
  "title": "Sharp turns",
  "spawn": {"position": [0, 3, -400], "heading": 0},
  "chain": [
    {"name": "Gate", "position": [0, 150, 400]},
    {"name": "SSR", "position": [0, 150, 900], "kind": "ring", "size": 50,
     "sway": {"offset": [40, 0, 0], "period": 8}},
    {"name": "Last", "position": [300, 120, 1300], "heading": 90, "kind": "staged"}
  ],
  "parking": [{"position": [0, 0, 420], "size": [40, 30, 40]}],
  "opponent": {"plane": 4, "position": [50, 3, -400], "power": 0.6,
               "waypoints": [[0, 200, 1000], [0, 200, 3000]],
               "end_point": {"position": [0, 200, 3400], "size": [100, 80, 100]}}
})";

TEST(MissionTemplateTest, ReadsEveryPart) {
    // The last argument must equal the level written in the text, or the parse is refused.
    auto r = parse_mission_template(kGood, "level02.json", 2);
    ASSERT_TRUE(r.data) << r.error;
    const auto& m = *r.data;
    EXPECT_EQ(m.level, 2);
    EXPECT_EQ(m.spawn.position, Vec3(0, 3, -400));
    // Checked with ASSERT because the lines below index the chain up to entry 2.
    ASSERT_EQ(m.chain.size(), 3u);
    EXPECT_EQ(m.chain[1].name, "SSR");
    EXPECT_TRUE(m.chain[1].ring);
    EXPECT_EQ(m.chain[1].size, 50.0f);
    // Ring and staged are separate flags. An entry without a kind is not a ring, "ring" sets only
    // the first flag and "staged" only the second.
    EXPECT_FALSE(m.chain[0].ring);
    EXPECT_FALSE(m.chain[1].staged);
    ASSERT_TRUE(m.chain[1].sway);
    EXPECT_EQ(m.chain[1].sway->offset, Vec3(40, 0, 0));
    EXPECT_EQ(m.chain[1].sway->period, 8.0f);
    EXPECT_FALSE(m.chain[0].sway);
    EXPECT_TRUE(m.chain[2].staged);
    EXPECT_FALSE(m.chain[2].ring);
    EXPECT_EQ(m.chain[2].heading, 90.0f);
    EXPECT_EQ(m.parking[0].size, Vec3(40, 30, 40));
    ASSERT_TRUE(m.opponent);
    EXPECT_EQ(m.opponent->plane, 4);
    EXPECT_EQ(m.opponent->waypoints.size(), 2u);
    // 0.6 has no exact binary form, so this needs the tolerant comparison; whole values such as
    // 50, 8 and 90 can be compared exactly.
    EXPECT_FLOAT_EQ(m.opponent->power, 0.6f);
    ASSERT_TRUE(m.opponent->end_point);
    EXPECT_EQ(m.opponent->end_point->size, Vec3(100, 80, 100));
}

TEST(MissionTemplateTest, TheTaskLineComesFromTheFileOrIsMadeFromIt) {
    // Builds the data directly, without the parser, so that only the wording is under test. The
    // chain entries are plain gates, and the bay and end point are left at their defaults because
    // only their presence matters.
    auto with = [](std::int32_t level, int gates, bool bay, bool end, std::string task = "") {
        MissionTemplateData m;
        m.level = level;
        m.task = std::move(task);
        m.chain.resize(static_cast<std::size_t>(gates));
        if (bay) m.parking.emplace_back();
        if (end) m.end_points.emplace_back();
        return mission_task(m);
    };
    EXPECT_EQ(with(1, 7, true, false),
              "Take off, fly through the 7 gates, then land and stop in the marked bay.");
    // A count of one takes the singular "gate", and an end point changes the closing words.
    EXPECT_EQ(with(2, 1, false, true),
              "Take off, fly through the 1 gate, then reach the marked end point.");
    // Each part of the sentence is dropped when the mission has nothing for it, down to the
    // take-off alone.
    EXPECT_EQ(with(1, 0, false, false), "Take off.");
    // Staged entries count as rings in the wording: one ring and twelve staged entries make "the
    // 13 rings".
    MissionTemplateData staged;
    staged.level = 15;
    staged.chain.resize(13);
    for (auto& item : staged.chain) item.staged = true;
    staged.chain[0].staged = false;
    staged.chain[0].ring = true;
    staged.parking.emplace_back();
    EXPECT_EQ(mission_task(staged),
              "Take off, fly through the 13 rings, then land and stop in the marked bay.");
    // A task given in the data wins over the made one, even with gates and a bay present.
    EXPECT_EQ(with(1, 7, true, false, "Land on the hill."), "Land on the hill.");
    // On a level with a ring target the text gives the target, not the chain's length. Level 11
    // has 30 entries here but asks for 4, and the wording drops "the" because any 4 of them will
    // do.
    const int rings = MissionCatalogue::ring_target(11);
    ASSERT_GT(rings, 0);
    EXPECT_EQ(with(11, 30, false, false),
              "Take off, fly through " + std::to_string(rings) + " rings.");
    // No opponent is set in the data for these three, so the race, escort and chase wording has to
    // follow from the level number.
    EXPECT_EQ(with(3, 5, false, true), "Race the other aeroplane and reach the end point first.");
    // rfind with position 0 can match only at the start, so this is a "begins with" check that
    // leaves the rest of the sentence free.
    EXPECT_EQ(with(6, 0, true, false).rfind("Keep close", 0), 0u);
    EXPECT_EQ(with(9, 0, false, false).rfind("Chase the target", 0), 0u);
    // Read from the file when it has one.
    const std::string text =
        R"({"level": 1, "task": "Just land.", "spawn": {"position": [0, 3, 0]}})";
    auto r = parse_mission_template(text, "level01.json", 1);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(mission_task(*r.data), "Just land.");
}

// Each mistake names the file and the field.
TEST(MissionTemplateTest, MistakesNameTheFileAndField) {
    // The field is named by its path, with list positions counted from 0, as in chain[1].position.
    // The misspelt "spwan" text also lacks a spawn, so an unknown field must be reported ahead of
    // a missing one. 4294967305 is 2^32 + 9 and -4294967287 is -2^32 + 9: cut to 32 bits both
    // would become 9 and pass as the right level. In the same way plane 4294967297 would become 1.
    // 1e300 fits a double but not a float.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "level09.json: not valid JSON"},
        {"[]", "the file must hold an object"},
        {R"({"spawn": {"position": [0,0,0]}})", "level09.json: level: missing"},
        {R"({"level": 9, "spwan": {}})", "spwan: unknown field"},
        {R"({"level": 8, "spawn": {"position": [0,0,0]}})",
         "level: says 8 but the file is for level 9"},
        {R"({"level": "9", "spawn": {"position": [0,0,0]}})", "level: expected a whole number"},
        {R"({"level": 9})", "spawn: missing"},
        {R"({"level": 9, "spawn": {"position": [0,0]}})", "spawn.position: expected [x, y, z]"},
        {R"({"level": 9, "spawn": {"position": [0,"a",0]}})",
         "spawn.position[1]: expected a number"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "chain": [{"position": [0,0,0]}, {"name": "X"}]})",
         "chain[1].position: missing"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "chain": [{"position": [0,0,0], "kind": "hoop"}]})",
         "chain[0].kind: expected \"gate\", \"ring\" or \"staged\""},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "chain": [{"position": [0,0,0], "sway": {"offset": [1,0,0], "period": 1}}]})",
         "chain[0].sway.period: expected 2 to 600 seconds"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "chain": [{"position": [0,0,0], "sway": {"period": 5}}]})",
         "chain[0].sway.offset: missing"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "parking": [{"position": [0,0,0], "size": [1,0,1]}]})",
         "parking[0].size: expected three sizes above 0"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "opponent": {"plane": 12, "position": [0,0,0], "waypoints": [[0,0,0]]}})",
         "opponent.plane: expected an aeroplane number 0 to 9"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "opponent": {"plane": 1, "position": [0,0,0], "waypoints": []}})",
         "opponent.waypoints: expected at least one waypoint"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "opponent": {"plane": 1, "position": [0,0,0], "power": 2, "waypoints": [[0,0,0]]}})",
         "opponent.power: expected an engine power from 0.1 to 1"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "opponent": {"plane": 1, "position": [0,0,0], "waypoints": [[0,0,0]], "end_point": {"size": [1,1,1]}}})",
         "opponent.end_point.position: missing"},
        // Runways belong to the scenery; a mission file that still lists them is told so.
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "runways": []})",
         "runways: unknown field"},
        {R"({"level": 9, "spawn": {"position": [0,0,1e300]}})",
         "spawn.position[2]: expected a number within"},
        // Numbers the JSON reader itself refuses, and whole numbers past 32 bits.
        {R"({"level": 9, "spawn": {"position": [0,0,1e400]}})",
         "spawn.position[2]: expected a number within"},
        {R"({"level": 9, "spawn": {"position": [0,0,0], "heading": -1e999}})",
         "spawn.heading: expected a number within"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "chain": [{"position": [0,0,0]}, {"position": [1e400,0,0]}]})",
         "chain[1].position[0]: expected a number within"},
        {R"({"level": 4294967305, "spawn": {"position": [0,0,0]}})", "level: expected 1 to 20"},
        {R"({"level": -4294967287, "spawn": {"position": [0,0,0]}})", "level: expected 1 to 20"},
        {R"({"level": 18446744073709551615, "spawn": {"position": [0,0,0]}})",
         "level: expected 1 to 20"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "opponent": {"plane": 4294967297, "position": [0,0,0], "waypoints": [[0,0,0]]}})",
         "opponent.plane: expected an aeroplane number 0 to 9"},
        {R"({"level": 9, "spawn": {"position": [0,0,0]}, "title": 5})", "title: expected a text"},
    };
    for (const auto& c : cases) {
        auto r = parse_mission_template(c.text, "level09.json", 9);
        EXPECT_FALSE(r.data) << c.text;
        // Only a part of the message is compared, so the wording around it may change, while the
        // check after it insists that the file name comes first.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.error.rfind("level09.json: ", 0), 0u) << r.error;
    }
}

TEST(MissionTemplateTest, MissingFileIsAnErrorNotACrash) {
    auto r = load_mission_template("/nonexistent/level03.json", 3);
    EXPECT_FALSE(r.data);
    EXPECT_NE(r.error.find("cannot be read"), std::string::npos);
    // The level is padded to two digits, so 7 gives level07.json.
    EXPECT_EQ(mission_file("assets", 7), std::filesystem::path("assets/missions/level07.json"));
}

}  // namespace
}  // namespace ondrivel
