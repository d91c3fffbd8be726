// The flight panel's "where to go" arrow in the real gameplay scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "aircraft/mini_map.h"
#include "objectives/CheckPoint.h"
#include "objectives/WayPointer.h"
#include "platform/physics.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/map_mark.h"
#include "scenes/world_layout.h"
#include "support/layout_check.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

bool starts_with(const std::string& s, const std::string& head) {
    return s.compare(0, head.size(), head) == 0;
}

TEST(WayPointerArrow, EightWaysRoundTheNose) {
    constexpr float kPi = 3.14159265f;
    const struct {
        float bearing;
        const char* arrow;
    } cases[] = {
        {0.0f, "\u2191"},           {0.3f, "\u2191"},
        {kPi / 4, "\u2197"},        {kPi / 2, "\u2192"},
        {-kPi / 2, "\u2190"},       {kPi, "\u2193"},
        {-kPi, "\u2193"},           {-3 * kPi / 4, "\u2199"},
        {3 * kPi / 4, "\u2198"},    {-kPi / 4 - 0.2f, "\u2196"},
        {2 * kPi + 0.1f, "\u2191"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bearing);
        EXPECT_STREQ(WayPointer::arrow_for(c.bearing), c.arrow);
    }
}

TEST_F(GameplayTest, WayPointerFollowsTheChainThenPointsAtTheBay) {
    fly(1);
    runner.run_frames(1);
    auto* pointer = engine->find_component<WayPointer>();
    auto* chain = engine->find_component<CheckPoint>();
    ASSERT_NE(pointer, nullptr);
    ASSERT_NE(chain, nullptr);
    ASSERT_GE(chain->checkPointObjects.size(), 2u);
    // The first gate lies straight ahead of the runway.
    EXPECT_EQ(pointer->target(), chain->checkPointObjects[0].get());
    EXPECT_TRUE(starts_with(pointer->readout(), "\u2191  GATE  ")) << pointer->readout();
    const Vec3 to = chain->checkPointObjects[0]->transform().position() -
                    gm->CurrentPlane->transform().position();
    EXPECT_NE(pointer->readout().find(std::to_string(std::lround(glm::length(to)))),
              std::string::npos)
        << pointer->readout();

    for (std::size_t i = 0; i < chain->checkPointObjects.size(); ++i) {
        GameObject* item = chain->checkPointObjects[i].get();
        ASSERT_EQ(pointer->target(), item) << "item " << i;
        CheckPoint::ring_pass(chain, *item);
        runner.run_frames(1);
    }
    ASSERT_NE(pointer->target(), nullptr);
    EXPECT_TRUE(pointer->target()->compare_tag("1park"));
    EXPECT_NE(pointer->readout().find("BAY"), std::string::npos) << pointer->readout();
    // The text shown is the readout.
    EXPECT_EQ(pointer->game_object().get_component<Text>()->text, pointer->readout());
}

// The word names what the player sees ahead: a square gate, a ring (plain or staged), the last
// one before the landing, then the bay or the end point.
TEST_F(GameplayTest, WayPointerNamesEachKindOfObjective) {
    const struct {
        int level;
        std::vector<const char*> words;  // per chain item, then what follows the chain
        const char* after;
    } cases[] = {
        {1, {"GATE", "GATE", "GATE", "GATE", "GATE", "GATE", "LAST GATE"}, "BAY"},
        {3, {"GATE", "GATE", "GATE", "GATE", "GATE"}, "END POINT"},  // the race
        {11, {"RING", "RING", "RING", "RING", "RING", "RING"}, ""},
        {15, std::vector<const char*>(12, "RING"), "BAY"},  // staged checkpoints
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fly(c.level);
        runner.run_frames(1);
        auto* pointer = engine->find_component<WayPointer>();
        auto* chain = engine->find_component<CheckPoint>();
        ASSERT_TRUE(pointer && chain);
        std::vector<const char*> words = c.words;
        if (c.level == 15) words.push_back("LAST RING");
        ASSERT_EQ(chain->checkPointObjects.size(), words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            GameObject* item = chain->checkPointObjects[i].get();
            ASSERT_EQ(pointer->target(), item) << "item " << i;
            // "↗  RING  940", never "↗  RINGS…" nor the word of another kind.
            const std::string& r = pointer->readout();
            const auto at = r.find("  ");
            ASSERT_NE(at, std::string::npos) << r;
            EXPECT_EQ(r.substr(at + 2, r.find("  ", at + 2) - at - 2), words[i]) << r;
            CheckPoint::ring_pass(chain, *item);
            runner.run_frames(1);
        }
        if (*c.after) {
            EXPECT_NE(pointer->readout().find(std::string("  ") + c.after + "  "),
                      std::string::npos)
                << pointer->readout();
        }
    }
}

// The chased aeroplane (level 12) is the target; the escorted one (level 6) is the aeroplane.
TEST_F(GameplayTest, WayPointerPointsAtTheOtherAeroplaneAndNamesIt) {
    for (const auto& [level, word] : {std::pair{12, "  TARGET  "}, std::pair{6, "  AEROPLANE  "}}) {
        SCOPED_TRACE(level);
        GameManager& g = fly(level);
        run_seconds(0.5);
        ASSERT_NE(g.Opponent.get(), nullptr);
        g.StartCalculatingDistance = true;
        runner.run_frames(1);
        auto* pointer = engine->find_component<WayPointer>();
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->target(), g.Opponent.get());
        EXPECT_NE(pointer->readout().find(word), std::string::npos) << pointer->readout();
    }
}

// Past the edge of the mission area the line turns the player back: its arrow points home, the
// area's middle, with the distance there, whatever comes next on the route, and the route comes
// back as soon as the aeroplane is inside again. Nothing is lost out there.
TEST_F(GameplayTest, PastTheMissionAreaTheLineSaysTurnBackTowardHome) {
    const struct {
        int level;
        Vec2 at;     // x, z
        float nose;  // heading, degrees
        const char* arrow;
    } cases[] = {
        {1, {6000.0f, 0.0f}, 0.0f, "\u2190"},        // east of the area facing north: home is left
        {1, {-5000.0f, -5900.0f}, 45.0f, "\u2191"},  // south-west, facing north-east: ahead
        {7, {0.0f, 9000.0f}, 0.0f, "\u2193"},        // north, facing away: behind
        {10, {-7000.0f, 100.0f}, 180.0f, "\u2190"},  // west, facing south: home is left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GameManager& g = fly(c.level);
        auto* pointer = engine->find_component<WayPointer>();
        ASSERT_NE(pointer, nullptr);
        ASSERT_GT(g.mission_area, 0.0f);
        GameObject& plane = *g.CurrentPlane;
        plane.get_component<Rigidbody>()->is_kinematic = true;
        plane.transform().set_position(Vec3(c.at.x, 400.0f, c.at.y));
        plane.transform().set_rotation(quat_from_euler(Vec3(0.0f, c.nose, 0.0f)));
        runner.run_frames(1);
        EXPECT_TRUE(pointer->turning_back());
        EXPECT_EQ(pointer->target(), nullptr);
        EXPECT_EQ(pointer->readout(), std::string(c.arrow) + "  TURN BACK  " +
                                          std::to_string(std::lround(glm::length(c.at))));
        EXPECT_EQ(pointer->game_object().get_component<Text>()->text, pointer->readout());
        // Back over the area's edge, just inside: the route again.
        const float inside = g.mission_area - 1.0f;
        plane.transform().set_position(
            Vec3(std::clamp(c.at.x, -inside, inside), 400.0f, std::clamp(c.at.y, -inside, inside)));
        runner.run_frames(1);
        EXPECT_FALSE(pointer->turning_back());
        EXPECT_NE(pointer->target(), nullptr);
        EXPECT_EQ(pointer->readout().find("TURN BACK"), std::string::npos);
        EXPECT_FALSE(active("MF_Panel"));
    }
}

// Flies the player's aeroplane by hand, a frame at a time: along a straight line at a steady
// speed with its nose along the line, or turned on the spot.
class MissedGate : public GameplayTest {
  protected:
    void start(int level) {
        fly(level);
        runner.run_frames(1);
        pointer = engine->find_component<WayPointer>();
        gate = pointer ? pointer->target() : nullptr;
    }
    Vec3 at_gate(Vec3 offset) const {
        const Transform& t = gate->transform();
        return t.position() + t.right() * offset.x + Vec3(0.0f, offset.z, 0.0f) +
               t.forward() * offset.y;
    }
    void face(Vec3 direction) {
        gm->CurrentPlane->transform().set_rotation(
            glm::quatLookAtLH(glm::normalize(direction), Vec3(0.0f, 1.0f, 0.0f)));
    }
    void place(Vec3 p) {
        gm->CurrentPlane->transform().set_position(p);
        if (auto* body = gm->CurrentPlane->get_component<Rigidbody>())
            body->set_velocity(Vec3(0.0f));
    }
    // A unit a frame.
    void glide(Vec3 from, Vec3 to) {
        face(to - from);
        const int frames = std::max(1, static_cast<int>(glm::length(to - from)));
        for (int i = 0; i <= frames; ++i) {
            place(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            runner.run_frames(1);
        }
    }
    bool says_missed() const {
        return pointer->readout().find(WayPointer::kMissedWords) != std::string::npos;
    }
    WayPointer* pointer = nullptr;
    GameObject* gate = nullptr;
};

// Flown past beside the gate, through its plane or close by and away, the line says so, its
// arrow on the gate behind; far off, or only toward it and back, nothing was missed.
TEST_F(MissedGate, FlyingPastAGateOrRingSaysMissedAndPointsBack) {
    const struct {
        const char* what;
        int level;
        std::vector<Vec3> legs;  // right, ahead and up of the gate
        bool missed;
    } cases[] = {
        {"through its plane beside it", 1, {{90, -300, 0}, {90, 120, 0}}, true},
        {"over it", 1, {{0, -300, 140}, {0, 120, 140}}, true},
        {"through its plane wide of it", 1, {{400, -300, 150}, {400, 300, 150}}, true},
        {"a ring, beside it", 11, {{-100, -300, 0}, {-100, 120, 0}}, true},
        {"close by and away along its face", 1, {{-300, -60, 0}, {400, -60, 0}}, true},
        {"through its plane far off", 1, {{1500, -300, 150}, {1500, 300, 150}}, false},
        {"toward it and back, far off", 1, {{0, -1200, 0}, {0, -900, 0}, {0, -1500, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.level);
        ASSERT_NE(gate, nullptr);
        ASSERT_FALSE(pointer->missed());
        for (std::size_t i = 0; i + 1 < c.legs.size(); ++i)
            glide(at_gate(c.legs[i]), at_gate(c.legs[i + 1]));
        EXPECT_EQ(pointer->target(), gate) << "still the next item";
        EXPECT_EQ(pointer->missed(), c.missed) << pointer->readout();
        EXPECT_EQ(says_missed(), c.missed) << pointer->readout();
        if (!c.missed) continue;
        // The arrow points at the gate, which lies behind or beside the nose, never ahead.
        const std::string& r = pointer->readout();
        const Vec3 to = gate->transform().position() - gm->CurrentPlane->transform().position();
        const Vec3 nose = gm->CurrentPlane->transform().forward();
        const float bearing = std::remainder(std::atan2(to.x, to.z) - std::atan2(nose.x, nose.z),
                                             2.0f * std::numbers::pi_v<float>);
        EXPECT_TRUE(starts_with(r, WayPointer::arrow_for(bearing))) << r;
        EXPECT_FALSE(starts_with(r, "\u2191")) << r;
        EXPECT_NE(r.find(std::to_string(std::lround(glm::length(to)))), std::string::npos) << r;
        EXPECT_EQ(pointer->game_object().get_component<Text>()->colour, pointer->hint_colour);
    }
}

// The warning stands while the gate is behind, through a turn that does not face it yet, and
// goes once the nose is on it; flown past again, it comes back.
TEST_F(MissedGate, TurningTowardTheGateClearsItUntilItIsMissedAgain) {
    start(1);
    ASSERT_NE(gate, nullptr);
    glide(at_gate({90, -300, 0}), at_gate({90, 120, 0}));
    ASSERT_TRUE(pointer->missed());
    const Vec3 here = gm->CurrentPlane->transform().position();
    const Vec3 back = gate->transform().position() - here;
    // A quarter of the way round: the gate still lies well off the nose.
    face(glm::cross(Vec3(0.0f, 1.0f, 0.0f), back));
    runner.run_frames(1);
    EXPECT_TRUE(says_missed()) << pointer->readout();
    face(back);
    runner.run_frames(1);
    EXPECT_FALSE(pointer->missed());
    EXPECT_TRUE(starts_with(pointer->readout(), "\u2191  GATE  ")) << pointer->readout();
    EXPECT_EQ(pointer->game_object().get_component<Text>()->colour, pointer->plain_colour);
    // Back across its plane beside it the other way: missed again.
    glide(here, at_gate({90, -200, 0}));
    EXPECT_TRUE(pointer->missed()) << pointer->readout();
    // Through it: the chain goes on, and the next gate is not missed.
    CheckPoint::ring_pass(engine->find_component<CheckPoint>(), *gate);
    runner.run_frames(1);
    EXPECT_NE(pointer->target(), gate);
    EXPECT_FALSE(pointer->missed());
    EXPECT_FALSE(says_missed()) << pointer->readout();
}

// The mini-map marks what the line points at: held at the edge on its side while it lies beyond
// the map, over it once the map reaches it, gone when nothing is left.
TEST_F(GameplayTest, TheMiniMapMarksWhereTheLinePoints) {
    ASSERT_TRUE(ui->load_font());
    fly(11);
    runner.run_frames(2);
    auto* pointer = engine->find_component<WayPointer>();
    auto* mark = engine->find_component<MapMark>();
    auto* map = gm->MiniMap->get_component<MiniMap>();
    ASSERT_TRUE(pointer && mark && map);
    GameObject* frame = gm->MiniMap->find_child("MiniMapCanvas/MiniMapFrame");
    ASSERT_NE(frame, nullptr);
    auto dot = [&] { return mark->game_object().find_child("Dot"); };
    auto mark_at = [&] {
        const Vec3 p = mark->transform().local_position();
        return Vec2(p.x, p.y);
    };
    const Vec3 ring = pointer->target()->transform().position();
    const Vec3 plane = gm->CurrentPlane->transform().position();
    ASSERT_GT(glm::length(ring - plane), map->height()) << "the first ring lies beyond the map";
    EXPECT_TRUE(mark->shown());
    EXPECT_TRUE(dot()->active_in_hierarchy());
    EXPECT_TRUE(mark->at_edge());
    // Straight ahead: at the middle of the top edge, inside the frame.
    EXPECT_NEAR(mark_at().x, 0.0f, 3.0f);
    EXPECT_NEAR(mark_at().y, mark->half_frame - mark->edge_inset, 0.5f);
    EXPECT_TRUE(test::inside(test::rect_of(*dot()), test::rect_of(*frame)))
        << test::describe(test::rect_of(*dot())) << " out of "
        << test::describe(test::rect_of(*frame));

    // Zoomed out far enough, the map reaches the ring: the mark stands over it.
    map->max_height = 1e5f;
    map->set_height(glm::length(ring - plane) * 4.0f);  // the ring halfway up
    runner.run_frames(2);
    EXPECT_FALSE(mark->at_edge());
    const auto on_map = map->map_position(pointer->target()->transform().position());
    ASSERT_TRUE(on_map.has_value());
    EXPECT_NEAR(mark_at().x, on_map->x * mark->half_frame, 0.01f);
    EXPECT_NEAR(mark_at().y, on_map->y * mark->half_frame, 0.01f);
    EXPECT_NEAR(mark_at().y, mark->half_frame * 0.5f, 5.0f);

    // Every ring passed: nothing to point at, no mark.
    auto* chain = engine->find_component<CheckPoint>();
    for (auto& item : chain->checkPointObjects) {
        CheckPoint::ring_pass(chain, *item);
        runner.run_frames(1);
    }
    EXPECT_EQ(pointer->target(), nullptr);
    EXPECT_FALSE(mark->shown());
    EXPECT_FALSE(dot()->active_self());
}

// The bay and the end point are marked flat on what lies under them (a runway's top, the
// ground), with a beacon standing over the mark, whatever height their volume has.
TEST_F(GameplayTest, BaysAndEndPointsAreMarkedOnTheGroundUnderThem) {
    const WorldLayout& hills = world_layout(Scenery::Hills);
    for (const auto& [level, name] : {std::pair{1, "ParkingBay"}, std::pair{6, "HandOver"}}) {
        SCOPED_TRACE(level);
        fly(level);
        GameObject* place = engine->find(name);
        ASSERT_NE(place, nullptr);
        GameObject* mark = place->find_child("GroundMark");
        GameObject* beacon = place->find_child("Beacon");
        ASSERT_TRUE(mark && beacon);
        const Vec3 at = mark->transform().position();
        const float ground = terrain_height(hills, at.x, at.z);
        EXPECT_GT(at.y, ground) << "above the ground";
        EXPECT_LT(at.y, ground + 1.0f) << "on the ground";
        if (on_runway(hills, at.x, at.z)) {
            EXPECT_GT(at.y, 0.3f) << "above the runway's top";
        }
        EXPECT_GT(beacon->transform().position().y, at.y + 30.0f);
    }
}

TEST_F(GameplayTest, TheBriefingSaysWhatToDoForTheFirstSeconds) {
    fly(1);
    runner.run_frames(2);
    GameObject* task = engine->find("MissionTask");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->find_child("Text")->get_component<Text>()->text,
              "Take off, fly through the 7 gates, then land and stop in the marked bay.");
    run_seconds(7.5);
    EXPECT_NE(engine->find("MissionTask"), nullptr);
    run_seconds(1.0);
    EXPECT_EQ(engine->find("MissionTask"), nullptr) << "gone after eight seconds";
}

}  // namespace
}  // namespace ondrivel
