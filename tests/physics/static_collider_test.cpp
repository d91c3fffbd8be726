#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::PhysicsTest;

TEST_F(PhysicsTest, StaticBoundsAreWorkedOutOnceAndAgainOnlyWhenTheObjectMoves) {
    // One of each kind of static: a solid box, a trigger volume, a terrain, a tree-like capsule.
    terrain(Vec3(-300, -20, -300));
    box("Runway", Vec3(0, 0, 0), Vec3(30, 1, 400), false);
    GameObject& zone = box("Zone", Vec3(0, 5, 0), Vec3(10, 10, 10), true);
    auto& tree = engine->create_object("Tree");
    tree.transform().set_position(Vec3(50, 0, 50));
    tree.add_component<CapsuleCollider>();
    ball("Ball", Vec3(0, 3, 0));

    run_seconds(0.02);
    ASSERT_EQ(world.collider_count(), 5u);
    for (int i = 0; i < 20; ++i) {
        run_seconds(0.02);
        EXPECT_EQ(world.static_bounds_refreshes(), 0u) << "step " << i;
    }
    zone.transform().set_position(Vec3(0, 5, 40));
    run_seconds(0.02);
    EXPECT_EQ(world.static_bounds_refreshes(), 1u);
    run_seconds(0.02);
    EXPECT_EQ(world.static_bounds_refreshes(), 0u);
}

// Bounds as Bullet's broadphase holds them: what Bullet last worked out for the object.
struct Bounds {
    btVector3 lo, hi;
    bool operator==(const Bounds& o) const { return lo == o.lo && hi == o.hi; }
};
Bounds broadphase_bounds(const btCollisionObject& o) {
    return {o.getBroadphaseHandle()->m_aabbMin, o.getBroadphaseHandle()->m_aabbMax};
}
// Moves a Bullet object without telling the world or Bullet's broadphase.
void shift_behind_bullets_back(btCollisionObject& o, const btVector3& by) {
    btTransform t = o.getWorldTransform();
    t.getOrigin() += by;
    o.setWorldTransform(t);
}

TEST_F(PhysicsTest, BulletNeverWorksOutAStaticsBoundsAgain) {
    // Every static's Bullet object is moved behind Bullet's back: bounds that Bullet worked out
    // again would follow it. A ball rolls and bounces among them all the while, so that Bullet
    // has awake bodies, contacts and a trigger overlap to deal with.
    std::vector<GameObject*> statics = {
        &terrain(Vec3(-300, -20, -300)),
        &box("Runway", Vec3(0, 0, 0), Vec3(30, 1, 400), false),
        &box("Zone", Vec3(0, 3, 0), Vec3(10, 10, 10), true),
        &engine->create_object("Tree"),
        &engine->create_object("Hangar"),
    };
    statics[3]->transform().set_position(Vec3(8, 0, 0));
    statics[3]->add_component<CapsuleCollider>();
    statics[4]->transform().set_position(Vec3(-8, 1, 0));
    auto& hangar = statics[4]->add_component<CompoundCollider>();
    hangar.shapes = {ColliderShape::box(Vec3(0), Vec3(4, 2, 4)),
                     ColliderShape::sphere(Vec3(0, 2, 0), 1.5f)};
    ball("Ball", Vec3(0, 3, 0)).get_component<Rigidbody>()->set_velocity(Vec3(2, 0, 1));
    run_seconds(0.02);

    struct Watched {
        std::string name;
        btCollisionObject* bullet;
        Bounds bounds;
    };
    std::vector<Watched> watched;
    for (GameObject* o : statics) {
        btCollisionObject* bullet = world.bullet_object(*o->get_component<Collider>());
        ASSERT_NE(bullet, nullptr) << o->name();
        watched.push_back({o->name(), bullet, broadphase_bounds(*bullet)});
        shift_behind_bullets_back(*bullet, btVector3(500, 0, 0));
    }
    const btCollisionObject* body = nullptr;
    const btCollisionObjectArray& all = world.bullet_world().getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        if (!all[i]->isStaticOrKinematicObject()) body = all[i];
    ASSERT_NE(body, nullptr);
    const Bounds ball_at_start = broadphase_bounds(*body);

    run_seconds(0.5);
    for (const Watched& w : watched)
        EXPECT_TRUE(broadphase_bounds(*w.bullet) == w.bounds) << w.name << " got new bounds";
    // The same look does see Bullet give a moving body new bounds.
    EXPECT_FALSE(broadphase_bounds(*body) == ball_at_start);

    // Moved by the game, a static gets its bounds where it now is, and then none again.
    statics[2]->transform().set_position(Vec3(0, 3, 60));
    run_seconds(0.02);
    const Bounds moved = broadphase_bounds(*watched[2].bullet);
    EXPECT_NEAR(moved.lo.z(), 55.0f, 0.1f);
    EXPECT_NEAR(moved.hi.z(), 65.0f, 0.1f);
    EXPECT_NEAR(moved.lo.x(), -5.0f, 0.1f);
    shift_behind_bullets_back(*watched[2].bullet, btVector3(500, 0, 0));
    run_seconds(0.2);
    EXPECT_TRUE(broadphase_bounds(*watched[2].bullet) == moved);
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (i == 2) continue;
        EXPECT_TRUE(broadphase_bounds(*watched[i].bullet) == watched[i].bounds) << watched[i].name;
    }
}

TEST_F(PhysicsTest, MovedStaticTriggerIsMetWhereItIsNow) {
    GameObject& zone = box("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
    zone.add_component<test::ContactRecorder>(&events);
    ball("Ball", Vec3(30, 0, 0)).get_component<Rigidbody>()->use_gravity = false;
    run_seconds(0.2);
    EXPECT_TRUE(of("Zone").empty());
    zone.transform().set_position(Vec3(30, 0, 0));
    run_seconds(0.1);
    EXPECT_EQ(count("Zone:enter:Untagged/Ball"), 1);
}

TEST_F(PhysicsTest, OnlyBodiesThatMovedAreWrittenBack) {
    GameObject& still = ball("Still", Vec3(0, 10, 0));
    still.get_component<Rigidbody>()->use_gravity = false;
    GameObject& moving = ball("Moving", Vec3(20, 10, 0));
    auto& flying = *moving.get_component<Rigidbody>();
    flying.use_gravity = false;
    flying.set_velocity(Vec3(0, 0, 5));
    // What rides on a body works its world pose out again only when the body is written.
    auto& still_lamp = engine->create_object("Lamp", &still);
    still_lamp.transform().set_local_position(Vec3(0, 1, 0));
    auto& moving_lamp = engine->create_object("Lamp", &moving);
    moving_lamp.transform().set_local_position(Vec3(0, 1, 0));

    run_seconds(0.1);
    const auto still_stamp = still_lamp.transform().pose_stamp();
    const auto moving_stamp = moving_lamp.transform().pose_stamp();
    const Vec3 at = still.transform().position();
    run_seconds(0.2);
    EXPECT_EQ(still_lamp.transform().pose_stamp(), still_stamp) << "a body at rest is left alone";
    EXPECT_EQ(still.transform().position(), at);
    EXPECT_NE(moving_lamp.transform().pose_stamp(), moving_stamp);
    EXPECT_GT(moving.transform().position().z, 1.0f);

    // Moved by game code while at rest: it stays where it was put, not where Bullet had it.
    still.transform().set_position(Vec3(0, 30, 0));
    run_seconds(0.1);
    EXPECT_NEAR(still.transform().position().y, 30.0f, 1e-4f);
    EXPECT_NEAR(still_lamp.transform().position().y, 31.0f, 1e-4f);
}

TEST_F(PhysicsTest, ContactHookIsHeldOnlyWhileAWorldSteps) {
    // Bullet's hook is one process-wide pointer: a world that is gone must not leave its own.
    box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false);
    ball("Ball", Vec3(0, 0.4f, 0));
    auto first = std::make_unique<PhysicsWorld>(*engine);
    auto second = std::make_unique<PhysicsWorld>(*engine);
    EXPECT_EQ(gContactAddedCallback, nullptr);
    second->step(0.02);
    EXPECT_EQ(gContactAddedCallback, nullptr);
    second.reset();
    first->step(0.02);
    first.reset();
    EXPECT_EQ(gContactAddedCallback, nullptr);
}

}  // namespace
}  // namespace ondrivel
