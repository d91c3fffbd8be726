// `ondrivel script --window` with screenshots: the script drives the game in its window and
// each screenshot is the frame on screen at that line; its fixed steps fly what headless flies
// (needs a display: run under xvfb-run).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "desktop/desktop_session.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"
#include "support/image_checks.h"

namespace ondrivel {
namespace {

using test::spread;

float difference(const Image& a, const Image& b) {
    float d = 0.0f;
    for (int y = 0; y < a.height; y += 4)
        for (int x = 0; x < a.width; x += 4) d += glm::length(Vec3(a.pixel(x, y) - b.pixel(x, y)));
    return d / static_cast<float>((a.width / 4) * (a.height / 4));
}

// Runs a command line, keeping what it printed in `out`, and expects it to exit 0.
void run_passing(const std::string& cmd, std::string& out) {
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
}

TEST(ScriptWindowTest, ScreenshotsShowTheFrameAtTheirLine) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-script-window");
    const auto menu = dir / "menu.png", garage = dir / "garage.png";
    std::ofstream(dir / "shots.script") << "wait 7.5\n"
                                        << "expect-active MainMenuPanel\n"
                                        << "click Continue\n"
                                        << "screenshot \"" << menu.string() << "\"\n"
                                        << "click Menu_To_Garage\n"
                                        << "wait 0.5\n"
                                        << "screenshot \"" << garage.string() << "\"\n"
                                        << "expect-active VehicleSelectionPanel\n";
    const std::string cmd = std::string(ONDRIVEL_BINARY) + " --data-dir '" +
                            (dir / "data").string() + "' script '" +
                            (dir / "shots.script").string() + "' --window 2>&1";
    std::string out;
    ASSERT_NO_FATAL_FAILURE(run_passing(cmd, out));

    std::string error;
    auto m = read_png(menu, error);
    ASSERT_TRUE(m) << error;
    auto g = read_png(garage, error);
    ASSERT_TRUE(g) << error;
    ASSERT_EQ(m->width, 1280);
    ASSERT_EQ(m->height, 720);
    ASSERT_EQ(g->width, 1280);
    // Both frames hold a picture with labels and buttons, not one flat colour, and the click
    // between them changed what is on screen.
    EXPECT_GT(spread(*m, 0, 0, 1280, 720), 0.02f);
    EXPECT_GT(spread(*g, 0, 0, 1280, 720), 0.02f);
    EXPECT_GT(difference(*m, *g), 0.02f);
    std::filesystem::remove_all(dir);
}

// F12 works in a scripted window as in play: a picture in the screenshot folder, and the notice.
TEST(ScriptWindowTest, F12SavesAScreenshotAsInPlay) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-script-f12");
    std::ofstream(dir / "f12.script") << "wait 1\n"
                                      << "press F12\n"
                                      << "wait 0.2\n"
                                      << "expect-active ScreenshotNoticeCanvas\n";
    const std::string cmd = "XDG_PICTURES_DIR='" + (dir / "pictures").string() + "' " +
                            std::string(ONDRIVEL_BINARY) + " --data-dir '" +
                            (dir / "data").string() + "' script '" + (dir / "f12.script").string() +
                            "' --window 2>&1";
    std::string out;
    ASSERT_NO_FATAL_FAILURE(run_passing(cmd, out));
    int shots = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "pictures" / "ondrivel")) {
        std::string error;
        auto img = read_png(e.path(), error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width, 1280);
        EXPECT_GT(spread(*img, 0, 0, img->width, img->height), 0.02f);
        ++shots;
    }
    EXPECT_EQ(shots, 1) << out;
    std::filesystem::remove_all(dir);
}

// Runs a command line and returns its exit status, keeping what it printed in `out`.
int run_status(const std::string& cmd, std::string& out) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What an expectation that failed found in a label: the text in `'NAME' reads "..."`.
std::string text_read(const std::string& out, const std::string& name) {
    const std::string head = "'" + name + "' reads \"";
    const auto at = out.find(head);
    if (at == std::string::npos) return {};
    const auto from = at + head.size();
    return out.substr(from, out.find('"', from) - from);
}

// A hand-flown script takes fixed steps in its window as headless, so it flies the same path:
// the readouts a headless run found mid-flight are what the window shows at the same line,
// and the flight ends in the same crash.
TEST(ScriptWindowTest, AWindowedScriptFliesTheSamePathAsHeadless) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-script-repeat");
    const std::string flight =
        "wait 7.5\nclick Continue\nclick Menu_To_Garage\n"
        "click car_select_button\nwait 3.1\nclick Level1\nexpect-scene 2\n"
        "wait 3\nhold R 4\nwait 6\nhold Down 1.5\nwait 5\nhold Left 2\n"
        "wait 2.5\n";
    const std::string end =
        "hold Up 8\nwait 15\nexpect-active MF_Panel\n"
        "expect-text FailureReason \"You crashed into the ground.\"\n";
    int run = 0;
    auto command = [&](const std::string& script, bool window) {
        const auto file = dir / ("run" + std::to_string(++run) + ".script");
        std::ofstream(file) << script;
        return std::string(ONDRIVEL_BINARY) + " --data-dir '" +
               (dir / ("data" + std::to_string(run))).string() + "' script '" + file.string() +
               "'" + (window ? " --window --size 640x360" : "") + " 2>&1";
    };
    // What the headless flight shows mid-way, one readout a run.
    std::string expectations;
    for (const char* name : {"Altitude", "SpeedText", "WayPointer", "FuelConter"}) {
        std::string out;
        ASSERT_EQ(run_status(command(flight + "expect-text " + name + " \"?\"\n", false), out), 1)
            << out;
        const std::string seen = text_read(out, name);
        ASSERT_FALSE(seen.empty()) << out;
        expectations += "expect-text " + std::string(name) + " \"" + seen + "\"\n";
    }
    const std::string script = flight + expectations + end;
    std::string headless, windowed;
    EXPECT_EQ(run_status(command(script, false), headless), 0) << headless;
    EXPECT_EQ(run_status(command(script, true), windowed), 0) << expectations << windowed;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
