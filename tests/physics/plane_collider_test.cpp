// The plane collider: a floor, or a volume, that has no edge anywhere.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::ContactRecorder;
using test::PhysicsTest;

GameObject& plane(Engine& engine, const std::string& name, float height, bool trigger,
                  const std::string& tag = "Untagged") {
    auto& o = engine.create_object(name);
    o.set_tag(tag);
    o.transform().set_position(Vec3(0.0f, height, 0.0f));
    o.add_component<PlaneCollider>(trigger);
    return o;
}

// Wherever a body comes down, near the origin or a hundred kilometres out, and however fast, it
// meets the floor and stays on it.
TEST_F(PhysicsTest, APlaneFloorCatchesBodiesEverywhereAndAtAnySpeed) {
    plane(*engine, "Floor", -26.0f, false, "Terrain");
    const struct {
        Vec3 at;
        float down;  // units per second, straight down
    } drops[] = {
        {{0.0f, -20.0f, 0.0f}, 0.0f},
        {{1.0e5f, -20.0f, -3.0e4f}, 0.0f},
        {{-7.0e4f, 200.0f, 9.0e4f}, 300.0f},  // faster than any aeroplane dives
        {{2.1e4f, 50.0f, 2.1e4f}, 150.0f},
    };
    std::vector<GameObject*> balls;
    for (std::size_t i = 0; i < std::size(drops); ++i) {
        GameObject& b = ball("Ball" + std::to_string(i), drops[i].at, 1.0f);
        b.get_component<Rigidbody>()->set_velocity(Vec3(0.0f, -drops[i].down, 0.0f));
        b.add_component<ContactRecorder>(&events);
        balls.push_back(&b);
    }
    run_seconds(5.0);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE(balls[i]->name());
        const Vec3 p = balls[i]->transform().position();
        EXPECT_NEAR(p.y, -25.0f, 0.05f);  // resting on it: the floor plus the radius
        EXPECT_NEAR(p.x, drops[i].at.x, 0.5f);
        EXPECT_NEAR(p.z, drops[i].at.z, 0.5f);
        EXPECT_EQ(count(balls[i]->name() + ":hit:Terrain/Floor"), 1);
    }
}

// As a trigger it is a volume below its face: a body going under is inside until it comes up,
// far out as near, and never pushed.
TEST_F(PhysicsTest, ATriggerPlaneHoldsEverythingBelowIt) {
    plane(*engine, "SeaWater", 0.5f, true, "WATER");
    GameObject& near = ball("Near", Vec3(0.0f, 10.0f, 0.0f));
    GameObject& far = ball("Far", Vec3(-4.0e4f, 10.0f, 6.0e4f));
    for (GameObject* b : {&near, &far}) {
        b->add_component<ContactRecorder>(&events);
        b->get_component<Rigidbody>()->use_gravity = false;
        b->get_component<Rigidbody>()->set_velocity(Vec3(0.0f, -10.0f, 0.0f));
    }
    run_seconds(2.0);  // 20 units down: from 10 to -10, through the face at 0.5
    for (GameObject* b : {&near, &far}) {
        SCOPED_TRACE(b->name());
        EXPECT_NEAR(b->transform().position().y, -10.0f, 0.3f);  // not pushed
        EXPECT_EQ(count(b->name() + ":enter:WATER/SeaWater"), 1);
        EXPECT_GT(count(b->name() + ":stay:WATER/SeaWater"), 10);
        b->get_component<Rigidbody>()->set_velocity(Vec3(0.0f, 20.0f, 0.0f));
    }
    run_seconds(1.5);
    for (GameObject* b : {&near, &far}) EXPECT_EQ(count(b->name() + ":exit:WATER/SeaWater"), 1);
}

// What an altimeter sees: the solid floor anywhere, the water's face only when water is asked
// for, and the face where the collider's centre puts it.
TEST_F(PhysicsTest, RaysDownHitAPlanesFace) {
    GameObject& floor = plane(*engine, "Floor", -30.0f, false);
    floor.get_component<PlaneCollider>()->center = Vec3(0.0f, 4.0f, 0.0f);
    GameObject& sea = plane(*engine, "SeaWater", 0.5f, true, "WATER");
    sea.set_layer(kWaterLayer);
    RayQuery water;
    water.trigger_layers = 1u << kWaterLayer;
    for (const Vec2 p : {Vec2(0.0f), Vec2(1.5e5f, -2.0e4f), Vec2(-9.0e4f, 9.0e4f)}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        RaycastHit hit;
        ASSERT_TRUE(
            physics::raycast(*engine, Vec3(p.x, 300.0f, p.y), Vec3(0, -1, 0), 1000.0f, &hit));
        EXPECT_EQ(hit.object, &floor);
        EXPECT_EQ(hit.collider, floor.get_component<PlaneCollider>());
        EXPECT_NEAR(hit.distance, 326.0f, 0.01f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        ASSERT_TRUE(physics::raycast(*engine, Vec3(p.x, 300.0f, p.y), Vec3(0, -1, 0), 1000.0f, &hit,
                                     water));
        EXPECT_EQ(hit.object, &sea);
        EXPECT_NEAR(hit.distance, 299.5f, 0.01f);
        // A ray that stops short of the face hits nothing.
        EXPECT_FALSE(
            physics::raycast(*engine, Vec3(p.x, 300.0f, p.y), Vec3(0, -1, 0), 250.0f, &hit, water));
    }
}

// A body flying above the face is no business of the plane's: Bullet does not even pair them,
// as it would not pair a body with a floor slab far below it. Only near the face do they meet.
TEST_F(PhysicsTest, APlanePairsOnlyWithWhatComesDownToIt) {
    plane(*engine, "Floor", 0.0f, false);
    GameObject& b = ball("High", Vec3(3.0e4f, 200.0f, 0.0f));
    b.get_component<Rigidbody>()->use_gravity = false;
    run_seconds(0.1);
    btOverlappingPairCache* pairs = world.bullet_world().getBroadphase()->getOverlappingPairCache();
    EXPECT_EQ(pairs->getNumOverlappingPairs(), 0);
    b.transform().set_position(Vec3(3.0e4f, 0.6f, 0.0f));
    run_seconds(0.1);
    EXPECT_EQ(pairs->getNumOverlappingPairs(), 1);
}

// Facing another way it is a wall without an edge; a turned object turns it with it.
TEST_F(PhysicsTest, APlaneFacesItsNormal) {
    auto& wall = engine->create_object("Wall");
    wall.transform().set_position(Vec3(100.0f, 0.0f, 0.0f));
    wall.transform().set_euler_angles(Vec3(0.0f, 0.0f, 90.0f));  // its +Y now faces -X
    wall.add_component<PlaneCollider>();
    auto& other = engine->create_object("OtherWall");
    auto& facing_x = other.add_component<PlaneCollider>();
    facing_x.normal = Vec3(2.0f, 0.0f, 0.0f);  // need not be of unit length
    facing_x.center = Vec3(-100.0f, 0.0f, 0.0f);
    RaycastHit hit;
    for (const float z : {0.0f, 5.0e4f}) {
        ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 10, z), Vec3(1, 0, 0), 500.0f, &hit));
        EXPECT_EQ(hit.object, &wall);
        EXPECT_NEAR(hit.distance, 100.0f, 0.01f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
        ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 10, z), Vec3(-1, 0, 0), 500.0f, &hit));
        EXPECT_EQ(hit.object, &other);
        EXPECT_NEAR(hit.distance, 100.0f, 0.01f);
    }
}

TEST_F(PhysicsTest, APlaneColliderOnABodyOrWithoutANormalIsLeftOutWithALogLine) {
    plane(*engine, "Floor", 0.0f, false);
    GameObject& raft = ball("Raft", Vec3(0.0f, 10.0f, 0.0f));
    raft.add_component<PlaneCollider>();
    auto& flat = engine->create_object("NoWay");
    flat.transform().set_position(Vec3(0.0f, 5.0f, 0.0f));
    flat.add_component<PlaneCollider>().normal = Vec3(0.0f);
    run_seconds(2.0);
    // It fell on its sphere, which the plane part did not join, through where the other was.
    EXPECT_NEAR(raft.transform().position().y, 0.5f, 0.05f);
    for (const char* name : {"Raft", "NoWay"}) {
        bool logged = false;
        for (auto& l : log_lines)
            logged |=
                l.find("plane collider on \"" + std::string(name) + "\"") != std::string::npos;
        EXPECT_TRUE(logged) << name;
    }
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast(*engine, Vec3(20, 100, 0), Vec3(0, -1, 0), 500.0f, &hit));
    EXPECT_EQ(hit.object->name(), "Floor");
}

}  // namespace
}  // namespace ondrivel
