/*
 * Runs bodies through the engine's loop for a set time and compares their speed and place with
 * values worked out by hand. A physics step lasts 0.02 s, so run_seconds(1.0) means 50 steps, and
 * several expected numbers rest on that count. Tests set fields such as drag, mass and
 * is_kinematic straight on the Rigidbody and write positions to the transform; the world takes
 * both up when it steps, so the effect can be read only after more time has run.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::PhysicsTest;

TEST_F(PhysicsTest, BallFallsOntoTheGroundAndComesToRest) {
    box("Ground", Vec3(0, -0.5f, 0), Vec3(50, 1, 50), false);
    auto& b = ball("Ball", Vec3(0, 10, 0));
    run_seconds(0.5);
    // Free fall for half a second: v = g t.
    EXPECT_NEAR(b.get_component<Rigidbody>()->velocity().y, -9.81f * 0.5f, 0.25f);
    // The centre falls 9.5 in about 1.4 s, so 3.5 s in all leaves time to settle with the sphere's
    // 0.5 radius on the ground's top at y = 0.
    run_seconds(3.0);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(b.get_component<Rigidbody>()->velocity()), 0.05f);
}

TEST_F(PhysicsTest, LargerDragSlowsFaster) {
    // Must stay in rising order, because the loop below compares each body with the one before it.
    const float drags[] = {0.0f, 0.5f, 2.0f, 5.0f};
    std::vector<Rigidbody*> bodies;
    for (float d : drags) {
        auto& o = ball("Ball", Vec3(bodies.size() * 10.0f, 0, 0));
        auto& rb = *o.get_component<Rigidbody>();
        rb.use_gravity = false;
        rb.drag = d;
        rb.set_velocity(Vec3(0, 0, 20));
        bodies.push_back(&rb);
    }
    run_seconds(1.0);
    EXPECT_NEAR(bodies[0]->velocity().z, 20.0f, 1e-3f);
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        EXPECT_LT(bodies[i]->velocity().z, bodies[i - 1]->velocity().z) << drags[i];
        EXPECT_GT(bodies[i]->velocity().z, 0.0f) << "drag never reverses the motion";
    }
    // 50 steps of 1 / (1 + 5 × 0.02)
    EXPECT_NEAR(bodies[3]->velocity().z, 20.0f * std::pow(1.0f / 1.1f, 50.0f), 0.01f);
}

TEST_F(PhysicsTest, ForceModesScaleByMassAsTheyShould) {
    struct Pusher : Behaviour<Pusher> {
        Pusher() : Behaviour(kFixedUpdate) {}
        ForceMode mode = ForceMode::Force;
        void fixed_update() override {
            game_object().get_component<Rigidbody>()->add_force(Vec3(10, 0, 0), mode);
        }
    };
    struct Case {
        ForceMode mode;
        float expected_speed_after_1s;  // mass 2, pushed with 10 every step
    };
    // Force gives 10 / 2 per second, so 5, and Acceleration leaves out the mass, so 10. The other
    // two act in full at each of the 50 steps: 50 × 10 / 2 = 250 for Impulse and 50 × 10 = 500 for
    // VelocityChange.
    const Case cases[] = {{ForceMode::Force, 5.0f},
                          {ForceMode::Acceleration, 10.0f},
                          {ForceMode::Impulse, 250.0f},
                          {ForceMode::VelocityChange, 500.0f}};
    std::vector<Rigidbody*> bodies;
    for (auto& c : cases) {
        auto& o = ball("Ball", Vec3(0, bodies.size() * 10.0f, 0));
        auto& rb = *o.get_component<Rigidbody>();
        rb.use_gravity = false;
        rb.mass = 2.0f;
        o.add_component<Pusher>().mode = c.mode;
        bodies.push_back(&rb);
    }
    run_seconds(1.0);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expected_speed_after_1s,
                    cases[i].expected_speed_after_1s * 0.03f)
            << i;
}

TEST_F(PhysicsTest, MovingTheObjectTeleportsItsBody) {
    auto& b = ball("Ball", Vec3(0, 0, 0));
    auto& rb = *b.get_component<Rigidbody>();
    rb.use_gravity = false;
    rb.set_velocity(Vec3(1, 0, 0));
    run_seconds(0.5);
    // Velocity outlives the teleport: x goes on from 100 at 1 per second to 100.5, rather than
    // jumping back to the body's old path.
    b.transform().set_position(Vec3(100, 50, 0));
    run_seconds(0.5);
    EXPECT_NEAR(b.transform().position().x, 100.5f, 0.05f);
    EXPECT_NEAR(b.transform().position().y, 50.0f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
    box("Ground", Vec3(0, -0.5f, 0), Vec3(100, 1, 100), false);
    auto& pusher = engine->create_object("Pusher");
    pusher.transform().set_position(Vec3(-3, 1, 0));
    pusher.add_component<Rigidbody>().is_kinematic = true;
    pusher.add_component<BoxCollider>(Vec3(1, 2, 4));
    auto& b = ball("Ball", Vec3(0, 0.5f, 0));
    struct Mover : Behaviour<Mover> {
        Mover() : Behaviour(kFixedUpdate) {}
        // 0.1 a step over 100 steps carries the pusher from x = -3 to 7, well past where the ball
        // started at 0.
        void fixed_update() override { transform().translate(Vec3(0.1f, 0, 0)); }
    };
    pusher.add_component<Mover>();
    run_seconds(2.0);
    EXPECT_NEAR(pusher.transform().position().y, 1.0f, 1e-4f);
    EXPECT_GT(b.transform().position().x, pusher.transform().position().x);
    EXPECT_GT(b.transform().position().x, 4.0f);
}

TEST_F(PhysicsTest, BodySwitchedToKinematicInFlightHoldsStill) {
    auto& b = ball("Ball", Vec3(0, 50, 0));
    run_seconds(0.5);
    auto* rb = b.get_component<Rigidbody>();
    rb->is_kinematic = true;  // the world rebuilds the body at its next step
    // Read before another step has run, so this is still the point where the flag was set.
    const Vec3 held = b.transform().position();
    run_seconds(1.0);
    EXPECT_NEAR(b.transform().position().y, held.y, 1e-3f);
    rb->is_kinematic = false;
    run_seconds(0.5);
    EXPECT_LT(b.transform().position().y, held.y - 0.5f);
}

TEST_F(PhysicsTest, GravitySwitchAndDisabledBody) {
    auto& floating = ball("Floating", Vec3(0, 10, 0));
    floating.get_component<Rigidbody>()->use_gravity = false;
    auto& parked = ball("Parked", Vec3(5, 10, 0));
    parked.get_component<Rigidbody>()->set_enabled(false);  // its collider stays, static
    run_seconds(1.0);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
    EXPECT_FLOAT_EQ(parked.transform().position().y, 10.0f);
    EXPECT_EQ(world.body_count(), 1u);
    EXPECT_EQ(parked.get_component<SphereCollider>()->attached_rigidbody(), nullptr);
    EXPECT_TRUE(parked.get_component<SphereCollider>()->in_world());
    parked.get_component<Rigidbody>()->set_enabled(true);
    run_seconds(0.5);
    EXPECT_LT(parked.transform().position().y, 9.0f);
}

TEST_F(PhysicsTest, EachColliderOfABodyRubsWithItsOwnFriction) {
    box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400), false)
        .get_component<BoxCollider>()
        ->friction = 0.5f;
    struct Case {
        const char* name;
        float touching_friction;  // the collider underneath, on the ground
        float other_friction;     // a second collider above it, touching nothing
        bool slides_on;
    };
    // Wheel and Skid hold the same two values swapped, so a body with one friction for all its
    // colliders, the mean of 0.4 for instance, could not pass both. Ice and Rubber are the cases
    // where both colliders agree.
    const Case cases[] = {{"Wheel", 0.0f, 0.8f, true},
                          {"Skid", 0.8f, 0.0f, false},
                          {"Ice", 0.0f, 0.0f, true},
                          {"Rubber", 0.8f, 0.8f, false}};
    std::vector<Rigidbody*> bodies;
    float x = -150.0f;
    for (const Case& c : cases) {
        auto& o = engine->create_object(c.name);
        o.transform().set_position(Vec3(x, 0.5f, 0));
        x += 100.0f;
        auto& rb = o.add_component<Rigidbody>();
        rb.mass = 10.0f;
        auto& under = o.add_component<BoxCollider>(Vec3(1, 1, 1));
        under.friction = c.touching_friction;
        auto& over = o.add_component<BoxCollider>(Vec3(1, 1, 1));
        over.center = Vec3(0, 2, 0);
        over.friction = c.other_friction;
        bodies.push_back(&rb);
    }
    run_seconds(0.5);  // settle
    for (auto* rb : bodies) rb->set_velocity(Vec3(0, 0, 5));
    run_seconds(2.0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // To drop from 5 to below 0.5 within 2 s the ground must brake at more than 2.25 per
        // second squared, a friction of about 0.23 under normal gravity.
        const float v = bodies[i]->velocity().z;
        if (cases[i].slides_on)
            EXPECT_NEAR(v, 5.0f, 0.1f) << cases[i].name;
        else
            EXPECT_LT(v, 0.5f) << cases[i].name;
    }
}

}  // namespace
}  // namespace ondrivel
