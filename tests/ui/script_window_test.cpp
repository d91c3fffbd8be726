// `ondrivel script --window` with screenshots: the menu and the flight panel of the demo scene
// are drawn where the layout puts them (needs a display: run under xvfb-run).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "desktop/desktop_session.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

// How many pixels of a region are close to `colour`, as a fraction.
float share(const Image& img, int x0, int y0, int x1, int y1, Vec3 colour) {
    int n = 0, hit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            hit += glm::length(Vec3(img.pixel(x, y)) - colour) < 0.08f;
    return n ? static_cast<float>(hit) / n : 0.0f;
}

TEST(ScriptWindowTest, ScreenshotsShowTheMenuAndTheFlightPanel) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-script-window");
    const auto menu = dir / "menu.png", flight = dir / "flight.png";
    std::ofstream(dir / "shots.script") << "screenshot \"" << menu.string() << "\"\n"
                                        << "click Menu_To_Play\n"
                                        << "wait 0.5\n"
                                        << "screenshot \"" << flight.string() << "\"\n"
                                        << "expect-active GamePlay\n";
    const std::string cmd = std::string(ONDRIVEL_BINARY) + " --data-dir '" + (dir / "data").string() +
                            "' script '" + (dir / "shots.script").string() + "' --window 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;

    std::string error;
    auto m = read_png(menu, error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->width, 1280);
    ASSERT_EQ(m->height, 720);
    // The menu panel's dark blue fills the corners; the "Fly" button's blue sits in the
    // middle with white letters on it.
    const Vec3 panel(0.05f * 0.82f + 0.42f * 0.18f, 0.09f * 0.82f + 0.64f * 0.18f, 0.16f * 0.82f + 0.92f * 0.18f);
    EXPECT_GT(share(*m, 0, 0, 100, 100, panel), 0.95f);
    const float letters = share(*m, 560, 310, 720, 370, Vec3(1.0f));
    EXPECT_GT(letters, 0.03f);
    EXPECT_LT(letters, 0.6f);
    EXPECT_GT(share(*m, 490, 305, 540, 375, Vec3(0.16f, 0.42f, 0.78f)), 0.5f);

    auto f = read_png(flight, error);
    ASSERT_TRUE(f) << error;
    // The fuel gauge's green disc in the top left corner, the sky colour in the middle.
    EXPECT_GT(share(*f, 70, 70, 140, 140, Vec3(0.3f, 0.85f, 0.4f)), 0.3f);
    EXPECT_GT(share(*f, 500, 250, 800, 350, Vec3(0.42f, 0.64f, 0.92f)), 0.9f);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
