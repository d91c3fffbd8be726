/*
 * Casts rays straight down through small scenes and checks which collider is reported and how far
 * away. The scenes are a heightfield, a stack of solids and triggers with a body among them, and
 * colliders with faulty data. The fixture's terrain, box and ball build the first two, and those
 * tests cast without running a step, so the query has to see colliders that were only just added.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::PhysicsTest;

TEST_F(PhysicsTest, RayDownHitsTheTerrainWhereItsHeightSays) {
    auto& t = terrain(Vec3(-320, -5, -320));
    const auto& tc = *t.get_component<TerrainCollider>();
    const Vec2 points[] = {{0, 0}, {13.7f, -55.2f}, {-301.0f, 299.0f}, {100.0f, 3.3f}, {4, 6}};
    for (const Vec2& p : points) {
        RaycastHit hit;
        ASSERT_TRUE(physics::raycast(*engine, Vec3(p.x, 500, p.y), Vec3(0, -1, 0), 2000, &hit))
            << p.x << "," << p.y;
        // The corner is at -320, so adding 320 turns world x and z into terrain coordinates. At
        // (0, 0) that is sample 32, 32: 0.2 × 32 + 3 sin(9.6) is about 5.88, which puts the
        // surface near y = 0.88.
        const float expected = -5.0f + tc.height_at(p.x + 320.0f, p.y + 320.0f);
        EXPECT_NEAR(hit.point.y, expected, 0.02f) << p.x << "," << p.y;
        EXPECT_NEAR(hit.distance, 500.0f - expected, 0.02f);
        EXPECT_EQ(hit.object, &t);
        EXPECT_EQ(hit.collider, &tc);
        EXPECT_GT(hit.normal.y, 0.8f);
    }
    // 65 samples 10 apart end at x = 320, so at 1000 there is no ground. The hit pointer may be
    // null.
    EXPECT_FALSE(physics::raycast(*engine, Vec3(1000, 500, 0), Vec3(0, -1, 0), 2000, nullptr));
}

TEST_F(PhysicsTest, RayQueryFiltersOwnBodyTriggersAndLayers) {
    box("Ground", Vec3(0, -0.5f, 0), Vec3(100, 1, 100), false);
    auto& sea = box("Sea", Vec3(0, 5, 0), Vec3(100, 2, 100), true, "WATER");
    sea.set_layer(kWaterLayer);
    box("Ring", Vec3(0, 20, 0), Vec3(10, 10, 2), true, "ring");
    auto& plane = ball("Plane", Vec3(0, 40, 0), 2.0f);
    plane.get_component<Rigidbody>()->use_gravity = false;
    auto& roof = box("Roof", Vec3(0, 30, 0), Vec3(5, 1, 5), false);
    roof.set_layer(9);

    RaycastHit hit;
    RayQuery q;
    q.ignore = &plane;
    q.layer_mask = ~(1u << 9);
    // Triggers are passed through unless their layer is asked for; the roof's layer is not.
    ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 40, 0), Vec3(0, -2, 0), 100, &hit, q));
    EXPECT_EQ(hit.object->name(), "Ground");
    // The direction had length 2, yet the distance is the 40 units from y = 40 to the ground's top
    // at 0, so it doesn't scale with the direction.
    EXPECT_NEAR(hit.distance, 40.0f, 0.01f);
    q.trigger_layers = 1u << kWaterLayer;
    ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 40, 0), Vec3(0, -1, 0), 100, &hit, q));
    EXPECT_EQ(hit.object->name(), "Sea");
    EXPECT_NEAR(hit.distance, 34.0f, 0.01f);
    // Without ignoring itself the ray starts inside the aeroplane's own sphere and exits it;
    // the roof stops it when its layer counts.
    q = RayQuery{};
    ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 45, 0), Vec3(0, -1, 0), 100, &hit, q));
    EXPECT_EQ(hit.object->name(), "Plane");
    EXPECT_EQ(hit.rigidbody, plane.get_component<Rigidbody>());
    q.ignore = &plane;
    ASSERT_TRUE(physics::raycast(*engine, Vec3(0, 45, 0), Vec3(0, -1, 0), 100, &hit, q));
    EXPECT_EQ(hit.object->name(), "Roof");
    // Degenerate rays hit nothing rather than anything.
    EXPECT_FALSE(physics::raycast(*engine, Vec3(0, 45, 0), Vec3(0), 100, &hit));
    EXPECT_FALSE(physics::raycast(*engine, Vec3(0, 45, 0), Vec3(0, -1, 0), -1, &hit));
}

TEST_F(PhysicsTest, BrokenTerrainAndMeshDataAreLeftOutWithALogLine) {
    auto& t = engine->create_object("BadTerrain");
    auto& tc = t.add_component<TerrainCollider>();
    tc.columns = 4;
    tc.rows = 4;
    tc.heights = {1, 2, 3};  // too few samples
    auto& m = engine->create_object("BadMesh");
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices.resize(3);
    mesh->vertices[1].position = Vec3(1, 0, 0);
    mesh->vertices[2].position = Vec3(0, 0, 1);
    mesh->indices = {0, 1, 2, 0, 7, 99};  // one good triangle, one pointing past the end
    m.add_component<MeshCollider>(mesh);
    run_seconds(0.1);
    // 1 + 1 is beyond the triangle's long edge, where x + z = 1, so a hit here could only come
    // from the faulty data. The next ray, at 0.2 + 0.2, falls inside the good triangle.
    EXPECT_FALSE(physics::raycast(*engine, Vec3(1, 10, 1), Vec3(0, -1, 0), 100, nullptr));
    RaycastHit hit;
    EXPECT_TRUE(physics::raycast(*engine, Vec3(0.2f, 10, 0.2f), Vec3(0, -1, 0), 100, &hit));
    EXPECT_EQ(hit.object, &m);
    bool logged = false;
    for (auto& l : log_lines) logged |= l.find("BadTerrain") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_FLOAT_EQ(tc.height_at(1, 1), 0.0f);
}

}  // namespace
}  // namespace ondrivel
