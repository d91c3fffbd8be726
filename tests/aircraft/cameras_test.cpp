/*
 * Flies catalogue aeroplanes through the physics scene and checks what follows them, a chase
 * camera and a mini-map camera, and also a water mesh that moves by itself. The cameras learn
 * their aeroplane either from the engine-wide CurrentAeroplane state or from set_target. The tests
 * build their objects, run frames so that these can start and move, then compare transforms,
 * viewports or vertices with values worked out from the scene. A stored map height has to be in
 * the preferences before a map is built, since a new map is expected to start from it.
 */
#include <gtest/gtest.h>

#include "aircraft/chase_camera.h"
#include "aircraft/mini_map.h"
#include "aircraft/water_surface.h"
#include "aircraft_fixture.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

using test::AircraftTest;

using CameraTest = AircraftTest;

TEST_F(CameraTest, FollowCameraTakesThePlayersAeroplaneAndChasesFromBehindAndAbove) {
    auto& plane = in_air(2, Vec3(0, 300, 0), 90.0f, 0.7f);
    test::TestPilot& p = pilot(plane);
    (void)p;
    engine->state<CurrentAeroplane>().plane = Ref<GameObject>(&plane);
    auto& rig = engine->create_object("MainCamera");
    auto& cam = rig.add_component<ChaseCamera>();
    rig.add_component<Camera>();
    run_seconds(3.0);
    // The camera was given no target, so finding the aeroplane here shows that it took it from
    // CurrentAeroplane.
    ASSERT_EQ(cam.target.get(), &plane);
    const Transform& pt = plane.transform();
    const Vec3 offset = rig.transform().position() - pt.position();
    // Behind (against the nose) and above, about the set distance away.
    EXPECT_LT(glm::dot(offset, pt.forward()), -cam.distance * 0.7f);
    EXPECT_GT(offset.y, cam.height * 0.5f);
    EXPECT_LT(glm::length(offset), (cam.distance + cam.height) * 1.6f);
    // Looking toward the aeroplane.
    EXPECT_GT(glm::dot(rig.transform().forward(), glm::normalize(-offset)), 0.9f);

    // Disabled, it stays where it is while the aeroplane flies on.
    cam.set_enabled(false);
    // A copy, unlike the reference pt, which goes on reading the moving aeroplane.
    const Vec3 parked = rig.transform().position();
    run_seconds(2.0);
    EXPECT_EQ(rig.transform().position(), parked);
    EXPECT_GT(glm::distance(pt.position(), parked), 100.0f);
    // And picks up again when enabled.
    cam.set_enabled(true);
    run_seconds(3.0);
    EXPECT_LT(glm::distance(pt.position(), rig.transform().position()), cam.distance * 2.5f);
}

TEST_F(CameraTest, FollowCameraSwingsRoundATurnRatherThanJumping) {
    auto& plane = in_air(2, Vec3(0, 300, 0), 90.0f, 0.7f);
    pilot(plane);
    auto& rig = engine->create_object("MainCamera");
    auto& cam = rig.add_component<ChaseCamera>();
    cam.set_target(&plane);
    run_seconds(1.0);
    // The aeroplane turns a quarter round at once; the camera comes round over several frames.
    plane.transform().set_rotation(glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0)) *
                                   plane.transform().rotation());
    run_seconds(1.0 / 30.0);
    // Cosine of the angle between the camera's offset and straight behind: 1 is dead astern, 0
    // abeam. The sudden quarter turn leaves the camera near 0, so under 0.6 shortly afterwards
    // means it has not jumped, and over 0.9 later means it is within about 26 degrees of astern.
    auto behind = [&] {
        const Vec3 off = glm::normalize(rig.transform().position() - plane.transform().position());
        return glm::dot(off, -plane.transform().forward());
    };
    EXPECT_LT(behind(), 0.6f);
    run_seconds(2.0);
    EXPECT_GT(behind(), 0.9f);
}

TEST_F(CameraTest, MiniMapFollowsFromItsStoredHeightAndHidesWithItsCanvas) {
    // Differs from the default of 500, so the height check below can pass only if the preference
    // was read.
    prefs->set_float(MiniMap::kHeightKey, 800.0f);
    auto& plane = in_air(0, Vec3(100, 300, -50), 70.0f, 0.6f);
    pilot(plane);
    engine->state<CurrentAeroplane>().plane = Ref<GameObject>(&plane);
    auto& root = build_mini_map(*engine);
    auto& map = *root.get_component<MiniMap>();
    run_seconds(0.5);
    Camera* cam = map.map_camera();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(map.height(), 800.0f);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_TRUE(cam->enabled());
    const Vec3 p = plane.transform().position();
    EXPECT_NEAR(cam->transform().position().x, p.x, 3.0f);
    EXPECT_NEAR(cam->transform().position().y, p.y + 800.0f, 3.0f);
    EXPECT_LT(cam->transform().forward().y, -0.99f);  // straight down
    // Heading up: the map's top points where the aeroplane's nose does.
    EXPECT_GT(glm::dot(cam->transform().up(), plane.transform().forward()), 0.95f);

    // The game switches the canvas component on child 1 off: the map leaves the screen but
    // keeps following.
    root.child(1)->get_component<Canvas>()->set_enabled(false);
    run_seconds(1.0);
    EXPECT_FALSE(map.shown());
    EXPECT_FALSE(cam->enabled());
    EXPECT_NEAR(cam->transform().position().z, plane.transform().position().z, 3.0f);
    root.child(1)->get_component<Canvas>()->set_enabled(true);
    run_seconds(0.1);
    EXPECT_TRUE(cam->enabled());

    map.zoom_in();
    EXPECT_FLOAT_EQ(prefs->get_float(MiniMap::kHeightKey, 0.0f), 640.0f);
    map.set_height(1e9f);
    EXPECT_FLOAT_EQ(map.height(), map.max_height);
}

// What map_position says is where the map's camera draws the point (its device position).
TEST_F(CameraTest, MiniMapPlacesAWorldPointWhereItsCameraDrawsIt) {
    prefs->set_float(MiniMap::kHeightKey, 800.0f);
    auto& plane = in_air(0, Vec3(100, 300, -50), 70.0f, 0.6f);
    // A heading off the world axes, so a map that ignored the aeroplane's rotation would misplace
    // the points.
    plane.transform().set_rotation(glm::angleAxis(0.7f, Vec3(0, 1, 0)));
    engine->state<CurrentAeroplane>().plane = Ref<GameObject>(&plane);
    auto& root = build_mini_map(*engine);
    auto& map = *root.get_component<MiniMap>();
    // The map takes its target only once a frame has run; until then the answer is an empty
    // optional, not a zero position.
    EXPECT_FALSE(map.map_position(Vec3(0.0f)).has_value()) << "no target yet";
    runner.run_frames(1);
    const Camera* cam = map.map_camera();
    ASSERT_NE(cam, nullptr);
    const Vec3 at = plane.transform().position();
    // The heading on the ground, and its right hand.
    Vec3 ahead = plane.transform().forward();
    ahead = glm::normalize(Vec3(ahead.x, 0.0f, ahead.z));
    // For a heading of (0, 0, 1) this gives (1, 0, 0), so with the nose along +Z the right hand is
    // +X.
    const Vec3 right(ahead.z, 0.0f, -ahead.x);
    // At 800 units up the map reaches 400 to each side: 200 ahead gives 200 / 400 = 0.5, and 500
    // left with 600 behind gives -1.25 and -1.5. Results beyond 1 must come back unclamped, and a
    // difference in height alone must not move the point, as the last row checks.
    const struct {
        const char* what;
        Vec3 offset;
        Vec2 expected;  // in halves of the map (400 units at this height)
    } cases[] = {
        {"ahead", ahead * 200.0f, {0.0f, 0.5f}},
        {"to the right", right * 100.0f, {0.25f, 0.0f}},
        {"behind and left, off the map", ahead * -600.0f - right * 500.0f, {-1.25f, -1.5f}},
        {"straight below", Vec3(0.0f, -300.0f, 0.0f), {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = map.map_position(at + c.offset);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(got->x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got->y, c.expected.y, 1e-3f);
        const Vec4 clip =
            cam->projection_matrix(1.0f) * cam->view_matrix() * Vec4(at + c.offset, 1);
        EXPECT_NEAR(clip.x / clip.w, got->x, 1e-3f);
        EXPECT_NEAR(clip.y / clip.w, got->y, 1e-3f);
    }
}

TEST_F(CameraTest, MiniMapDrawsInsideItsFrameOnceTheUiLaysItOut) {
    UiSystem ui(*engine);
    auto& root = build_mini_map(*engine);
    run_seconds(0.2);
    Camera* cam = root.get_component<MiniMap>()->map_camera();
    ASSERT_NE(cam, nullptr);
    const auto* frame = root.child(1)->find_child("MiniMapFrame")->get_component<RectTransform>();
    ASSERT_TRUE(frame->laid_out());
    // Top right corner of the window, square on a 16:9 screen.
    EXPECT_GT(cam->viewport.x, 0.7f);
    // The viewport counts from the bottom left, so the top half has y above 0.5.
    EXPECT_GT(cam->viewport.y, 0.5f);
    EXPECT_LE(cam->viewport.x + cam->viewport.width, 1.0f);
    EXPECT_LE(cam->viewport.y + cam->viewport.height, 1.0f);
    // Viewport sizes are fractions of the window, so each is scaled by its own side of 1280 by 720
    // before comparing; 0.225 wide and 0.4 high, for example, would both be 288 pixels.
    EXPECT_NEAR(cam->viewport.width * 1280.0f, cam->viewport.height * 720.0f, 2.0f);
    // The UiSystem is a local and dies at the end of this body, before the fixture's own teardown
    // could run.
    engine->shutdown();  // the scene goes before the UI it is laid out by
}

TEST_F(CameraTest, MiniMapHeightDefaultsTo500AndIgnoresAnUnusableStoredValue) {
    auto& root = build_mini_map(*engine);
    run_seconds(0.1);
    EXPECT_FLOAT_EQ(root.get_component<MiniMap>()->height(), 500.0f);
    // NaN compares false with every bound, so a plain range check would not necessarily catch it.
    prefs->set_float(MiniMap::kHeightKey, std::nanf(""));
    auto& again = build_mini_map(*engine);
    run_seconds(0.1);
    EXPECT_FLOAT_EQ(again.get_component<MiniMap>()->height(), 500.0f);
}

TEST_F(CameraTest, WaterSurfaceSwellsBySumOfSines) {
    auto& sea = engine->create_object("Sea");
    sea.transform().set_position(Vec3(0, -1, 0));
    auto& water = sea.add_component<WaterSurface>();
    run_seconds(0.1);
    ASSERT_TRUE(water.mesh());
    EXPECT_TRUE(water.mesh()->dynamic);
    EXPECT_NE(sea.get_component<MeshRenderer>(), nullptr);
    const auto before = water.mesh()->vertices;
    const auto version = water.mesh()->version;
    run_seconds(1.0);
    EXPECT_GT(water.mesh()->version, version);
    float moved = 0.0f, highest = 0.0f;
    for (std::size_t i = 0; i < before.size(); ++i) {
        moved =
            std::max(moved, std::abs(water.mesh()->vertices[i].position.y - before[i].position.y));
        highest = std::max(highest, std::abs(water.mesh()->vertices[i].position.y));
    }
    EXPECT_GT(moved, 0.05f);
    // The sum is reached only where all the crests meet at one point, so no vertex may rise or
    // sink further; 1e-4 is for rounding.
    float amplitude = 0.0f;
    for (auto& w : water.waves) amplitude += w.amplitude;
    EXPECT_LE(highest, amplitude + 1e-4f);
    // Each vertex sits where the wave sum says.
    const double t = engine->time().time();
    for (std::size_t i = 0; i < before.size(); i += 97) {
        const Vec3& v = water.mesh()->vertices[i].position;
        EXPECT_NEAR(v.y, water.height_at(v.x, v.z, t), 1e-3f);
    }
}

}  // namespace
}  // namespace ondrivel
