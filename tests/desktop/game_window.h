#pragma once
// The game's own runtime in a test window (needs a display: run under xvfb-run -a).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "desktop/desktop_app.h"
#include "support/engine_fixture.h"
#include "support/window_fixture.h"

namespace ondrivel::test {

// The game's runtime as a window test runs it: its data folder in `dir`, the bundled assets.
inline RuntimeOptions game_options(const std::filesystem::path& dir) {
    RuntimeOptions ro;
    ro.data_dir = dir / "data";
    ro.assets = ONDRIVEL_ASSETS;
    ro.window = true;
    ro.echo_log = false;
    return ro;
}

// The app, the runtime over it and the window over that, closed in the reverse order. Check
// `session` (null with `error` when the window did not open).
struct GameWindow {
    GameWindow(const RuntimeOptions& ro, const DesktopSession::Options& so) : runtime(app, ro) {
        session = DesktopSession::open(runtime.engine(), so, error);
    }
    Engine& engine() { return runtime.engine(); }
    // A frame begun and run, not yet presented (session->capture() reads it).
    void run_frame() {
        session->begin_frame();
        runtime.engine().frame(1.0 / 60.0);
    }

    DesktopApp app;
    GameRuntime runtime;
    std::unique_ptr<DesktopSession> session;
    std::string error;
};

// A test run once per window size (width, height), skipped without a display, with a scratch
// folder `dir` removed afterwards.
class SizedWindowTest : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        dir = make_temp_dir("ondrivel-window-shot");
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

}  // namespace ondrivel::test
