// `ondrivel play --screenshot` of the showcase scene: not blank, sky above, ground below, the
// title legible (needs a display: run under xvfb-run).

#include <gtest/gtest.h>

#include <sstream>

#include "desktop/desktop_session.h"
#include "desktop/play_command.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

struct Region {
    Vec4 mean{0.0f};
    float spread = 0.0f;  // mean distance from the mean: 0 for a flat colour
};

Region region(const Image& img, float x0, float y0, float x1, float y1) {
    const int ax = static_cast<int>(x0 * img.width), bx = static_cast<int>(x1 * img.width);
    const int ay = static_cast<int>(y0 * img.height), by = static_cast<int>(y1 * img.height);
    Region r;
    int n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x, ++n) r.mean += img.pixel(x, y);
    r.mean /= static_cast<float>(std::max(n, 1));
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) r.spread += glm::length(Vec3(img.pixel(x, y) - r.mean));
    r.spread /= static_cast<float>(std::max(n, 1));
    return r;
}

TEST(ShowcaseScreenshotTest, SkyAboveGroundBelowAndALegibleTitle) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-shot");
    const auto file = dir / "showcase.png";
    PlayOptions o;
    o.screenshot = file;
    o.frames = 30;
    std::ostringstream out, err;
    ASSERT_EQ(play_showcase(dir / "data", o, out, err), 0) << err.str();
    std::string error;
    const auto img = read_png(file, error);
    ASSERT_TRUE(img) << error;
    ASSERT_EQ(img->width, 1280);
    ASSERT_EQ(img->height, 720);

    // The sky: a band across the top, blue, lighter than deep blue, away from the UI text.
    const Region sky = region(*img, 0.35f, 0.02f, 0.8f, 0.12f);
    EXPECT_GT(sky.mean.z, sky.mean.x + 0.1f) << "sky is blue";
    EXPECT_GT(sky.mean.z, 0.5f);
    // The ground: the lower left, away from the runway and the map; green before anything.
    const Region ground = region(*img, 0.0f, 0.45f, 0.2f, 0.8f);
    EXPECT_GT(ground.mean.y, ground.mean.z + 0.1f) << "ground is green";
    EXPECT_GT(ground.mean.y, ground.mean.x);
    // Not a flat fill anywhere: there is something drawn in the world and in the sky.
    EXPECT_GT(region(*img, 0.0f, 0.3f, 1.0f, 1.0f).spread, 0.05f);
    // The title: white letters over the sky make its box far from flat and partly near white.
    const Region title = region(*img, 0.02f, 0.03f, 0.2f, 0.1f);
    EXPECT_GT(title.spread, 0.12f);
    int white = 0;
    for (int y = 20; y < 75; ++y)
        for (int x = 25; x < 260; ++x)
            if (glm::min(glm::min(img->pixel(x, y).x, img->pixel(x, y).y), img->pixel(x, y).z) >
                0.92f)
                ++white;
    EXPECT_GT(white, 400) << "title letters";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
