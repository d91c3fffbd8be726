/*
 * Runs small scenes through the physics world and checks which contact events reach which object,
 * how often and in what order. Recorders on the objects write to one shared log, in lines such as
 * "Plane:enter:ring/Ring": the listener, the event, then the other object's tag and name. A test
 * builds its scene, runs some seconds of steps and then counts or compares the lines, often
 * clearing the log first so that only the effect of a later change is left. Several tests change
 * the scene in the middle of an overlap, by disabling, hiding or destroying one side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::ContactRecorder;
using test::PhysicsTest;

// A weightless ball gliding along +X at `speed` through whatever lies ahead.
GameObject& glider(PhysicsTest&, Engine& engine, std::vector<std::string>& log, Vec3 pos,
                   float speed) {
    auto& o = engine.create_object("Plane");
    o.set_tag("plane");
    o.transform().set_position(pos);
    auto& rb = o.add_component<Rigidbody>();
    // Without gravity the ball keeps to a straight line, and at speed 0 it stays where it was put,
    // so an overlap ends only when the test ends it.
    rb.use_gravity = false;
    rb.set_velocity(Vec3(speed, 0, 0));
    o.add_component<SphereCollider>(0.5f);
    o.add_component<ContactRecorder>(&log);
    return o;
}

TEST_F(PhysicsTest, BoxTriggerGivesEnterThenStayEveryStepThenExitToBothSides) {
    auto& ring = box("Ring", Vec3(10, 0, 0), Vec3(4, 4, 4), true, "ring");
    ring.add_component<ContactRecorder>(&events);
    // The ring spans x from 8 to 12 and the ball has a radius of 0.5, so they overlap while its
    // centre is between 7.5 and 12.5. Three seconds carry it to about 30, well past the far face.
    glider(*this, *engine, events, Vec3(0, 0, 0), 10.0f);  // 0.2 units per step
    run_seconds(3.0);

    const auto plane = of("Plane");
    // front() and back() need a log that is not empty, and three lines are the least that hold an
    // enter, a stay and an exit.
    ASSERT_GE(plane.size(), 3u);
    EXPECT_EQ(plane.front(), "Plane:enter:ring/Ring");
    EXPECT_EQ(plane.back(), "Plane:exit:ring/Ring");
    // Inside while the sphere overlaps the box: 5 units of travel, 25 steps, give or take one
    // at each face.
    const int stays = count("Plane:stay:ring/Ring");
    EXPECT_GE(stays, 22);
    EXPECT_LE(stays, 28);
    EXPECT_EQ(count("Plane:enter:ring/Ring"), 1);
    EXPECT_EQ(count("Plane:exit:ring/Ring"), 1);
    // Skips the first and last lines, already checked as enter and exit. Writing i + 1 < size
    // avoids subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < plane.size(); ++i) EXPECT_EQ(plane[i], "Plane:stay:ring/Ring");
    // The volume hears the same story, naming the aeroplane.
    EXPECT_EQ(count("Ring:enter:plane/Plane"), 1);
    EXPECT_EQ(count("Ring:stay:plane/Plane"), stays);
    EXPECT_EQ(count("Ring:exit:plane/Plane"), 1);
}

TEST_F(PhysicsTest, DisabledTriggerColliderEndsTheOverlapWithOneExitAndNothingAfter) {
    auto& bay = box("Bay", Vec3(0, 0, 0), Vec3(20, 20, 20), true, "1park");
    bay.add_component<ContactRecorder>(&events);
    glider(*this, *engine, events, Vec3(0, 0, 0), 0.0f);
    run_seconds(0.1);
    ASSERT_EQ(count("Plane:enter:1park/Bay"), 1);

    bay.get_component<BoxCollider>()->set_enabled(false);
    events.clear();
    run_seconds(1.0);
    // One exit each, at the next step; no stays, no new enter while disabled.
    std::sort(events.begin(), events.end());
    // The log is sorted first, so the test does not depend on which side is told first.
    EXPECT_EQ(events, (std::vector<std::string>{"Bay:exit:plane/Plane", "Plane:exit:1park/Bay"}));
    EXPECT_EQ(world.overlap_count(), 0u);

    events.clear();
    // The ball never left, so switching the collider on again must count as a new overlap with its
    // own enter.
    bay.get_component<BoxCollider>()->set_enabled(true);
    run_seconds(0.1);
    EXPECT_EQ(count("Plane:enter:1park/Bay"), 1);
}

TEST_F(PhysicsTest, ObjectGoingInactiveLeavesItsTriggersAndHearsNothing) {
    auto& ring = box("Ring", Vec3(0, 0, 0), Vec3(10, 10, 10), true, "ring");
    ring.add_component<ContactRecorder>(&events);
    glider(*this, *engine, events, Vec3(0, 0, 0), 0.0f);
    run_seconds(0.1);
    ring.set_active(false);  // as a passed ring is hidden
    events.clear();
    run_seconds(0.5);
    // Unlike a disabled collider, whose object still hears the exit, an inactive object gets no
    // event; only the aeroplane is told.
    EXPECT_EQ(events, (std::vector<std::string>{"Plane:exit:ring/Ring"}));
}

TEST_F(PhysicsTest, HandlerDisablingTheColliderItStandsInStopsFurtherStays) {
    // What a parking bay does: the first slow enough stay wins and switches the bay off.
    struct Parker : Behaviour<Parker> {
        int stays = 0;
        void on_trigger_stay(GameObject& other) override {
            ++stays;
            // Switches the collider off from inside the event it caused, while the world is still
            // handing out events.
            if (other.compare_tag("1park")) other.get_component<BoxCollider>()->set_enabled(false);
        }
    };
    box("Bay", Vec3(0, 0, 0), Vec3(20, 20, 20), true, "1park");
    auto& p = glider(*this, *engine, events, Vec3(0, 0, 0), 0.0f);
    auto& parker = p.add_component<Parker>();
    run_seconds(1.0);
    // One second is about 50 steps, so a single stay shows that the change holds from the next
    // step on. The exit is still delivered.
    EXPECT_EQ(parker.stays, 1);
    EXPECT_EQ(count("Plane:exit:1park/Bay"), 1);
}

TEST_F(PhysicsTest, FlyingIntoTerrainGivesOneCollisionWithTheTerrainsTag) {
    terrain(Vec3(-320, 0, -320));
    auto& plane = engine->create_object("Plane");
    plane.set_tag("plane");
    plane.transform().set_position(Vec3(0, 40, 0));
    auto& rb = plane.add_component<Rigidbody>();
    rb.mass = 1000.0f;
    rb.set_velocity(Vec3(0, -40, 15));
    // Several colliders, one body: still one collision.
    auto& hull = plane.add_component<CompoundCollider>();
    hull.shapes = {ColliderShape::box(Vec3(0), Vec3(1.5f, 1.5f, 8)),
                   ColliderShape::box(Vec3(0, 0.5f, 0), Vec3(10, 0.3f, 2))};
    plane.add_component<SphereCollider>(0.4f).center = Vec3(0, -1.2f, 1);
    auto& rec = plane.add_component<ContactRecorder>(&events);
    // Long enough for the aeroplane to hit after about a second and then stay on the ground, where
    // lasting contact must not be logged as more hits.
    run_seconds(6.0);

    EXPECT_EQ(events, (std::vector<std::string>{"Plane:hit:TERRAIN/Terrain"}));
    // It starts at about 43 units per second, from 40 down and 15 forward. A value above 30 means
    // the speed was taken at the impact, not after the ground had stopped it.
    EXPECT_GT(rec.last_collision.relative_speed, 30.0f);
    EXPECT_GT(rec.last_collision.normal.y, 0.5f);  // away from the ground, toward the aeroplane
    EXPECT_LT(plane.transform().position().y, 40.0f);
}

TEST_F(PhysicsTest, StaticObjectsNeverMeetEachOther) {
    terrain(Vec3(-320, 0, -320)).add_component<ContactRecorder>(&events);
    // The boxes are 30 wide and only 10 apart, so neighbours overlap deeply. None has a body that
    // moves, so no pair may report anything.
    for (int i = 0; i < 10; ++i)
        box("Ring" + std::to_string(i), Vec3(10.0f * i, 0, 0), Vec3(30, 30, 30), true, "ring")
            .add_component<ContactRecorder>(&events);
    run_seconds(0.5);
    EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
}

TEST_F(PhysicsTest, DestroyingTheOtherObjectInAHandlerIsSafeAndSilencesIt) {
    struct Eater : Behaviour<Eater> {
        void on_trigger_enter(GameObject& other) override { engine().destroy(other); }
    };
    auto& mouth = box("Mouth", Vec3(0, 0, 0), Vec3(6, 6, 6), true, "mouth");
    // Added ahead of the recorder. The log must still name each crumb, although a handler destroys
    // it during the same event.
    mouth.add_component<Eater>();
    mouth.add_component<ContactRecorder>(&events);
    for (int i = 0; i < 3; ++i) {
        auto& crumb = ball("Crumb" + std::to_string(i), Vec3(0.5f * i, 0, 0));
        // The crumbs start at x 0, 0.5 and 1, all inside the mouth, and without gravity none can
        // leave by falling.
        crumb.get_component<Rigidbody>()->use_gravity = false;
        crumb.add_component<ContactRecorder>(&events);
    }
    run_seconds(0.5);
    EXPECT_EQ(engine->find("Crumb0"), nullptr);
    EXPECT_EQ(world.body_count(), 0u);
    // Entered once each; a freed object gets no exit and causes none.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(count("Mouth:enter:Untagged/Crumb" + std::to_string(i)), 1);
        EXPECT_EQ(count("Mouth:exit:Untagged/Crumb" + std::to_string(i)), 0);
    }
    // Destroyed objects must also be taken off the list of overlaps, or a later step would still
    // refer to them.
    EXPECT_EQ(world.overlap_count(), 0u);
}

TEST_F(PhysicsTest, ColliderOnAChildPartRidesWithTheBodyAndReportsThroughIt) {
    box("Gate", Vec3(10, 0, 0), Vec3(2, 6, 6), true, "ring");
    auto& plane = engine->create_object("Plane");
    auto& rb = plane.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.set_velocity(Vec3(10, 0, 0));
    plane.add_component<ContactRecorder>(&events);
    auto& wing = engine->create_object("Wing", &plane);
    wing.transform().set_local_position(Vec3(0, 0, 1));
    // The only collider is on the child, while the body and the recorder are on the parent, so the
    // parent must get the event.
    wing.add_component<BoxCollider>(Vec3(1, 0.2f, 4));
    run_seconds(0.5);
    EXPECT_EQ(world.collider_count(), 2u);
    EXPECT_EQ(wing.get_component<BoxCollider>()->attached_rigidbody(), &rb);
    run_seconds(1.0);
    EXPECT_EQ(count("Plane:enter:ring/Gate"), 1);
    // 10 units per second for 1.5 seconds gives 15, so passing through the trigger has not slowed
    // the aeroplane.
    EXPECT_NEAR(plane.transform().position().x, 15.0f, 0.3f);
}

TEST_F(PhysicsTest, SpawnedCopiesGetTheirOwnBodiesAndTemplatesStayOut) {
    auto tmpl = engine->create_template("Crate");
    tmpl->add_component<Rigidbody>().mass = 3.0f;
    tmpl->add_component<BoxCollider>(Vec3(1));
    box("Ground", Vec3(0, -0.5f, 0), Vec3(100, 1, 100), false, "OBSTACLE");
    // The template already has a rigidbody, and the ground has only a collider. Neither counts as
    // a body; only the two copies will.
    EXPECT_EQ(world.body_count(), 0u);
    auto& a = engine->instantiate(*tmpl, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
    auto& b = engine->instantiate(*tmpl, Vec3(3, 5, 0), Quat(1, 0, 0, 0));
    a.add_component<ContactRecorder>(&events);
    b.add_component<ContactRecorder>(&events);
    run_seconds(3.0);
    EXPECT_EQ(world.body_count(), 2u);
    // The ground's top is at 0 and the crate is 1 high, so its centre comes to rest at 0.5.
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(count("Crate:hit:OBSTACLE/Ground"), 2);  // one each, resting does not repeat
}

TEST_F(PhysicsTest, WorldInstalledLateAdoptsWhatIsAlreadyThere) {
    // The fixture's world is already installed; a second one takes over the engine and
    // adopts the live components, the first lets go.
    ball("Ball", Vec3(0, 10, 0));
    run_seconds(0.1);
    {
        PhysicsWorld other(*engine);
        EXPECT_EQ(other.body_count(), 1u);
        // The engine holds one world at a time, and the newest takes the place.
        EXPECT_EQ(engine->physics(), &other);
    }
    // When the second world goes, the first is not put back, so the engine has none and the ball's
    // body is no longer simulated.
    EXPECT_EQ(engine->physics(), nullptr);
    EXPECT_EQ(engine->find("Ball")->get_component<Rigidbody>()->simulated(), false);
    run_seconds(0.1);  // no world: nothing moves, nothing breaks
}

TEST_F(PhysicsTest, OverlapLastsWhileAnyColliderOfTheObjectIsInside) {
    box("Zone", Vec3(0, 0, 0), Vec3(20, 20, 20), true, "zone");
    auto& plane = glider(*this, *engine, events, Vec3(0, 0, 0), 0.0f);
    // A second collider on the same body. The overlap belongs to the object, so there is one enter
    // for both.
    auto& second = plane.add_component<BoxCollider>(Vec3(1, 1, 1));
    run_seconds(0.1);
    ASSERT_EQ(count("Plane:enter:zone/Zone"), 1);
    plane.get_component<SphereCollider>()->set_enabled(false);
    // Straight away, before the next step, the body is made of the box alone.
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit));
    // The top of the sphere and of the box are both at 0.5, so the distance would be 4.5 for
    // either. Only the collider shows that the sphere is really out.
    EXPECT_EQ(hit.collider, &second);
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    run_seconds(0.2);
    EXPECT_EQ(count("Plane:exit:zone/Zone"), 0) << "the box is still inside";
    EXPECT_EQ(count("Plane:enter:zone/Zone"), 1);
    // With the last collider off, nothing of the object is left inside, and the single exit is
    // due.
    second.set_enabled(false);
    run_seconds(0.2);
    EXPECT_EQ(count("Plane:exit:zone/Zone"), 1);
}

TEST_F(PhysicsTest, RunwayWithASurfaceAndAZoneGivesBothAContactAndAnOverlap) {
    // One object tagged as a runway: its solid surface and a volume above it.
    auto& runway = box("Runway", Vec3(0, -1, 0), Vec3(40, 2, 200), false, "OBSTACLE");
    auto& zone = runway.add_component<BoxCollider>(Vec3(40, 20, 200), true);
    // The centre is relative to the runway at y -1, so the zone reaches from -1 to 19. The ball
    // starts inside it at 3 and stays inside when it rests on the surface.
    zone.center = Vec3(0, 10, 0);
    auto& b = ball("Plane", Vec3(0, 3, 0));
    b.add_component<ContactRecorder>(&events);
    run_seconds(2.0);
    EXPECT_EQ(count("Plane:hit:OBSTACLE/Runway"), 1);
    EXPECT_EQ(count("Plane:enter:OBSTACLE/Runway"), 1);
    // Two seconds are about 100 steps; asking for more than 50 stays shows that the overlap goes
    // on while the ball rests, whereas the hit is reported once.
    EXPECT_GT(count("Plane:stay:OBSTACLE/Runway"), 50);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace ondrivel
