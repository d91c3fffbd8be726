// What the world shows, taken with `ondrivel script --window` at fixed steps: a crash left as a
// burning wreck under its smoke, a splash on the sea, and the mark over the escorted aeroplane
// (needs a display: run under xvfb-run).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "desktop/desktop_session.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

class WorldScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        dir = test::make_temp_dir("ondrivel-world-shot");
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Flies `level` of a fresh install by the script lines `flight` (from the mission's first
    // frame) and returns the screenshot its last line takes.
    std::optional<Image> shoot(int level, const std::string& flight) {
        const auto data = dir / "data", shot = dir / "shot.png", file = dir / "shot.script";
        std::ofstream(file) << "wait 7.5\nclick Continue\nclick Menu_To_Garage\n"
                               "click car_select_button\nwait 3.1\nclick Level"
                            << level << "\nexpect-scene 2\n"
                            << flight << "screenshot \"" << shot.string() << "\"\n";
        const std::string bin = ONDRIVEL_BINARY;
        const std::string cmd = bin + " --data-dir '" + data.string() +
                                "' prefs set Level_Unlocked 20 >/dev/null && " + bin +
                                " --data-dir '" + data.string() + "' script '" + file.string() +
                                "' --window --size 640x360 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        if (!p) return std::nullopt;
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        std::string error;
        auto img = read_png(shot, error);
        EXPECT_TRUE(img) << error << "\n" << out;
        if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS"); keep && img)
            std::filesystem::copy_file(
                shot,
                std::filesystem::path(keep) /
                    (::testing::UnitTest::GetInstance()->current_test_info()->name() +
                     std::string(".png")),
                std::filesystem::copy_options::overwrite_existing);
        return img;
    }
    std::filesystem::path dir;
};

// Pixels in a region (fractions of the picture) that pass `is`, counted as pixels of a
// 1280x720 picture whatever size the window was: the tests draw a small one, which software
// GL draws in a third of the time.
int pixels_that(const Image& img, float x0, float y0, float x1, float y1,
                const std::function<bool(Vec4)>& is) {
    int n = 0;
    for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
        for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x)
            n += is(img.pixel(x, y)) ? 1 : 0;
    return static_cast<int>(n * (1280.0 * 720.0) / (static_cast<double>(img.width) * img.height));
}

bool fire_lit(Vec4 p) {
    return p.x > 0.75f && p.y > 0.25f && p.y < 0.8f && p.z < 0.35f && p.x > p.y + 0.2f;
}
bool smoke_dark(Vec4 p) {
    return p.x < 0.3f && p.y < 0.3f && p.z < 0.3f && std::abs(p.x - p.z) < 0.08f;
}
bool text_white(Vec4 p) {
    return glm::min(glm::min(p.x, p.y), p.z) > 0.92f;
}
bool text_gold(Vec4 p) {
    return p.x > 0.85f && p.y > 0.65f && p.z < 0.4f;
}

// On level 1 the player takes off, banks off and dives into the hills: seconds later the view
// has drawn back to a fire on the ground under a dark column of smoke, the instruments and the
// where-to-go line are gone, and a white line at the bottom says what happened.
TEST_F(WorldScreenshotTest, ACrashBurnsUnderItsSmokeAndSaysSo) {
    const auto img = shoot(1,
                           "wait 3\nhold R 4\nwait 6\nhold Down 1.5\nwait 5\nhold Left 2\nwait 4\n"
                           "hold Up 8\nwait 4\n");
    ASSERT_TRUE(img);
    EXPECT_GT(pixels_that(*img, 0.3f, 0.45f, 0.7f, 0.8f, fire_lit), 150) << "fire at the wreck";
    EXPECT_GT(pixels_that(*img, 0.3f, 0.0f, 0.7f, 0.6f, smoke_dark), 4000) << "smoke above it";
    EXPECT_GT(pixels_that(*img, 0.3f, 0.8f, 0.7f, 0.93f, text_white), 300) << "the line saying why";
    EXPECT_EQ(pixels_that(*img, 0.3f, 0.8f, 0.7f, 0.93f, text_gold), 0) << "no where-to-go line";
    EXPECT_LT(pixels_that(*img, 0.02f, 0.02f, 0.22f, 0.12f, text_white), 20)
        << "no ALT or SPD readouts";
}

// On level 7 the player dives into the bay: spray and mist over the sea, and the line says so.
TEST_F(WorldScreenshotTest, ASplashThrowsUpSprayOverTheSea) {
    const auto img = shoot(7,
                           "wait 3\nhold R 4\nwait 6\nhold Down 1.5\nwait 18\nhold Up 8\n"
                           "wait 2.2\n");
    ASSERT_TRUE(img);
    EXPECT_GT(pixels_that(*img, 0.25f, 0.2f, 0.75f, 0.8f,
                          [](Vec4 p) { return glm::min(glm::min(p.x, p.y), p.z) > 0.8f; }),
              8000)
        << "spray";
    EXPECT_GT(pixels_that(*img, 0.3f, 0.8f, 0.7f, 0.93f, text_white), 300) << "the line saying why";
}

// On level 6 the escorted aeroplane ahead carries a green mark with its distance, in the view
// and clear of the distance readout under the fuel gauge.
TEST_F(WorldScreenshotTest, TheEscortedAeroplaneCarriesAGreenMark) {
    const auto img = shoot(6, "autopilot on\nwait 12\n");
    ASSERT_TRUE(img);
    auto green = [](Vec4 p) { return p.y > 0.75f && p.x < 0.55f && p.z < 0.65f; };
    EXPECT_GT(pixels_that(*img, 0.3f, 0.18f, 0.7f, 0.75f, green), 150) << "the mark";
    // The readout row (under the fuel gauge, top middle) holds no part of it.
    EXPECT_EQ(pixels_that(*img, 0.33f, 0.1f, 0.68f, 0.15f, green), 0);
}

}  // namespace
}  // namespace ondrivel
