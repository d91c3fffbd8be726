#include <gtest/gtest.h>

#include <functional>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

void expect_near(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(EulerTest, AxesFollowTheGameConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}},  // yaw right
        {{0, -90, 0}, {-1, 0, 0}},
        {{30, 0, 0}, {0, -0.5f, 0.8660254f}},  // pitch down
    };
    for (const auto& c : cases) expect_near(quat_from_euler(c.euler) * Vec3(0, 0, 1), c.forward);
}

TEST(EulerTest, RoundTripsAwayFromTheLock) {
    for (const Vec3 e : {Vec3(10, 20, 30), Vec3(350, 100, 5), Vec3(45, 270, 180)}) {
        const Quat q = quat_from_euler(e);
        const Quat back = quat_from_euler(euler_from_quat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
    }
}

TEST_F(EngineTest, WorldPoseGoesThroughParents) {
    auto& parent = engine->create_object("P");
    parent.transform().set_position(Vec3(10, 0, 0));
    parent.transform().set_euler_angles(Vec3(0, 90, 0));
    parent.transform().set_local_scale(Vec3(2));
    auto& child = engine->create_object("C", &parent);
    child.transform().set_local_position(Vec3(0, 0, 1));
    expect_near(child.transform().position(), Vec3(12, 0, 0));
    expect_near(child.transform().forward(), Vec3(1, 0, 0));
    child.transform().set_position(Vec3(10, 4, 0));
    expect_near(child.transform().local_position(), Vec3(0, 2, 0));

    // Re-parenting keeps the world pose.
    child.set_parent(nullptr);
    expect_near(child.transform().position(), Vec3(10, 4, 0));
    expect_near(child.transform().forward(), Vec3(1, 0, 0));
    expect_near(parent.transform().inverse_transform_point(Vec3(12, 0, 0)), Vec3(0, 0, 1));
}

TEST_F(EngineTest, LookAtFacesTheTarget) {
    auto& o = engine->create_object("O");
    o.transform().set_position(Vec3(0, 10, 0));
    o.transform().look_at(Vec3(100, 10, 0));
    expect_near(o.transform().forward(), Vec3(1, 0, 0));
    expect_near(o.transform().up(), Vec3(0, 1, 0));
}

TEST_F(EngineTest, PoseStampMovesWithEveryChangeAboveOrAtTheObjectOnly) {
    auto& root = engine->create_object("Root");
    auto& mid = engine->create_object("Mid", &root);
    auto& leaf = engine->create_object("Leaf", &mid);
    auto& other = engine->create_object("Other");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool leaf_moves;
    };
    const Case cases[] = {
        {"root moved", [&] { root.transform().set_position(Vec3(1, 2, 3)); }, true},
        {"mid turned", [&] { mid.transform().rotate(Vec3(0, 30, 0)); }, true},
        {"leaf scaled", [&] { leaf.transform().set_local_scale(Vec3(2)); }, true},
        {"leaf euler", [&] { leaf.transform().set_local_euler_angles(Vec3(10, 0, 0)); }, true},
        {"leaf world turn", [&] { leaf.transform().set_rotation(Quat(1, 0, 0, 0)); }, true},
        {"another object moved", [&] { other.transform().set_position(Vec3(5)); }, false},
        {"leaf only read", [&] { (void)leaf.transform().position(); }, false},
        {"mid re-parented", [&] { mid.set_parent(&other); }, true},
        {"the new parent moved", [&] { other.transform().translate(Vec3(0, 1, 0)); }, true},
        {"the old parent moved", [&] { root.transform().set_local_position(Vec3(0)); }, false},
    };
    for (const Case& c : cases) {
        const auto before = leaf.transform().pose_stamp();
        c.change();
        EXPECT_EQ(leaf.transform().pose_stamp() != before, c.leaf_moves) << c.what;
    }
}

TEST_F(EngineTest, ParentingRefusesLoops) {
    auto& a = engine->create_object("A");
    auto& b = engine->create_object("B", &a);
    a.set_parent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(a.find_child("B"), &b);
    engine->create_object("C", &b);
    EXPECT_NE(a.find_child("B/C"), nullptr);
    EXPECT_EQ(a.find_child("B/X"), nullptr);
}

}  // namespace
}  // namespace ondrivel
