// The last seconds of a lost flight in the real gameplay scene: what is left where it came down,
// the camera drawing back to watch it, and the flight panel saying what happened.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aircraft/watch_camera.h"
#include "objectives/parkPlane.h"
#include "platform/aircraft.h"
#include "platform/physics.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/world_layout.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

class FlightEnding : public GameplayTest {
  protected:
    parkPlane& zone() { return *gm->CurrentPlane->get_component<parkPlane>(); }
    // A crash into a hill, as the physics world would hand it over.
    void crash() {
        auto& hill = engine->create_object("TestHill");
        hill.add_component<BoxCollider>(Vec3(40.0f));
        Collision c;
        c.other = &hill;
        zone().on_collision_enter(c);
    }
    Text* label(const char* path) {
        GameObject* o = gm->GamePlay->find_child(path);
        return o ? o->get_component<Text>() : nullptr;
    }
    bool drawn(const char* path) {
        GameObject* o = gm->GamePlay->find_child(path);
        auto* g = o ? o->get_component<Graphic>() : nullptr;
        return g && g->enabled() && o->active_in_hierarchy();
    }
    WatchCamera& watch() { return *engine->find_component<WatchCamera>(); }
    float ground_under(Vec3 p) {
        RaycastHit hit;
        RayQuery q;
        q.ignore = gm->CurrentPlane.get();
        EXPECT_TRUE(
            physics::raycast(*engine, p + Vec3(0, 100, 0), Vec3(0, -1, 0), 500.0f, &hit, q));
        return hit.point.y;
    }
};

float brightness(const Mesh& m) {
    float sum = 0.0f;
    for (const Vertex& v : m.vertices) sum += (v.colour.x + v.colour.y + v.colour.z) / 3.0f;
    return m.vertices.empty() ? 0.0f : sum / static_cast<float>(m.vertices.size());
}

// Every way a flight is lost before its panel: the status line says why in the where-to-go
// line's place while the readouts go, and the camera draws back to what came down; the panel
// still opens when the rules say.
TEST_F(FlightEnding, TheLastSecondsSayWhatHappenedAndWatchIt) {
    struct Case {
        const char* what;
        int level;
        std::function<void()> lose;
        const char* site;  // what the camera watches; null: the aeroplane
        const char* says;
        double panel_after;
    } cases[] = {
        {"crash", 1, [this] { crash(); }, "CrashExplosion", "You crashed into the ground.", 4.0},
        {"water", 7, [this] { gm->Drop_in_Water(); }, "WaterSplash", "You landed in the water.",
         6.0},
        {"rival", 3,
         [this] {
             gm->set_failure_cause(FailureCause::RivalFirst);
             gm->Player_Got_Hit();
         },
         nullptr, "The rival reached the end first.", 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly(c.level);
        runner.run_frames(2);
        ASSERT_TRUE(drawn("WayPointer"));
        ASSERT_FALSE(gm->GamePlay->find_child("StatusLine")->active_self());
        c.lose();
        run_seconds(2.5);
        ASSERT_FALSE(active("MF_Panel"));
        GameObject* status = gm->GamePlay->find_child("StatusLine");
        EXPECT_TRUE(status->active_in_hierarchy());
        EXPECT_EQ(status->get_component<Text>()->text, c.says);
        for (const char* gone : {"WayPointer", "Instruments/Altitude", "Instruments/SpeedText",
                                 "Fuel/FuelConter", "PowerGauge", "PlaneMarker/Chevron"})
            EXPECT_FALSE(drawn(gone)) << gone;
        // Only drawing stopped: the rules' objects are as they were, the pause button stays.
        EXPECT_TRUE(gm->GamePlay->active_self());
        EXPECT_TRUE(drawn("Pause_Resume"));
        EXPECT_TRUE(gm->GamePlay->find_child("WayPointer")->active_self());

        GameObject* watched = watch().subject();
        ASSERT_NE(watched, nullptr);
        if (c.site) {
            EXPECT_EQ(watched->name(), c.site);
        } else {
            EXPECT_EQ(watched, gm->CurrentPlane.get());
        }
        // Drawn back to about its distance, above it, looking at it with a level horizon.
        const Transform& rig = gm->MainCamera->transform();
        const Vec3 to = watched->transform().position() - rig.position();
        if (c.site) {
            EXPECT_NEAR(std::hypot(to.x, to.z), watch().distance, 0.25f * watch().distance);
            EXPECT_LT(to.y, 0.0f) << "above what it watches";
        }
        EXPECT_GT(glm::dot(rig.forward(), glm::normalize(to)), 0.97f);
        EXPECT_NEAR(rig.right().y, 0.0f, 0.02f);

        run_seconds(c.panel_after - 2.4);
        EXPECT_TRUE(active("MF_Panel"));
        EXPECT_EQ(gm->FailureReason->text, c.says);
    }
}

// Where it crashed the aeroplane is left as a wreck: its body broken into the fuselage, the
// wings and the tail, propellers and wheels thrown about, all charred and lying on the ground;
// the aeroplane flying on is no longer drawn, and its fire burns on the wreck.
TEST_F(FlightEnding, ACrashLeavesTheAeroplaneAsACharredWreckOnTheGround) {
    fly(1);
    GameObject& plane = *gm->CurrentPlane;
    const Mesh& body = *plane.find_child("Body")->get_component<MeshRenderer>()->mesh;
    crash();
    runner.run_frames(2);
    GameObject* site = engine->find("CrashExplosion");
    ASSERT_NE(site, nullptr);
    GameObject* wreck = site->find_child("Wreck");
    ASSERT_NE(wreck, nullptr);
    std::size_t triangles = 0;
    for (const char* name : {"Fuselage", "LeftWing", "RightWing", "Tail", "Propeller0", "Wheel0"}) {
        SCOPED_TRACE(name);
        GameObject* piece = wreck->find_child(name);
        ASSERT_NE(piece, nullptr);
        auto* r = piece->get_component<MeshRenderer>();
        ASSERT_TRUE(r && r->mesh && !r->mesh->indices.empty());
        const std::string n = name;
        const bool of_body = n != "Propeller0" && n != "Wheel0";
        if (of_body) {
            EXPECT_LT(brightness(*r->mesh), 0.5f * brightness(body)) << "charred";
            triangles += r->mesh->indices.size() / 3;
        }
        // Lying on the ground: its lowest point a little into what is under it.
        float low = 1e9f;
        for (const Vertex& v : r->mesh->vertices)
            low = std::min(low, piece->transform().transform_point(v.position).y);
        EXPECT_NEAR(low, ground_under(piece->transform().position()) - 0.25f, 0.3f);
    }
    EXPECT_EQ(triangles, body.indices.size() / 3) << "the body's triangles, each in one piece";
    for (const auto* r : {plane.find_child("Body")->get_component<MeshRenderer>(),
                          plane.find_child("Propeller0")->get_component<MeshRenderer>()})
        EXPECT_FALSE(r->enabled());
    GameObject* fire = zone().Fire.get();
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->active_in_hierarchy());
    EXPECT_EQ(fire->parent(), wreck->find_child("Fuselage"));
}

// After a water landing the splash lies on the surface whatever height the aeroplane touched
// the water volume at, and nothing is wrecked.
TEST_F(FlightEnding, ASplashSettlesOnTheWaterAndWrecksNothing) {
    fly(7);
    gm->CurrentPlane->transform().set_position(Vec3(0.0f, 12.0f, 2000.0f));
    gm->Drop_in_Water();
    runner.run_frames(2);
    GameObject* splash = engine->find("WaterSplash");
    ASSERT_NE(splash, nullptr);
    EXPECT_NEAR(splash->transform().position().y, world_layout(Scenery::Beach).water_level, 0.2f);
    EXPECT_EQ(engine->find("Wreck"), nullptr);
    EXPECT_TRUE(gm->CurrentPlane->find_child("Body")->get_component<MeshRenderer>()->enabled());
}

}  // namespace
}  // namespace ondrivel
