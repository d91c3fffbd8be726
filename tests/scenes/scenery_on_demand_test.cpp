// The gameplay scene makes the scenery set of the level being flown and leaves the other as an
// empty root until something switches it on; made then, it is the same set, part for part.
#include <gtest/gtest.h>

#include <typeinfo>

#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/scenery_builder.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

GameObject* any_named(Engine& engine, const std::string& name) {
    GameObject* found = nullptr;
    engine.visit_all([&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// Every object under `root`, depth first: its name, tag, layer, place and kinds of component.
std::vector<std::string> describe(const GameObject& root) {
    std::vector<std::string> out;
    auto walk = [&](auto&& self, const GameObject& o, int depth) -> void {
        std::string line = std::to_string(depth) + " " + o.name() + " #" + o.tag() + " L" +
                           std::to_string(o.layer()) + (o.active_self() ? "" : " off");
        const Vec3 p = o.transform().position();
        line += " @" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        for (const auto& c : o.components()) line += std::string(" ") + typeid(*c).name();
        out.push_back(line);
        for (const auto& ch : o.children()) self(self, *ch, depth + 1);
    };
    for (const auto& ch : root.children()) walk(walk, *ch, 1);
    return out;
}

TEST_F(GameplayTest, OnlyTheFlownSceneryIsMadeTheOtherWhenSwitchedOn) {
    const struct {
        int level;
        const char* flown;
        const char* other;
    } cases[] = {{1, "hills_Env", "beach_env"}, {11, "beach_env", "hills_Env"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fly(c.level);
        GameObject* flown = engine->find(c.flown);
        ASSERT_NE(flown, nullptr);
        EXPECT_NE(flown->find_child("Terrain"), nullptr);
        EXPECT_GT(flown->child_count(), 5u);
        GameObject* other = any_named(*engine, c.other);
        ASSERT_NE(other, nullptr) << "the mission controller still has both sets to switch";
        EXPECT_FALSE(other->active_self());
        EXPECT_EQ(other->child_count(), 0u);

        const std::size_t colliders = physics->collider_count();
        other->set_active(true);
        EXPECT_NE(other->find_child("Terrain"), nullptr);
        EXPECT_GT(physics->collider_count(), colliders);
        // Made once: switching it off and on again keeps the same parts.
        const auto parts = describe(*other);
        other->set_active(false);
        other->set_active(true);
        EXPECT_EQ(describe(*other), parts);
    }
}

TEST_F(GameplayTest, SceneryMadeOnDemandIsTheSetMadeAtOnce) {
    for (Scenery s : {Scenery::Hills, Scenery::Beach}) {
        SCOPED_TRACE(s == Scenery::Hills ? "hills" : "beach");
        Engine eager_engine(app, *prefs, log);
        PhysicsWorld eager_world(eager_engine);
        eager_engine.set_physics(&eager_world);
        GameObject& eager = build_scenery(eager_engine, s);

        Engine lazy_engine(app, *prefs, log);
        PhysicsWorld lazy_world(lazy_engine);
        lazy_engine.set_physics(&lazy_world);
        GameObject& lazy = build_scenery_on_demand(lazy_engine, s);
        EXPECT_EQ(lazy.name(), eager.name());
        EXPECT_EQ(lazy_world.collider_count(), 0u);
        lazy.set_active(true);

        const auto want = describe(eager);
        EXPECT_GT(want.size(), 20u);
        EXPECT_EQ(describe(lazy), want);
        EXPECT_EQ(lazy_world.collider_count(), eager_world.collider_count());
        eager_engine.shutdown();
        lazy_engine.shutdown();
        eager_engine.set_physics(nullptr);
        lazy_engine.set_physics(nullptr);
    }
}

// Drawn ground is only made where something draws: headless the terrain is its collider alone,
// and with a renderer its patches cover every cell of the heights the collider has.
TEST_F(GameplayTest, GroundPatchesOnlyWhereFramesAreDrawn) {
    for (Scenery s : {Scenery::Hills, Scenery::Beach}) {
        SCOPED_TRACE(s == Scenery::Hills ? "hills" : "beach");
        std::vector<float> headless_samples;
        for (bool drawn : {false, true}) {
            SCOPED_TRACE(drawn ? "drawn" : "headless");
            Engine e(app, *prefs, log);
            PhysicsWorld world(e);
            e.set_physics(&world);
            if (drawn) e.set_renderer([] {});
            GameObject& root = build_scenery(e, s);
            GameObject* ground = root.find_child("Terrain");
            ASSERT_NE(ground, nullptr);
            auto* collider = ground->get_component<TerrainCollider>();
            ASSERT_NE(collider, nullptr);
            // Drawn, every height is made for the picture; headless only the rows a flight
            // comes over, on demand, and they are the same heights.
            EXPECT_EQ(collider->heights.size(),
                      drawn ? static_cast<std::size_t>(collider->columns * collider->rows) : 0u);
            EXPECT_EQ(static_cast<bool>(collider->make_row), !drawn);
            std::vector<float> samples;
            for (float x = 13.0f; x < collider->cell * static_cast<float>(collider->columns - 1);
                 x += 1531.7f)
                for (float z = 7.0f; z < collider->cell * static_cast<float>(collider->rows - 1);
                     z += 977.3f)
                    samples.push_back(collider->height_at(x, z));
            if (drawn) {
                EXPECT_EQ(samples, headless_samples);
            } else {
                headless_samples = samples;
            }
            EXPECT_LT(collider->low, collider->high);
            for (float h : collider->heights) {
                EXPECT_GE(h, collider->low);
                EXPECT_LE(h, collider->high);
            }
            std::size_t triangles = 0;
            for (const auto& ch : ground->children())
                if (auto* r = ch->get_component<MeshRenderer>()) {
                    ASSERT_NE(r->mesh, nullptr);
                    triangles += r->mesh->indices.size() / 3;
                }
            if (drawn) {
                EXPECT_GT(ground->child_count(), 1u);
                EXPECT_GT(triangles, 0u);
                if (s == Scenery::Hills) {  // nothing cut under a sea: two triangles a cell
                    EXPECT_EQ(triangles, static_cast<std::size_t>(2 * (collider->columns - 1) *
                                                                  (collider->rows - 1)));
                }
            } else {
                EXPECT_EQ(ground->child_count(), 0u);
            }
            e.set_renderer(nullptr);
            e.shutdown();
            e.set_physics(nullptr);
        }
    }
}

}  // namespace
}  // namespace ondrivel
