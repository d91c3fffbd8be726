#include <gtest/gtest.h>

#include "platform/render.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// Where a world point lands in normalised device coordinates (x right, y up, z 0..1 deep).
Vec3 ndc(const Camera& cam, Vec3 world, float aspect = 16.0f / 9.0f) {
    const Vec4 clip = cam.projection_matrix(aspect) * cam.view_matrix() * Vec4(world, 1.0f);
    return Vec3(clip) / clip.w;
}

class CameraTest : public EngineTest {
  protected:
    Camera& make_camera(Vec3 position, Vec3 euler = Vec3(0)) {
        auto& o = engine->create_object("Camera");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        return o.add_component<Camera>();
    }
};

TEST_F(CameraTest, EngineAxesAppearTheRightWayRound) {
    // Looking along +Z: +X must be on the right of the screen and +Y at the top.
    Camera& cam = make_camera(Vec3(0));
    const Vec3 ahead = ndc(cam, Vec3(0, 0, 10));
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    EXPECT_GT(ndc(cam, Vec3(2, 0, 10)).x, 0.1f);
    EXPECT_GT(ndc(cam, Vec3(0, 2, 10)).y, 0.1f);
    // Behind the camera is outside the depth range (w < 0 flips the division).
    const Vec4 behind = cam.projection_matrix(1.0f) * cam.view_matrix() * Vec4(0, 0, -10, 1);
    EXPECT_LT(behind.w, 0.0f);
    // Farther is deeper.
    EXPECT_LT(ndc(cam, Vec3(0, 0, 10)).z, ndc(cam, Vec3(0, 0, 100)).z);
}

TEST_F(CameraTest, TurnedCameraSeesWhatItFaces) {
    // Yawed 90 degrees the camera faces +X; then +Z (its left) is on the left of the screen.
    Camera& cam = make_camera(Vec3(5, 1, 0), Vec3(0, 90, 0));
    const Vec3 ahead = ndc(cam, Vec3(50, 1, 0));
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_LT(ndc(cam, Vec3(50, 1, 10)).x, -0.1f);
    // Pitched down 30 degrees (positive pitch lowers the nose), the ground ahead is centred.
    Camera& down = make_camera(Vec3(0, 10, 0), Vec3(30, 0, 0));
    const float ground_z = 10.0f / std::tan(glm::radians(30.0f));
    const Vec3 p = ndc(down, Vec3(0, 0, ground_z));
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
}

TEST_F(CameraTest, LensShiftMovesThePictureWithoutTurningOrRescalingIt) {
    Camera& cam = make_camera(Vec3(0));
    const Vec3 near_left = ndc(cam, Vec3(-2, 1, 10)), far_right = ndc(cam, Vec3(8, -3, 60));
    cam.lens_shift = Vec2(0.4f, -0.2f);
    for (const auto& [before, world] :
         {std::pair{near_left, Vec3(-2, 1, 10)}, std::pair{far_right, Vec3(8, -3, 60)}}) {
        const Vec3 after = ndc(cam, world);
        EXPECT_NEAR(after.x, before.x + 0.4f, 1e-4f);
        EXPECT_NEAR(after.y, before.y - 0.2f, 1e-4f);
        EXPECT_NEAR(after.z, before.z, 1e-5f) << "depth stays";
    }
    cam.orthographic = true;
    EXPECT_NEAR(ndc(cam, Vec3(0, 0, 10)).x, 0.4f, 1e-5f);
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndPlanesBoundDepth) {
    Camera& cam = make_camera(Vec3(0));
    cam.field_of_view = 90.0f;
    cam.near_plane = 1.0f;
    cam.far_plane = 100.0f;
    // At 90 degrees a point 45 degrees up sits on the top edge, whatever the aspect.
    EXPECT_NEAR(ndc(cam, Vec3(0, 10, 10), 2.0f).y, 1.0f, 1e-4f);
    EXPECT_NEAR(ndc(cam, Vec3(20, 0, 10), 2.0f).x, 1.0f, 1e-4f);
    EXPECT_NEAR(ndc(cam, Vec3(0, 0, 1)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(ndc(cam, Vec3(0, 0, 100)).z, 1.0f, 1e-4f);
}

TEST_F(CameraTest, ScaleOnTheCameraObjectDoesNotDistortTheView) {
    Camera& cam = make_camera(Vec3(1, 2, 3), Vec3(10, 20, 0));
    const Mat4 before = cam.view_matrix();
    cam.transform().set_local_scale(Vec3(3, 0.5f, 2));
    const Mat4 after = cam.view_matrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(before[c][r], after[c][r], 1e-5f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    Camera& cam = make_camera(Vec3(0, 100, 0), Vec3(90, 0, 0));  // looking straight down
    cam.orthographic = true;
    cam.orthographic_size = 50.0f;
    const Vec3 p = ndc(cam, Vec3(0, 0, 50), 1.0f);  // +Z is the top of a map
    EXPECT_NEAR(p.y, 1.0f, 1e-3f);
    EXPECT_NEAR(ndc(cam, Vec3(25, 0, 0), 1.0f).x, 0.5f, 1e-3f);
}

TEST_F(CameraTest, DegenerateSettingsStillGiveAFiniteProjection) {
    Camera& cam = make_camera(Vec3(0));
    cam.near_plane = 0.0f;
    cam.far_plane = -5.0f;
    cam.field_of_view = 0.0f;
    for (float aspect : {0.0f, -1.0f, 1.0f}) {
        const Mat4 p = cam.projection_matrix(aspect);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
    }
}

TEST_F(CameraTest, CullingMaskAndPerLayerDistances) {
    Camera& cam = make_camera(Vec3(0));
    cam.far_plane = 1000.0f;
    cam.culling_mask = ~(1u << 5);
    cam.layer_cull_distances[3] = 50.0f;
    struct Case {
        int layer;
        float distance;
        bool drawn;
    };
    const Case cases[] = {
        {0, 10.0f, true},  {0, 1000.0f, true}, {0, 1000.5f, false},  // 0: the far plane
        {3, 49.0f, true},  {3, 50.0f, true},   {3, 51.0f, false},    // its own limit
        {5, 1.0f, false},                                            // masked out
        {31, 10.0f, true}, {-1, 1.0f, false},  {32, 1.0f, false},    // out of range
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam.draws(c.layer, c.distance), c.drawn)
            << "layer " << c.layer << " at " << c.distance;
    cam.culling_mask = 0;
    EXPECT_FALSE(cam.draws(0, 0.0f));
}

}  // namespace
}  // namespace ondrivel
