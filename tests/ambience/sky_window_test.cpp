// The sky dome and the boats in a real window (needs a display: run under xvfb-run). Set
// ONDRIVEL_KEEP_SHOTS to a folder to keep the pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include "ambience/DaySky.h"
#include "ambience/RealSky.h"
#include "render/paint_ahead.h"
#include "scenes/ambience_builder.h"
#include "scenes/world_layout.h"
#include "support/window_fixture.h"

namespace ondrivel {
namespace {

constexpr int kWidth = 480, kHeight = 270;

class SkyWindowTest : public test::WindowTest {
  protected:
    SkyWindowTest() : WindowTest(kWidth, kHeight) {}

    Camera& main_camera(Vec3 position, Vec3 euler) {
        auto& o = engine->create_object("MainCamera");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        auto& cam = o.add_component<Camera>();
        cam.far_plane = 9000.0f;
        cam.background = Vec4(1.0f, 0.0f, 1.0f, 1.0f);  // must never show
        return cam;
    }
    // Mean colour difference between two pictures over a region (fractions of the window).
    static float difference(const Image& a, const Image& b, float y0, float y1) {
        float sum = 0.0f;
        int n = 0;
        for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y)
            for (int x = 0; x < a.width; ++x, ++n)
                sum += glm::length(Vec3(a.pixel(x, y) - b.pixel(x, y)));
        return sum / static_cast<float>(std::max(n, 1));
    }
};

TEST_F(SkyWindowTest, TheSkyIsBehindTheWorldAndStaysPutWhenTheCameraHasFlownFar) {
    Camera& cam = main_camera(Vec3(0.0f, 100.0f, 0.0f), Vec3(-12.0f, 0.0f, 0.0f));
    GameObject& dome = build_sky(*engine, cam, DaySkyLook{}, 0.0f);
    EXPECT_EQ(dome.get_component<RealSky>()->dayTime->width, 1024) << "full size when drawn";
    // On the dome from the start, so a window opening paints it ahead of its first frame.
    const auto unpainted = unpainted_pictures(*engine);
    EXPECT_NE(std::find(unpainted.begin(), unpainted.end(), dome.get_component<RealSky>()->dayTime),
              unpainted.end());
    // A red wall ahead, low in the picture, 400 units off: in front of the sky.
    auto wall = std::make_shared<Material>();
    wall->colour = Vec4(0.9f, 0.1f, 0.1f, 1.0f);
    wall->unlit = true;
    auto& block = engine->create_object("Wall");
    block.transform().set_position(Vec3(0.0f, 60.0f, 400.0f));
    block.add_component<MeshRenderer>(meshes::box(Vec3(200.0f, 40.0f, 10.0f)), wall);

    const Image here = draw("sky_here.png");
    const Vec4 ahead = here.pixel(kWidth / 2, kHeight * 3 / 4);
    EXPECT_GT(ahead.x, 0.8f) << "the wall is drawn over the sky";
    EXPECT_LT(ahead.z, 0.2f);
    // Sky everywhere else: blue over the top, never the main camera's magenta clear.
    Vec4 top(0.0f);
    for (int x = 0; x < kWidth; ++x) top += here.pixel(x, 4) / static_cast<float>(kWidth);
    EXPECT_GT(top.z, top.x + 0.15f) << "blue overhead";
    for (int y = 0; y < kHeight; y += 9)
        for (int x = 0; x < kWidth; x += 9) {
            const Vec4 p = here.pixel(x, y);
            ASSERT_FALSE(p.x > 0.9f && p.y < 0.1f && p.z > 0.9f) << x << "," << y;
        }

    // 30 km away and 2 km up, the same way round: the same sky, and no wall.
    cam.transform().set_position(Vec3(30000.0f, 2100.0f, -12000.0f));
    const Image far = draw("sky_far.png");
    EXPECT_LT(difference(here, far, 0.0f, 0.55f), 0.01f) << "no parallax";
    EXPECT_GT(far.pixel(kWidth / 2, kHeight * 3 / 4).z, 0.5f) << "sky where the wall was";

    // Turning the camera turns the sky with it.
    cam.transform().set_euler_angles(Vec3(-12.0f, 90.0f, 0.0f));
    EXPECT_GT(difference(here, draw("sky_turned.png"), 0.0f, 0.55f), 0.02f);
}

TEST_F(SkyWindowTest, BoatsFloatOnTheSea) {
    const WorldLayout& beach = world_layout(Scenery::Beach);
    auto& root = engine->create_object("beach_env");
    auto sea_paint = std::make_shared<Material>();
    sea_paint->colour = Vec4(0.15f, 0.4f, 0.6f, 1.0f);
    sea_paint->unlit = true;
    auto& sea = engine->create_object("Sea", &root);
    sea.add_component<MeshRenderer>(meshes::grid_plane(20000.0f, 4), sea_paint);
    engine->create_object("Sun").transform().set_euler_angles(Vec3(50.0f, -30.0f, 0.0f));
    engine->find("Sun")->add_component<Light>();
    build_boats(*engine, root, beach);
    GameObject* fleet = root.find_child("Boats");
    ASSERT_NE(fleet, nullptr);
    ASSERT_GE(fleet->child_count(), 8u);
    for (const auto& boat : fleet->children()) {
        const Vec3 p = boat->transform().position();
        EXPECT_LT(terrain_height(beach, p.x, p.z), beach.water_level) << "afloat, not aground";
        EXPECT_FLOAT_EQ(p.y, beach.water_level);
    }
    // Look at the first three kinds from 60 units off, a little above.
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = fleet->child(static_cast<std::size_t>(i))->transform().position();
        Camera& cam = main_camera(p + Vec3(-45.0f, 14.0f, -40.0f), Vec3(0.0f));
        cam.transform().look_at(p + Vec3(0.0f, 2.0f, 0.0f));
        cam.background = Vec4(0.7f, 0.8f, 0.9f, 1.0f);
        const Image img = draw("boat" + std::to_string(i) + ".png");
        const Vec4 middle = img.pixel(kWidth / 2, kHeight / 2);
        EXPECT_GT(glm::length(Vec3(middle - sea_paint->colour)), 0.2f) << "a boat, not sea";
        cam.game_object().set_active(false);
    }
}

}  // namespace
}  // namespace ondrivel
