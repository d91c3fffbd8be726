/*
 * Builds small scenes on a running engine and checks what plan_frame makes of them: which cameras
 * get a pass, which renderers a pass lists and in what order, and the viewport, projection, light
 * and settings that go with them. The fixture adds cameras and unit boxes by name, so an expected
 * result can be written as a list of names. Tests that change the scene afterwards plan the frame
 * again before looking.
 */
#include "render/frame_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

class FramePlanTest : public EngineTest {
  protected:
    Camera& camera(const std::string& name, float depth, Vec3 position = Vec3(0)) {
        auto& o = engine->create_object(name);
        o.transform().set_position(position);
        auto& c = o.add_component<Camera>();
        c.depth = depth;
        return c;
    }
    GameObject& thing(const std::string& name, Vec3 position, int layer = 0, float alpha = 1.0f) {
        auto& o = engine->create_object(name);
        o.transform().set_position(position);
        o.set_layer(layer);
        // Each box gets its own material, so the alpha of one does not reach the others, while the
        // mesh is shared by all of them.
        auto mat = std::make_shared<Material>();
        mat->colour.w = alpha;
        o.add_component<MeshRenderer>(unit_box, mat);
        return o;
    }
    // Copies the names out in drawing order, so it can be given a pass of a temporary plan that is
    // gone by the end of the statement.
    static std::vector<std::string> names(const CameraPass& pass) {
        std::vector<std::string> out;
        for (const DrawItem& i : pass.items) out.push_back(i.renderer->game_object().name());
        return out;
    }
    MeshPtr unit_box = meshes::box(Vec3(1));
};

TEST_F(FramePlanTest, CamerasDrawInDepthOrderAndOnlyWhileActiveAndEnabled) {
    camera("Hud", 5.0f);
    camera("Main", -1.0f);
    camera("Mini", 2.0f);
    camera("SecondMain", -1.0f);  // same depth: scene order decides
    camera("Off", 0.0f).set_enabled(false);
    camera("Hidden", 0.0f).game_object().set_active(false);
    const FramePlan plan = plan_frame(*engine, 1280, 720);
    std::vector<std::string> order;
    for (const CameraPass& p : plan.passes) order.push_back(p.camera->game_object().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Main", "SecondMain", "Mini", "Hud"}));
}

TEST_F(FramePlanTest, MaskDistanceFrustumAndActivityDecideWhatIsDrawn) {
    Camera& cam = camera("Cam", 0.0f);
    cam.far_plane = 500.0f;
    cam.culling_mask = ~(1u << 8);
    // Layer 4 is cut off at 100, well short of the far plane at 500. Layer 0 has no distance set
    // here, and its boxes are still expected out to the far plane.
    cam.layer_cull_distances[4] = 100.0f;
    thing("Near", Vec3(0, 0, 20));
    thing("BeyondFar", Vec3(0, 0, 600));
    // The nearest face is at 500.5 - 0.5 = 500, so a check of the centre alone would drop this
    // box.
    thing("JustInsideFar", Vec3(0, 0, 500.5f));  // its bounds reach back inside the far plane
    thing("Behind", Vec3(0, 0, -20));
    thing("Masked", Vec3(0, 0, 30), 8);
    thing("Layer4Near", Vec3(0, 0, 90), 4);
    thing("Layer4Far", Vec3(0, 0, 120), 4);
    thing("Inactive", Vec3(0, 0, 40)).set_active(false);
    thing("Disabled", Vec3(0, 0, 40)).get_component<MeshRenderer>()->set_enabled(false);
    // A renderer without a mesh has no bounds to cull by and must simply be left out.
    engine->create_object("NoMesh").add_component<MeshRenderer>();
    const FramePlan plan = plan_frame(*engine, 800, 600);
    ASSERT_EQ(plan.passes.size(), 1u);
    auto drawn = names(plan.passes[0]);
    // Sorted because this test is about which boxes are drawn; their order is checked elsewhere.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"JustInsideFar", "Layer4Near", "Near"}));
}

TEST_F(FramePlanTest, LayerDistancesRunAlongTheViewAxisUnlessSpherical) {
    Camera& cam = camera("Cam", 0.0f);
    // Aside lies about 38 degrees off the axis (14 / 18), within the 45 degree half angle, so only
    // the layer distance can remove it.
    cam.field_of_view = 90.0f;
    cam.layer_cull_distances[3] = 20.0f;
    // 18 ahead and 14 aside: 17.1 along the view axis to its bounds, 21.9 straight.
    GameObject& aside = thing("Aside", Vec3(14, 0, 18), 3);
    GameObject& ahead = thing("Ahead", Vec3(0, 0, 19), 3);
    // Both pass the limit of 20. Ahead comes first although it is deeper along the axis (19
    // against 18), so the sorting goes by straight distance, 19 against 22.8.
    EXPECT_EQ(names(plan_frame(*engine, 800, 600).passes.at(0)),
              (std::vector<std::string>{"Ahead", "Aside"}));
    cam.layer_cull_spherical = true;
    EXPECT_EQ(names(plan_frame(*engine, 800, 600).passes.at(0)), std::vector<std::string>{"Ahead"});
    // A turned camera measures along its own axis.
    cam.layer_cull_spherical = false;
    aside.set_active(false);
    ahead.set_active(false);
    // A yaw of 90 degrees turns the view to +X. Less the box's half diagonal of 0.87, Right is
    // 18.1 away and kept, FarRight 24.1 and dropped.
    cam.transform().set_euler_angles(Vec3(0, 90, 0));
    thing("Right", Vec3(19, 0, 0), 3);
    thing("FarRight", Vec3(25, 0, 0), 3);
    EXPECT_EQ(names(plan_frame(*engine, 800, 600).passes.at(0)), std::vector<std::string>{"Right"});
}

TEST_F(FramePlanTest, OpaqueByQueueAndNearestFirstThenBlendedFarthestFirst) {
    camera("Cam", 0.0f);
    // The boxes are created in jumbled order, so neither scene order nor its reverse gives the
    // expected list. Blended things must go farthest first, because each is mixed with what is
    // already behind it.
    thing("GlassNear", Vec3(0, 0, 10), 0, 0.5f);
    thing("WallFar", Vec3(0, 0, 80));
    thing("GlassFar", Vec3(0, 0, 60), 0, 0.5f);
    thing("WallNear", Vec3(0, 0, 15));
    const FramePlan plan = plan_frame(*engine, 800, 600);
    ASSERT_EQ(plan.passes.size(), 1u);
    EXPECT_EQ(names(plan.passes[0]),
              (std::vector<std::string>{"WallNear", "WallFar", "GlassFar", "GlassNear"}));
    EXPECT_FALSE(plan.passes[0].items[0].blended);
    EXPECT_TRUE(plan.passes[0].items[3].blended);

    // A later queue draws after every opaque thing of an earlier one, however near.
    auto& under = thing("Under", Vec3(0, 0, 5));
    auto late = std::make_shared<Material>();
    late->queue = 1;
    under.get_component<MeshRenderer>()->material = late;
    EXPECT_EQ(names(plan_frame(*engine, 800, 600).passes[0]),
              (std::vector<std::string>{"WallNear", "WallFar", "Under", "GlassFar", "GlassNear"}));
}

TEST_F(FramePlanTest, EachCameraCullsByItsOwnMaskAndViewport) {
    Camera& world = camera("World", 0.0f);
    world.culling_mask = 1u << 0;
    Camera& map = camera("Map", 1.0f);
    map.culling_mask = 1u << 9;
    map.viewport = ViewportRect{0.75f, 0.0f, 0.25f, 0.5f};
    thing("Ground", Vec3(0, 0, 20), 0);
    thing("Marker", Vec3(0, 0, 20), 9);
    const FramePlan plan = plan_frame(*engine, 1280, 720);
    ASSERT_EQ(plan.passes.size(), 2u);
    EXPECT_EQ(names(plan.passes[0]), std::vector<std::string>{"Ground"});
    EXPECT_EQ(names(plan.passes[1]), std::vector<std::string>{"Marker"});
    // On a 1280 x 720 window the left edge is 0.75 * 1280 = 960, the width 0.25 * 1280 = 320 and
    // the height 0.5 * 720 = 360.
    const PixelRect r = plan.passes[1].viewport;
    EXPECT_EQ(r.x, 960);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 360);
    // The projection follows the viewport's own shape, not the window's.
    const Mat4& p = plan.passes[1].projection;
    EXPECT_NEAR(p[1][1] / p[0][0], 320.0f / 360.0f, 1e-4f);
}

TEST_F(FramePlanTest, ViewportsAreClampedToTheWindow) {
    struct Case {
        ViewportRect rect;
        PixelRect want;
    };
    // Both edges are clamped, not just the size. On 100 x 50, a rect from -0.5 to 0.5 covers -50
    // to 50 and keeps 0 to 50; one starting at 2 lands on x = 100 with no width left.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 100, 50}},
        {{0.5f, 0.5f, 1, 1}, {50, 25, 50, 25}},
        {{-0.5f, 0, 1, 1}, {0, 0, 50, 50}},
        {{2, 0, 1, 1}, {100, 0, 0, 50}},
    };
    for (const Case& c : cases) {
        const PixelRect r = viewport_pixels(c.rect, 100, 50);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
    // A viewport with no pixels gives no pass at all, so a camera can be missing from the plan
    // even while active and enabled.
    camera("Offscreen", 0.0f).viewport = ViewportRect{2, 0, 1, 1};
    EXPECT_TRUE(plan_frame(*engine, 100, 50).passes.empty());
}

TEST_F(FramePlanTest, MirroredObjectsAreFlaggedAndMissingMaterialsGetTheDefault) {
    camera("Cam", 0.0f);
    auto& o = engine->create_object("Mirror");
    o.transform().set_position(Vec3(0, 0, 10));
    // One negative axis turns the triangles' winding round, which the mirrored flag has to report.
    o.transform().set_local_scale(Vec3(-1, 1, 1));
    o.add_component<MeshRenderer>(unit_box, nullptr);
    engine->create_object("Sun").add_component<Light>();
    engine->create_object("Look").add_component<RenderSettings>();
    const FramePlan plan = plan_frame(*engine, 100, 100);
    ASSERT_EQ(plan.passes.at(0).items.size(), 1u);
    EXPECT_TRUE(plan.passes[0].items[0].mirrored);
    // Compared by address: the item must point at the one shared default, not at a copy of it.
    EXPECT_EQ(plan.passes[0].items[0].material, &default_material());
    ASSERT_NE(plan.light, nullptr);
    ASSERT_NE(plan.settings, nullptr);
}

}  // namespace
}  // namespace ondrivel
