#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::ContactRecorder;
using test::PhysicsTest;

GameObject& plane(Engine& engine, const std::string& name, Vec3 pos, bool trigger,
                  Vec3 normal = Vec3(0, 1, 0), const std::string& tag = "Untagged") {
    auto& o = engine.create_object(name);
    o.set_tag(tag);
    o.transform().set_position(pos);
    auto& p = o.add_component<PlaneCollider>();
    p.normal = normal;
    p.is_trigger = trigger;
    return o;
}

TEST_F(PhysicsTest, BallComesToRestOnAPlaneFarFromItsOrigin) {
    plane(*engine, "Ground", Vec3(0, -26, 0), false);
    // Kilometres out: the plane has no edge.
    auto& b = ball("Ball", Vec3(40000, -20, -35000));
    b.add_component<ContactRecorder>(&events);
    run_seconds(3.0);
    EXPECT_NEAR(b.transform().position().y, -25.5f, 0.05f);
    EXPECT_EQ(count("Ball:hit:Untagged/Ground"), 1);
}

TEST_F(PhysicsTest, TiltedPlaneCentreAndNormalAreInTheObjectsAxes) {
    // The object lifts the plane by 2, its centre by 3 more, and a normal of any length along
    // +X makes a wall at x = 5 facing +X.
    auto& wall = plane(*engine, "Wall", Vec3(2, 0, 0), false, Vec3(4, 0, 0));
    wall.get_component<PlaneCollider>()->center = Vec3(3, 0, 0);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast(*engine, Vec3(20, 1, 1), Vec3(-1, 0, 0), 100, &hit));
    EXPECT_NEAR(hit.point.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f);
    EXPECT_EQ(hit.object, &wall);
}

TEST_F(PhysicsTest, PlaneTriggerIsAVolumeToAnyDepth) {
    auto& sea = plane(*engine, "Sea", Vec3(0, 0.5f, 0), true, Vec3(0, 1, 0), "WATER");
    sea.add_component<ContactRecorder>(&events);
    auto& b = ball("Plane", Vec3(0, 3, 0));
    b.add_component<ContactRecorder>(&events);
    run_seconds(3.0);  // falls through it and on down: it is a volume, not a floor
    EXPECT_LT(b.transform().position().y, -30.0f);
    EXPECT_EQ(count("Plane:enter:WATER/Sea"), 1);
    EXPECT_EQ(count("Plane:exit:WATER/Sea"), 0);
    EXPECT_GT(count("Plane:stay:WATER/Sea"), 100);
    EXPECT_EQ(count("Sea:enter:Untagged/Plane"), 1);
    // Thrown back up out of it: one exit.
    b.get_component<Rigidbody>()->set_velocity(Vec3(0, 200, 0));
    run_seconds(0.5);
    EXPECT_EQ(count("Plane:exit:WATER/Sea"), 1);
}

TEST_F(PhysicsTest, PlaneOnABodyOrWithoutANormalIsLeftOutWithALogLine) {
    auto& b = ball("Ball", Vec3(0, 0, 0));
    b.get_component<Rigidbody>()->use_gravity = false;
    b.add_component<PlaneCollider>();
    plane(*engine, "Flat", Vec3(0, -5, 0), false, Vec3(0));
    run_seconds(0.1);
    int logged = 0;
    for (auto& l : log_lines)
        logged += l.find("plane collider on \"Ball\"") != std::string::npos ||
                  l.find("plane collider on \"Flat\"") != std::string::npos;
    EXPECT_EQ(logged, 2);
    EXPECT_FALSE(physics::raycast(*engine, Vec3(3, 10, 0), Vec3(0, -1, 0), 100, nullptr));
}

}  // namespace
}  // namespace ondrivel
