/*
 * Checks how the sky dome sets itself up and moves. Waking with a main camera, it takes layer 8,
 * leaves that camera layer 0 and a depth-only clear, and makes a second camera to draw the sky
 * behind the world. After each frame that camera has the main one's rotation and lens shift but
 * stays at the dome's position, while the dome turns at its own speed. The fixture makes the main
 * camera, and dome() builds the rest inactive and then wakes it.
 */
#include "ambience/RealSky.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

class RealSkyTest : public EngineTest {
  protected:
    RealSkyTest() {
        auto& o = engine->create_object("MainCamera");
        main = &o.add_component<Camera>();
        // Every layer is on to begin with, so the narrowing to layer 0, or its absence, shows in
        // the mask.
        main->culling_mask = 0xFFFFFFFFu;
        o.transform().set_position(Vec3(10.0f, 50.0f, -20.0f));
        o.transform().set_euler_angles(Vec3(5.0f, 30.0f, 0.0f));
    }
    // The dome, set up as a scene author would before it wakes.
    RealSky& dome(float speed, bool with_camera = true, Vec3 euler = Vec3(0.0f)) {
        auto& o = engine->create_object("SkyDome");
        o.set_active(false);
        o.transform().set_position(Vec3(0.0f, -5000.0f, 0.0f));
        o.transform().set_euler_angles(euler);
        paint = std::make_shared<Material>();
        o.add_component<MeshRenderer>(meshes::sky_dome(100.0f), paint);
        auto& sky = o.add_component<RealSky>();
        sky.dayTime = textures::solid(Vec4(0.3f, 0.5f, 0.9f, 1.0f));
        sky.skySpeed = speed;
        if (with_camera) sky.mainCamera = Ref<Camera>(*main);
        o.set_active(true);
        return sky;
    }
    // Null when the dome made no camera object, or when that object has no Camera on it.
    Camera* sky_camera(RealSky& sky) {
        GameObject* o = sky.skyCamera.get();
        return o ? o->get_component<Camera>() : nullptr;
    }
    static float angle_between(const Quat& a, const Quat& b) {
        // inverse(a) * b is the turn that takes a to b, so equal rotations give the identity and
        // an angle near 0. Normalising keeps rounding in the product out of the angle.
        return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
    }

    Camera* main = nullptr;
    // The material of the latest dome; null until dome() has been called.
    MaterialPtr paint;
};

TEST_F(RealSkyTest, CreationGivesTheDomeItsOwnCameraUnderTheMainOne) {
    RealSky& sky = dome(1.0f);
    EXPECT_EQ(main->culling_mask, 1u) << "layer 0 only";
    EXPECT_EQ(main->clear_mode, ClearMode::DepthOnly);
    ASSERT_TRUE(sky.skyCamera);
    EXPECT_EQ(sky.skyCamera->name(), "SkyboxCamera");
    Camera* cam = sky_camera(sky);
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->depth, -10.0f);
    EXPECT_EQ(cam->clear_mode, ClearMode::SolidColour);
    // Bit 8 here against bit 0 in the main mask: the two share no layer, so the dome is drawn by
    // the sky camera alone.
    EXPECT_EQ(cam->culling_mask, 1u << 8);
    EXPECT_EQ(sky.game_object().layer(), 8);
    EXPECT_EQ(cam->transform().position(), Vec3(0.0f, -5000.0f, 0.0f));
    EXPECT_GT(cam->far_plane, 100.0f) << "reaches the dome";
    EXPECT_LT(cam->near_plane, 100.0f);
    runner.run_frames(1);
    EXPECT_EQ(paint->texture("_Texture01"), sky.dayTime) << "the day texture, from start";
    // The three are MainCamera, SkyDome and SkyboxCamera; a second sky camera would make four.
    EXPECT_EQ(engine->find_all_with_tag("Untagged").size(), 3u) << "one sky camera, made once";
}

TEST_F(RealSkyTest, AStillDomeKeepsItsPoseWhileTheSkyCameraTurnsWithTheMainOne) {
    RealSky& sky = dome(0.0f, true, Vec3(0.0f, 40.0f, 0.0f));
    const Quat dome_before = sky.transform().rotation();
    Transform& eye = main->transform();
    for (int i = 0; i < 30; ++i) {
        // Flying far and turning: the sky camera takes the turn, never the journey.
        eye.set_position(eye.position() + Vec3(300.0f, 10.0f, 200.0f));
        // Over the 30 steps pitch runs from -10 to 19, yaw from 30 to 233 and roll from 0 to 87,
        // so the copy has to hold on all three axes. A sky camera one frame behind would be
        // degrees out, far over the 1e-3 allowed.
        eye.set_euler_angles(Vec3(-10.0f + i, 30.0f + 7.0f * i, 3.0f * i));
        runner.run_frames(1);
        const Transform& sky_eye = sky.skyCamera->transform();
        ASSERT_LT(angle_between(sky_eye.rotation(), eye.rotation()), 1e-3f) << i;
        ASSERT_EQ(sky_eye.position(), Vec3(0.0f, -5000.0f, 0.0f)) << i;
    }
    EXPECT_LT(angle_between(sky.transform().rotation(), dome_before), 1e-4f);
}

// A direction lands on the same spot of the screen through both cameras, the main camera's
// picture shifted on the screen or not: the sky's horizon meets the world's.
TEST_F(RealSkyTest, TheSkyCameraDrawsEachDirectionWhereTheMainCameraDoes) {
    main->lens_shift = Vec2(0.0f, -0.3f);
    RealSky& sky = dome(0.0f);
    // Dividing by w cancels the reach: twice as far doubles x, y and w alike. Only the direction
    // counts, so each camera can be given a point at a distance that suits it, 5000 for the world
    // and 50 inside the dome of 100.
    auto screen_spot = [](const Camera& cam, Vec3 direction, float reach) {
        const Vec3 at = cam.transform().position() + direction * reach;
        const Vec4 clip = cam.projection_matrix(16.0f / 9.0f) * cam.view_matrix() * Vec4(at, 1);
        return Vec2(clip.x, clip.y) / clip.w;
    };
    for (const Vec2 shift : {Vec2(0.0f, -0.3f), Vec2(0.25f, 0.1f)}) {
        // The first shift was already set when the dome woke; the second comes later, so it
        // reaches the sky camera only if the shift is copied as frames run.
        main->lens_shift = shift;  // the menu slides its picture sideways as it goes
        runner.run_frames(1);
        const Camera* cam = sky_camera(sky);
        ASSERT_NE(cam, nullptr);
        for (const Vec3 d : {Vec3(0.5f, 0.0f, 0.866f), Vec3(0.0f, 0.1f, 1.0f),
                             Vec3(-0.3f, 0.05f, 0.95f), main->transform().forward()}) {
            const Vec3 dir = glm::normalize(d);
            const Vec2 world = screen_spot(*main, dir, 5000.0f);
            const Vec2 sky_spot = screen_spot(*cam, dir, 50.0f);
            EXPECT_NEAR(sky_spot.x, world.x, 1e-3f) << shift.x << "," << shift.y;
            EXPECT_NEAR(sky_spot.y, world.y, 1e-3f) << shift.x << "," << shift.y;
        }
    }
}

TEST_F(RealSkyTest, TheDomeTurnsAboutTheWorldsVerticalAtItsSpeedOnTheGameClock) {
    // Tilted, so a turn about its own axis would differ from one about the world's.
    RealSky& sky = dome(6.0f, true, Vec3(20.0f, 0.0f, 0.0f));
    const Quat start = sky.transform().rotation();
    run_seconds(2.0);
    const double t = engine->time().time();
    const Quat want =
        glm::angleAxis(glm::radians(6.0f * static_cast<float>(t)), Vec3(0, 1, 0)) * start;
    EXPECT_LT(angle_between(sky.transform().rotation(), want), 0.2f) << "turned by about 12";
    EXPECT_GT(angle_between(sky.transform().rotation(), start), 11.0f);
    const Quat paused = sky.transform().rotation();
    // With game time stopped, 30 more frames must add nothing, so the turn is by elapsed game time
    // and not by frame count.
    engine->time().set_time_scale(0.0);
    runner.run_frames(30);
    EXPECT_LT(angle_between(sky.transform().rotation(), paused), 1e-4f) << "still while paused";
}

TEST_F(RealSkyTest, WithoutAMainCameraTheDomeStillTurnsButMakesNoCamera) {
    RealSky& sky = dome(10.0f, false);
    const Quat start = sky.transform().rotation();
    run_seconds(1.0);
    EXPECT_FALSE(sky.skyCamera);
    EXPECT_EQ(engine->find("SkyboxCamera"), nullptr);
    EXPECT_EQ(main->culling_mask, 0xFFFFFFFFu) << "the main camera is left as it was";
    EXPECT_EQ(main->clear_mode, ClearMode::SolidColour);
    // Still on layer 0, which the untouched main camera draws; on layer 8 it would depend on a sky
    // camera that was never made.
    EXPECT_EQ(sky.game_object().layer(), 0);
    EXPECT_EQ(paint->texture("_Texture01"), sky.dayTime);
    EXPECT_GT(angle_between(sky.transform().rotation(), start), 9.0f);
}

}  // namespace
}  // namespace ondrivel
