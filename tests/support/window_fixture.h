#pragma once
// Tests that draw into a real window (they need a display: run them under xvfb-run -a).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/desktop_session.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {

// A window for a test: its size fixed, no vsync, never paused by a lost focus.
inline DesktopSession::Options test_window(int width, int height) {
    DesktopSession::Options o;
    o.window.width = width;
    o.window.height = height;
    o.window.vsync = false;
    o.window.resizable = false;
    o.pause_on_focus_loss = false;
    return o;
}

// Keeps a picture as `name` in the folder ONDRIVEL_KEEP_SHOTS names, when it names one.
inline void keep_shot(const Image& img, const std::string& name) {
    if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS")) {
        std::string error;
        write_png(img, std::filesystem::path(keep) / name, error);
    }
}

// The headless engine fixture drawing into a window of its own; skipped without a display.
class WindowTest : public EngineTest {
  protected:
    WindowTest(int width, int height) : width_(width), height_(height) {}
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        std::string error;
        session = DesktopSession::open(*engine, test_window(width_, height_), error);
        ASSERT_TRUE(session) << error;
    }
    void TearDown() override { session.reset(); }

    // One frame, drawn and read back; kept as `keep_as` when given (see keep_shot).
    Image draw(const std::string& keep_as = {}) {
        session->begin_frame();
        engine->frame(1.0 / 60.0);
        Image img = session->capture();
        session->present();
        if (!keep_as.empty()) keep_shot(img, keep_as);
        return img;
    }

    std::unique_ptr<DesktopSession> session;

  private:
    int width_, height_;
};

}  // namespace ondrivel::test
