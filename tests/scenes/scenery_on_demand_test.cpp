// The gameplay scene makes the scenery set of the level being flown and leaves the other as an
// empty root until something switches it on; made then, it is the same set, part for part.
#include <gtest/gtest.h>

#include <typeinfo>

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

}  // namespace
}  // namespace ondrivel
