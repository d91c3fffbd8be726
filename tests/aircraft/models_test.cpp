/*
 * Checks the catalogue's ten aeroplane templates: that each one has the components and children
 * the game uses, flies by its own entry in aeroplane_tuning, and differs from the others in name
 * and paint. The first test reads the templates as they are, without spawning. The second spawns
 * two copies of one model and runs them for half a second, to see that each refers to its own
 * parts and that the propellers turn.
 */
#include <gtest/gtest.h>

#include <set>

#include "aircraft/aeroplane_parts.h"
#include "aircraft_fixture.h"

namespace ondrivel {
namespace {

using test::AircraftTest;

TEST_F(AircraftTest, TenTemplatesEachCompleteAndEachTheirOwn) {
    const auto all = make_aeroplane_templates(*engine);
    ASSERT_EQ(all.size(), 10u);
    // Sets drop duplicates, so a final size of 10 means that no two models share the value.
    std::set<std::string> names;
    std::set<std::size_t> vertex_counts;
    std::set<std::tuple<float, float, float>> paints;
    for (int n = 0; n < 10; ++n) {
        const GameObject& t = *all[n];
        names.insert(t.name());
        EXPECT_EQ(t.tag(), "plane");
        EXPECT_NE(t.get_component<Rigidbody>(), nullptr);
        EXPECT_NE(t.get_component<CompoundCollider>(), nullptr);
        EXPECT_EQ(t.get_components<SphereCollider>().size(), 3u);  // wheels
        EXPECT_NE(t.get_component<Aeroplane>(), nullptr);          // what the game flies through
        auto* fm = t.get_component<FlightModel>();
        ASSERT_NE(fm, nullptr);
        // The garage bars are what it flies by.
        const AeroplaneTuning want = aeroplane_tuning(n);
        EXPECT_FLOAT_EQ(fm->tuning.speed_bar, want.speed_bar);
        EXPECT_FLOAT_EQ(fm->tuning.handling_bar, want.handling_bar);
        EXPECT_FLOAT_EQ(fm->tuning.brake_bar, want.brake_bar);
        auto* parts = t.get_component<AeroplaneParts>();
        ASSERT_NE(parts, nullptr);
        EXPECT_TRUE(parts->propellers.size() == 2u || parts->propellers.size() == 4u) << n;
        for (std::size_t i = 0; i < parts->propellers.size(); ++i) {
            GameObject* p = parts->propellers[i].get();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->parent(), &t);
            // The number in the name has to match the place in the list.
            EXPECT_EQ(p->name(), "Propeller" + std::to_string(i));
            EXPECT_NE(p->get_component<MeshRenderer>(), nullptr);
        }
        GameObject* fire = t.find_child("Fire");
        ASSERT_NE(fire, nullptr);
        EXPECT_FALSE(fire->active_self());
        EXPECT_EQ(parts->fire.get(), fire);
        const GameObject* body = t.find_child("Body");
        ASSERT_NE(body, nullptr);
        const auto& mesh = *body->get_component<MeshRenderer>()->mesh;
        vertex_counts.insert(mesh.vertices.size());
        // The first vertex's colour stands for the whole paint. The vertex count stands for the
        // shape, and a few models may coincide there, hence at least 8 below.
        paints.insert(
            {mesh.vertices[0].colour.x, mesh.vertices[0].colour.y, mesh.vertices[0].colour.z});
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(paints.size(), 10u) << "each model has its own paint";
    EXPECT_GE(vertex_counts.size(), 8u) << "and mostly its own shape";
    // Faster in the garage is faster in the air.
    EXPECT_LT(aeroplane_tuning(0).max_speed, aeroplane_tuning(7).max_speed);
    EXPECT_LT(aeroplane_tuning(1).roll_rate, aeroplane_tuning(9).roll_rate);
    EXPECT_LT(aeroplane_tuning(0).wheel_brake, aeroplane_tuning(8).wheel_brake);
}

TEST_F(AircraftTest, SpawnedAeroplanePointsAtItsOwnPartsAndSpinsThem) {
    auto& a = on_runway(3);
    auto& b = on_runway(3, 0.0f);
    auto* pa = a.get_component<AeroplaneParts>();
    auto* pb = b.get_component<AeroplaneParts>();
    ASSERT_EQ(pa->propellers.size(), 2u);
    // References inside the template must be redirected to the copy on spawning. If they were left
    // pointing at the template, the propeller's parent would be neither `a` nor `b`.
    EXPECT_EQ(pa->propellers[0].get()->parent(), &a);
    EXPECT_EQ(pb->propellers[0].get()->parent(), &b);
    EXPECT_EQ(pa->fire.get()->parent(), &a);
    const Quat before = pa->propellers[0].get()->transform().local_rotation();
    run_seconds(0.5);
    const Quat after = pa->propellers[0].get()->transform().local_rotation();
    // For unit quaternions the size of the dot product is 1 for the same rotation, whatever the
    // signs; 0.9999 is a turn of about 1.6°.
    EXPECT_LT(std::abs(glm::dot(before, after)), 0.9999f) << "propellers turn";
    // Only about their own Z axis (the nose direction).
    const Vec3 axis = pa->propellers[0].get()->transform().local_rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(axis.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace ondrivel
