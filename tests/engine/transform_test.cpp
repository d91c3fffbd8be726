/*
 * Checks rotation conventions, parent and child poses, the change stamp and the cached world pose.
 * Known positions worked out by hand pin the conventions. The cache is then compared with helpers
 * that recompute each pose from local values up the parent chain. The two table-driven hierarchy
 * tests apply their cases in sequence to one set of objects, so each case starts from the state
 * the previous one left and the order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// Allows an absolute error of 0.001 per component, for values that pass through trigonometry.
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
        // Compares the rotations and not the angles, since one rotation has several sets of
        // angles, such as 350 and -10. The absolute value is needed because q and -q are the same
        // rotation.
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
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved
    // by the parent's position to (12, 0, 0).
    expect_near(child.transform().position(), Vec3(12, 0, 0));
    expect_near(child.transform().forward(), Vec3(1, 0, 0));
    child.transform().set_position(Vec3(10, 4, 0));
    // Setting a world position goes the other way: (10, 4, 0) less the parent's (10, 0, 0) is (0,
    // 4, 0), the yaw leaves y alone, and dividing by the scale of 2 gives (0, 2, 0).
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
    // The argument is a point in the world and not a direction; only the difference (100, 0, 0)
    // sets where the object faces.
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
    // The order carries meaning: moving "Other" must leave the leaf's stamp alone before the
    // re-parenting and change it afterwards, and the reverse holds for the root.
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
        // Only a difference is tested, so the stamp may advance by more than one per change.
        const auto before = leaf.transform().pose_stamp();
        c.change();
        EXPECT_EQ(leaf.transform().pose_stamp() != before, c.leaf_moves) << c.what;
    }
}

// The world pose worked out from scratch, walking up the chain from the locals alone.
Mat4 fresh_world_matrix(const GameObject& o) {
    const Mat4 local = o.transform().local_matrix();
    // The parent's matrix stands on the left, so the local transform is applied first. Recursion
    // ends at an object without a parent.
    return o.parent() ? fresh_world_matrix(*o.parent()) * local : local;
}
// Multiplies the rotations on their own and does not extract them from the matrix, where uneven
// scale under a turned parent would add shear.
Quat fresh_rotation(const GameObject& o) {
    const Quat local = o.transform().local_rotation();
    return o.parent() ? fresh_rotation(*o.parent()) * local : local;
}
// Multiplies the scales component by component and ignores rotation, which is what lossy_scale is
// compared with.
Vec3 fresh_scale(const GameObject& o) {
    const Vec3 local = o.transform().local_scale();
    return o.parent() ? fresh_scale(*o.parent()) * local : local;
}
Vec3 fresh_position(const GameObject& o) {
    const Vec3 local = o.transform().local_position();
    // Only the parent chain is applied, since the object's own rotation and scale do not move its
    // origin.
    return o.parent() ? Vec3(fresh_world_matrix(*o.parent()) * Vec4(local, 1.0f)) : local;
}

// The comparisons use exact equality, so the cached path must do the same floating-point
// operations in the same order as the helpers above. Regrouping a product in either place can fail
// this test with a pose that is still correct to the eye.
TEST_F(EngineTest, CachedWorldPoseIsExactlyAFreshOneAfterEveryKindOfChange) {
    auto& root = engine->create_object("Root");
    auto& mid = engine->create_object("Mid", &root);
    auto& leaf = engine->create_object("Leaf", &mid);
    auto& tip = engine->create_object("Tip", &leaf);
    auto& other = engine->create_object("Other");
    auto& other_child = engine->create_object("OtherChild", &other);
    root.transform().set_position(Vec3(100, 5, -20));
    mid.transform().set_local_position(Vec3(0, 3, 7));
    mid.transform().set_local_euler_angles(Vec3(10, 45, 0));
    leaf.transform().set_local_position(Vec3(1, 0, 2));
    tip.transform().set_local_position(Vec3(0, 0, 4));
    other.transform().set_position(Vec3(-50, 0, 0));
    other_child.transform().set_local_position(Vec3(0, 1, 0));
    // Re-parenting changes the links but not the objects, so these pointers hold through all the
    // cases.
    GameObject* all[] = {&root, &mid, &leaf, &tip, &other, &other_child};

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    Template part = engine->create_template("Part");
    // The template gets a child so that a spawned copy has a level below it, where a missed cache
    // update would show.
    engine->create_object("PartChild", part.get()).transform().set_local_position(Vec3(0, 2, 0));
    GameObject* spawned = nullptr;
    const Case cases[] = {
        {"root moved", [&] { root.transform().set_position(Vec3(3, 4, 5)); }},
        {"root turned", [&] { root.transform().rotate(Vec3(0, 30, 5)); }},
        {"root scaled", [&] { root.transform().set_local_scale(Vec3(2, 1, 0.5f)); }},
        {"mid moved in world space", [&] { mid.transform().set_position(Vec3(7, 8, 9)); }},
        {"mid turned in world space",
         [&] { mid.transform().set_rotation(quat_from_euler(Vec3(0, 90, 20))); }},
        {"mid scaled", [&] { mid.transform().set_local_scale(Vec3(3)); }},
        {"leaf translated along itself", [&] { leaf.transform().translate(Vec3(0, 0, 10), true); }},
        {"leaf looks somewhere", [&] { leaf.transform().look_at(Vec3(0, 50, 0)); }},
        {"leaf euler in world space", [&] { leaf.transform().set_euler_angles(Vec3(5, 10, 15)); }},
        {"mid re-parented keeping its pose", [&] { mid.set_parent(&other); }},
        {"old parent moved after", [&] { root.transform().set_position(Vec3(0, -9, 0)); }},
        {"new parent turned", [&] { other.transform().rotate(Vec3(0, -60, 0)); }},
        {"leaf re-parented as it stands", [&] { leaf.set_parent(&other_child, false); }},
        {"leaf to the scene root", [&] { leaf.set_parent(nullptr); }},
        {"tip scaled and its parent moved",
         [&] {
             tip.transform().set_local_scale(Vec3(0.25f));
             leaf.transform().set_local_position(Vec3(1, 1, 1));
         }},
        {"a part spawned under a child and its parent then moved",
         [&] {
             // The child's position is read straight after spawning to fill its cache. The move
             // that follows happens two levels above that child and must still reach it.
             spawned = &engine->instantiate(*part, Vec3(1, 2, 3), Quat(1, 0, 0, 0), &other_child);
             (void)spawned->child(0)->transform().position();
             other_child.transform().set_local_position(Vec3(4, 0, 0));
         }},
    };
    for (const Case& c : cases) {
        // Warm every cache first: what follows must see the change, not a first computation.
        for (GameObject* o : all) (void)o->transform().world_matrix();
        if (spawned) (void)spawned->child(0)->transform().position();
        c.change();
        // Built after the change, because the last case is the one that creates the spawned part.
        std::vector<GameObject*> check(std::begin(all), std::end(all));
        if (spawned) check.insert(check.end(), {spawned, spawned->child(0)});
        for (GameObject* o : check) {
            const Transform& t = o->transform();
            EXPECT_EQ(t.world_matrix(), fresh_world_matrix(*o)) << c.what << ": " << o->name();
            EXPECT_EQ(t.position(), fresh_position(*o)) << c.what << ": " << o->name();
            EXPECT_EQ(t.rotation(), fresh_rotation(*o)) << c.what << ": " << o->name();
            EXPECT_EQ(t.lossy_scale(), fresh_scale(*o)) << c.what << ": " << o->name();
            const Vec3 probe(1, -2, 3);
            // Checks the inverse as well, which could go stale separately from the matrix. The
            // scales used in the cases are not zero, so an inverse exists.
            EXPECT_EQ(t.inverse_transform_point(probe),
                      Vec3(glm::inverse(fresh_world_matrix(*o)) * Vec4(probe, 1.0f)))
                << c.what << ": " << o->name();
        }
    }
    // And the cases did change poses: the last one moved the spawned part away from where it
    // was put.
    ASSERT_NE(spawned, nullptr);
    // The parent's local position went from (0, 1, 0) to (4, 0, 0), a shift of about 4.1 units.
    // Its own parent is turned but not scaled, so the part moves by the same length.
    EXPECT_GT(glm::length(spawned->transform().position() - Vec3(1, 2, 3)), 1.0f);
}

TEST_F(EngineTest, ReadingAStillPoseKeepsItsStampAndADestroyedChildLosesItsParent) {
    auto& root = engine->create_object("Root");
    root.transform().set_position(Vec3(10, 0, 0));
    auto& child = engine->create_object("Child", &root);
    child.transform().set_local_position(Vec3(0, 1, 0));
    // Taken before the first read, so that a read which recomputes the pose and advances the stamp
    // is caught too.
    const auto stamp = child.transform().pose_stamp();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(child.transform().position(), Vec3(10, 1, 0));
        EXPECT_EQ(child.transform().pose_stamp(), stamp) << "worked out again without a change";
    }
    // A destroyed child is off its parent: a reference still held reads its pose as a root.
    auto held = child.shared_from_this();
    engine->destroy(child);
    // Gives the engine a few frames to carry out the removal. The shared pointer keeps the object
    // itself alive for the checks below.
    run_seconds(0.05);
    ASSERT_EQ(held->parent(), nullptr);
    // Under its parent the child stood at (10, 1, 0); without one its local position is its world
    // position.
    EXPECT_EQ(held->transform().position(), Vec3(0, 1, 0));
}

TEST_F(EngineTest, ParentingRefusesLoops) {
    auto& a = engine->create_object("A");
    auto& b = engine->create_object("B", &a);
    // B is already below A, so this request would close a loop. It must leave both links as they
    // were, which the next lines check from each end.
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
