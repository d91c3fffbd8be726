// `ondrivel play --screenshot` of the game's menu and gameplay scenes: not blank, and what each
// scene shows where it shows it (needs a display: run under xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "desktop/game_window.h"
#include "desktop/play_command.h"
#include "progress/PrefKeys.h"
#include "render/png_file.h"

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

// The game's own runtime in a window, `ondrivel play --scene N --screenshot` in process, each
// frame `frame_time` game seconds. A returning player's data folder (the ads question answered)
// unless `fresh`.
std::optional<Image> shoot(int scene, int frames, const std::filesystem::path& dir,
                           bool fresh = false, double frame_time = 1.0 / 60.0) {
    const auto file = dir / ("scene" + std::to_string(scene) + ".png");
    DesktopApp app;
    GameRuntime runtime(app, test::game_options(dir));
    if (!fresh) runtime.prefs().set_int(prefkeys::PolicyCheck, 1);
    PlayOptions o;
    o.scene = scene;
    o.screenshot = file;
    o.frames = frames;
    o.frame_time = frame_time;
    std::ostringstream out, err;
    EXPECT_EQ(play_in_window(runtime.engine(), o, out, err), 0) << err.str();
    std::string error;
    auto img = read_png(file, error);
    EXPECT_TRUE(img) << error;
    if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    return img;
}

class SceneScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        dir = test::make_temp_dir("ondrivel-shot");
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Pixels of a region whose three channels are all above `level`.
int near_white(const Image& img, float x0, float y0, float x1, float y1, float level = 0.92f) {
    int n = 0;
    for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
        for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x) {
            const Vec4 p = img.pixel(x, y);
            if (glm::min(glm::min(p.x, p.y), p.z) > level) ++n;
        }
    return n;
}

TEST_F(SceneScreenshotTest, TheMenuShowsItsButtonsTitleAndTheAeroplane) {
    // Past the five-second loading screen the menu opens with, in long steps (software GL
    // drawing 330 frames of it was most of this test's time).
    const auto img = shoot(1, 55, dir, false, 0.1);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1280);
    ASSERT_EQ(img->height, 720);
    // The orange play button on the left.
    const Region play = region(*img, 0.06f, 0.42f, 0.34f, 0.52f);
    EXPECT_GT(play.mean.x, 0.8f) << "play is orange";
    EXPECT_GT(play.mean.x, play.mean.z + 0.5f);
    EXPECT_GT(play.mean.y, play.mean.z + 0.2f);
    // The title's white letters above it.
    EXPECT_GT(near_white(*img, 0.04f, 0.16f, 0.43f, 0.28f), 2000) << "title letters";
    // The aeroplane on its turntable, right of the panel: far from a flat fill.
    EXPECT_GT(region(*img, 0.42f, 0.38f, 0.74f, 0.62f).spread, 0.12f);
}

TEST_F(SceneScreenshotTest, AFreshInstallsMenuAsksAboutAdsOverTheDimmedMenu) {
    const auto img = shoot(1, 55, dir, true, 0.1);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1280);
    // The orange CONTINUE button at the card's bottom right.
    const Region go = region(*img, 0.63f, 0.64f, 0.82f, 0.72f);
    EXPECT_GT(go.mean.x, 0.8f) << "continue is orange";
    EXPECT_GT(go.mean.x, go.mean.z + 0.5f);
    // The play button beside the card lies under the veil.
    const Region play = region(*img, 0.06f, 0.42f, 0.13f, 0.52f);
    EXPECT_LT(play.mean.x, 0.5f) << "play is dimmed";
    // The card's white title.
    EXPECT_GT(near_white(*img, 0.36f, 0.30f, 0.64f, 0.37f), 2000) << "title letters";
}

TEST_F(SceneScreenshotTest, TheFlightShowsSkyGroundTheAeroplaneAndTheMiniMap) {
    const auto img = shoot(2, 30, dir);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1280);
    ASSERT_EQ(img->height, 720);
    // Blue sky across the top, above the fuel gauge.
    const Region sky = region(*img, 0.40f, 0.0f, 0.78f, 0.045f);
    EXPECT_GT(sky.mean.z, sky.mean.x + 0.1f) << "sky is blue";
    EXPECT_GT(sky.mean.z, 0.6f);
    // Green hills at the left edge, beside the gauges.
    const Region hills = region(*img, 0.0f, 0.40f, 0.04f, 0.55f);
    EXPECT_GT(hills.mean.y, hills.mean.z + 0.1f) << "hills are green";
    EXPECT_GT(hills.mean.y, hills.mean.x);
    // The aeroplane's red tailplane ahead of the camera, low in the middle (the picture is set
    // lower than the camera's aim, so the middle of the screen shows the way ahead), and the
    // middle itself clear of it.
    auto red = [&](float x0, float y0, float x1, float y1) {
        int n = 0;
        for (int y = static_cast<int>(y0 * img->height); y < static_cast<int>(y1 * img->height);
             ++y)
            for (int x = static_cast<int>(x0 * img->width); x < static_cast<int>(x1 * img->width);
                 ++x) {
                const Vec4 p = img->pixel(x, y);
                if (p.x > 0.6f && p.y < 0.3f && p.z < 0.3f) ++n;
            }
        return n;
    };
    EXPECT_GT(red(0.38f, 0.85f, 0.62f, 0.96f), 1500) << "red tailplane";
    EXPECT_EQ(red(0.4f, 0.4f, 0.6f, 0.6f), 0) << "the middle of the view is clear";
    // The mini-map in the top right corner: the ground from above, mostly green.
    const Region map = region(*img, 0.81f, 0.05f, 0.97f, 0.33f);
    EXPECT_GT(map.mean.y, map.mean.x);
    EXPECT_GT(map.mean.y, map.mean.z);
}

}  // namespace
}  // namespace ondrivel
