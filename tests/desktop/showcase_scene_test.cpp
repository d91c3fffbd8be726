// The showcase scene headless: its cameras split the world by layer as a sky camera behind a
// depth-only main camera must, and its moving parts run without a renderer.

#include <gtest/gtest.h>

#include <set>

#include "desktop/showcase_scene.h"
#include "render/frame_plan.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

class ShowcaseSceneTest : public test::EngineTest {};

TEST_F(ShowcaseSceneTest, CamerasDrawTheirOwnLayersInOrder) {
    engine->register_scene(0, "Showcase", [](Engine& e) { build_showcase_scene(e, false); });
    ASSERT_TRUE(engine->load_scene_now(0));
    runner.run_frames(30);

    const FramePlan plan = plan_frame(*engine, 1280, 720);
    ASSERT_EQ(plan.passes.size(), 3u);
    EXPECT_EQ(plan.passes[0].camera->game_object().name(), "SkyboxCamera");
    EXPECT_EQ(plan.passes[1].camera->game_object().name(), "MainCamera");
    EXPECT_EQ(plan.passes[2].camera->game_object().name(), "MapCamera");
    EXPECT_EQ(plan.passes[1].camera->clear_mode, ClearMode::DepthOnly);
    ASSERT_NE(plan.light, nullptr);
    ASSERT_NE(plan.settings, nullptr);

    auto layers = [](const CameraPass& p) {
        std::set<int> out;
        for (const DrawItem& i : p.items) out.insert(i.renderer->game_object().layer());
        return out;
    };
    EXPECT_EQ(layers(plan.passes[0]), std::set<int>{kShowcaseSkyLayer});
    EXPECT_EQ(layers(plan.passes[2]), std::set<int>{kShowcaseMapLayer});
    const std::set<int> world = layers(plan.passes[1]);
    EXPECT_TRUE(world.count(0));
    EXPECT_FALSE(world.count(kShowcaseSkyLayer));
    EXPECT_FALSE(world.count(kShowcaseMapLayer));
    // Only the terrain patches the main camera looks at are drawn.
    int patches = 0, drawn_patches = 0;
    engine->visit_active([&](GameObject& o) {
        if (o.name().rfind("TerrainPatch", 0) == 0) ++patches;
    });
    for (const DrawItem& i : plan.passes[1].items)
        if (i.renderer->game_object().name().rfind("TerrainPatch", 0) == 0) ++drawn_patches;
    EXPECT_EQ(patches, 64);
    EXPECT_GT(drawn_patches, 0);
    EXPECT_LT(drawn_patches, patches);
}

TEST_F(ShowcaseSceneTest, MovesWithTheGameClockAndQuitsOnTheBackKey) {
    engine->register_scene(0, "Showcase", [](Engine& e) { build_showcase_scene(e, false); });
    ASSERT_TRUE(engine->load_scene_now(0));
    runner.run_frames(2);
    GameObject* plane = engine->find("Aeroplane1");
    GameObject* camera = engine->find("MainCamera");
    GameObject* sky = engine->find("SkyboxCamera");
    ASSERT_TRUE(plane && camera && sky);
    const Vec3 before = plane->transform().position();
    auto* water = engine->find("Water")->get_component<MeshRenderer>();
    const auto water_version = water->mesh->version;
    runner.run_frames(60);
    EXPECT_GT(glm::length(plane->transform().position() - before), 10.0f);
    EXPECT_GT(water->mesh->version, water_version);  // the ripples stream every frame
    // The sky camera turns with the main camera and never moves.
    const Quat a = sky->transform().rotation(), b = camera->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
    EXPECT_EQ(sky->transform().position(), Vec3(0));
    // Ground under the runway is flat, the lake's floor under water.
    EXPECT_NEAR(showcase_ground_height(0.0f, 0.0f), 2.0f, 1e-3f);
    EXPECT_LT(showcase_ground_height(950.0f, 750.0f), 0.0f);

    engine->input().feed_key("Escape", true);
    runner.run_frames(1);
    EXPECT_TRUE(app.quit_requested());
}

}  // namespace
}  // namespace ondrivel
