/*
 * Checks that a list of layer names and distances is copied once into the cull table of the camera
 * on the same object. camera_with puts both components on an inactive object, fills the table with
 * -1, then wakes it and runs a frame; the tests read back the table, the draw decision and the log
 * lines. The cases cover repeated names, an empty list, names no layer has, an object without a
 * camera, and edits made after the copy.
 */
#include "ambience/LimitRenderDistance.h"

#include <gtest/gtest.h>

#include "platform/layers.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

class LimitRenderDistanceTest : public EngineTest {
  protected:
    // A camera whose table already holds something, so "left alone" can be told from zeros.
    Camera& camera_with(const std::vector<LayerRenderLimitData>& entries) {
        auto& o = engine->create_object("Cam");
        o.set_active(false);  // filled in before it wakes, as a scene author would
        auto& cam = o.add_component<Camera>();
        cam.layer_cull_distances.fill(-1.0f);
        cam.layer_cull_spherical = true;
        o.add_component<LimitRenderDistance>().RenderLimitData = entries;
        o.set_active(true);
        // After activation and one frame the copy is done, so callers can read the table at once.
        runner.run_frames(1);
        return cam;
    }
    static LayerRenderLimitData entry(const char* name, float distance) {
        LayerRenderLimitData d;
        d.LayerName = name;
        d.RenderDistance = distance;
        return d;
    }
};

TEST_F(LimitRenderDistanceTest, EntriesFillTheTableByLayerTheLaterWinning) {
    // The name has to exist before camera_with wakes the component: names are matched to layers
    // then, and one that matches none is logged and dropped.
    engine->layers().name_layer(9, "Clutter");
    LayerRenderLimitData unset;
    unset.LayerName = "TransparentFX";
    Camera& cam = camera_with(
        {entry("Water", 300.0f), entry("Clutter", 50.0f), unset, entry("Water", 800.0f)});
    // All 32 slots are read, so a layer no entry names must have gone from -1 to 0: the table is
    // cleared before the entries go in.
    for (int layer = 0; layer < 32; ++layer) {
        float want = 0.0f;
        if (layer == 4) want = 800.0f;  // the later entry for "Water"
        if (layer == 9) want = 50.0f;
        if (layer == 1) want = 200.0f;  // an entry left without a distance
        EXPECT_FLOAT_EQ(cam.layer_cull_distances[static_cast<std::size_t>(layer)], want) << layer;
    }
    EXPECT_TRUE(cam.layer_cull_spherical) << "the culling shape is not changed";
    EXPECT_TRUE(log_lines.empty());
}

TEST_F(LimitRenderDistanceTest, AnEmptyListLimitsNothing) {
    Camera& cam = camera_with({});
    for (float d : cam.layer_cull_distances) EXPECT_FLOAT_EQ(d, 0.0f);
    // A 0 means no limit for that layer, so only the far plane, somewhere between 4000 and 6000
    // here, cuts it off.
    EXPECT_TRUE(cam.draws(0, 4000.0f));
    EXPECT_FALSE(cam.draws(0, 6000.0f));  // the far plane
}

TEST_F(LimitRenderDistanceTest, AnUnknownLayerNameWritesNothingOutsideTheTable) {
    Camera& cam = camera_with({entry("Nowhere", 90.0f), entry("", 10.0f), entry("UI", 60.0f)});
    // The fields either side of the table are as they were (and the sanitizer pass watches the
    // stack).
    EXPECT_EQ(cam.culling_mask, 0xFFFFFFFFu);
    EXPECT_TRUE(cam.layer_cull_spherical);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_FLOAT_EQ(cam.layer_cull_distances[static_cast<std::size_t>(layer)],
                        layer == 5 ? 60.0f : 0.0f)
            << layer;
    // One line for each of the two names without a layer; "UI", last in the list, still got its
    // 60.
    ASSERT_EQ(log_lines.size(), 2u);
    EXPECT_NE(log_lines[0].find("\"Nowhere\""), std::string::npos) << log_lines[0];
}

TEST_F(LimitRenderDistanceTest, WithoutACameraItSaysSoAndChangesNothing) {
    // This camera is on another object, so its -1 values staying put shows the component looks for
    // a camera only on its own.
    auto& elsewhere = engine->create_object("Cam").add_component<Camera>();
    elsewhere.layer_cull_distances.fill(-1.0f);
    auto& o = engine->create_object("Lamp");
    o.set_active(false);
    auto& limit = o.add_component<LimitRenderDistance>();
    limit.RenderLimitData = {entry("Default", 10.0f)};
    o.set_active(true);
    runner.run_frames(1);
    EXPECT_FALSE(limit.SelfCamera);
    for (float d : elsewhere.layer_cull_distances) EXPECT_FLOAT_EQ(d, -1.0f);
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0].rfind("error: LimitRenderDistance was not attached to a camera!", 0), 0u)
        << log_lines[0];
    EXPECT_NE(log_lines[0].find("Lamp"), std::string::npos) << "names the object";
}

TEST_F(LimitRenderDistanceTest, ChangesToTheListAfterCreationDoNothing) {
    Camera& cam = camera_with({entry("Default", 100.0f)});
    cam.game_object().get_component<LimitRenderDistance>()->RenderLimitData[0].RenderDistance =
        5.0f;
    runner.run_frames(3);
    // The table is what tells old from new: at 150 layer 0 would be hidden under a limit of 5 as
    // well as 100.
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[0], 100.0f);
    EXPECT_FALSE(cam.draws(0, 150.0f));
    EXPECT_TRUE(cam.draws(2, 150.0f));
}

}  // namespace
}  // namespace ondrivel
