// The shipped mission files: every level loads and fits the world it is flown in.
#include <gtest/gtest.h>

#include <cmath>

#include "mission/MissionCatalogue.h"
#include "mission/MissionTemplate.h"
#include "scenes/world_layout.h"

namespace ondrivel {
namespace {

// A landing's last gate stands where a stabilised approach to the bay's runway passes it: on
// the extended centre line about 800 units out and 60 up, facing along the runway.
void expect_last_gate_on_the_approach(const WorldLayout& w, const MissionTemplateData& m) {
    const Vec3 bay = m.parking.front().position;
    const Airfield* runway = nullptr;
    for (const Airfield& a : w.airfields)
        if (glm::length(Vec2(bay.x - a.centre.x, bay.z - a.centre.z)) < a.length * 0.5f)
            runway = &a;
    ASSERT_NE(runway, nullptr);
    const auto& last = m.chain.back();
    const float h = glm::radians(runway->heading);
    const Vec2 along_axis(std::sin(h), std::cos(h));
    const Vec2 rel(last.position.x - runway->centre.x, last.position.z - runway->centre.z);
    const float along = glm::dot(rel, along_axis);
    const float across = rel.x * along_axis.y - rel.y * along_axis.x;
    const float out = std::abs(along) - runway->length * 0.5f;
    EXPECT_NEAR(out, 800.0f, 150.0f) << "units before the threshold";
    EXPECT_LT(std::abs(across), 20.0f) << "off the centre line";
    EXPECT_NEAR(last.position.y - runway->centre.y, 65.0f, 25.0f) << "above the runway";
    // Facing the way the approach flies: toward the runway.
    const float approach = along < 0.0f ? runway->heading : runway->heading + 180.0f;
    EXPECT_NEAR(std::remainder(last.heading - approach, 360.0f), 0.0f, 10.0f);
}

TEST(MissionContentTest, EveryLevelLoadsAndFitsItsWorld) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto r = load_mission_template(mission_file(ONDRIVEL_ASSETS, level), level);
        ASSERT_TRUE(r.data) << r.error;
        const auto& m = *r.data;
        const auto info = *MissionCatalogue::find(level);
        const WorldLayout& w = world_layout(info.scenery);

        // The aeroplane starts on a runway, just above it.
        const Vec3 s = m.spawn.position;
        EXPECT_TRUE(on_runway(w, s.x, s.z));
        EXPECT_NEAR(s.y - terrain_height(w, s.x, s.z), 2.0f, 1.0f);

        // A chase is guided by its target; everything else by a chain.
        if (info.opponent != OpponentRole::Chase) {
            EXPECT_FALSE(m.chain.empty());
        }
        for (const auto& item : m.chain) {
            // A swinging gate clears the ground at both ends of its swing.
            const Vec3 swing = item.sway ? item.sway->offset : Vec3(0.0f);
            for (const Vec3 p : {item.position - swing, item.position + swing}) {
                const float clearance = p.y - terrain_height(w, p.x, p.z);
                EXPECT_GE(clearance, item.name == "Last" ? 40.0f : 60.0f)
                    << item.name << " at " << p.x << ", " << p.z;
                EXPECT_LT(std::abs(p.x), w.half_size - 300);
                EXPECT_LT(std::abs(p.z), w.half_size - 300);
            }
        }
        for (const auto& bay : m.parking) EXPECT_TRUE(on_runway(w, bay.position.x, bay.position.z));
        if (!m.parking.empty() && !m.chain.empty()) expect_last_gate_on_the_approach(w, m);
        // Something wins the mission.
        const bool ring_course = info.ring_target > 0;
        if (ring_course) {
            EXPECT_GE(static_cast<int>(m.chain.size()), info.ring_target);
        } else if (info.opponent != OpponentRole::Chase) {
            EXPECT_FALSE(m.parking.empty() && m.end_points.empty());
        }
        EXPECT_EQ(m.opponent.has_value(), info.opponent != OpponentRole::None);
        if (m.opponent) {
            // It starts on a runway beside or ahead of the player and flies clear of the ground.
            const Vec3 o = m.opponent->position;
            EXPECT_TRUE(on_runway(w, o.x, o.z));
            EXPECT_GT(glm::distance(o, s), 100.0f);
            for (const Vec3& p : m.opponent->waypoints)
                EXPECT_GE(p.y - terrain_height(w, p.x, p.z), 40.0f) << p.x << ", " << p.z;
            // A chased target flees to its own end point.
            if (info.opponent == OpponentRole::Chase) {
                EXPECT_TRUE(m.opponent->end_point);
            }
        }
    }
}

}  // namespace
}  // namespace ondrivel
