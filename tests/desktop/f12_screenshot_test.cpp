// F12 in the game window: a new PNG of the frame in the screenshot folder and a notice saying
// where it went (needs a display: run under xvfb-run).

#include <SDL.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/game_runtime.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_session.h"
#include "platform/ui.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// Light pixels (text) in the strip along the bottom where the notice sits.
int light_pixels_at_the_bottom(const Image& img) {
    int n = 0;
    for (int y = img.height * 88 / 100; y < img.height * 97 / 100; ++y)
        for (int x = img.width * 15 / 100; x < img.width * 85 / 100; ++x) {
            const Vec4 p = img.pixel(x, y);
            if (p.x > 0.6f && p.y > 0.6f && p.z > 0.6f) ++n;
        }
    return n;
}

void push_key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

TEST(F12ScreenshotTest, SavesTheFrameAsANewPngAndSaysWhere) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-f12");
    const fs::path pictures = dir / "pictures" / "ondrivel";
    {
        DesktopApp app;
        RuntimeOptions ro;
        ro.data_dir = dir / "data";
        ro.assets = ONDRIVEL_ASSETS;
        ro.window = true;
        ro.echo_log = false;
        GameRuntime runtime(app, ro);
        Engine& engine = runtime.engine();
        DesktopSession::Options so;
        so.window.width = 480;
        so.window.height = 270;
        so.window.vsync = false;
        so.pause_on_focus_loss = false;
        so.screenshot_dir = pictures;
        std::string error;
        auto session = DesktopSession::open(engine, so, error);
        ASSERT_TRUE(session) << error;
        engine.load_scene_now(1);
        auto frame = [&] {
            session->begin_frame();
            engine.frame(1.0 / 60.0);
            session->present();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_FALSE(fs::exists(pictures));  // nothing until F12
        session->begin_frame();
        engine.frame(1.0 / 60.0);
        EXPECT_EQ(light_pixels_at_the_bottom(session->capture()), 0);
        session->present();
        for (int shot = 0; shot < 2; ++shot) {
            push_key(SDLK_F12, true);
            frame();
            push_key(SDLK_F12, false);
            frame();
        }
        session->begin_frame();
        engine.frame(1.0 / 60.0);
        const Image shown = session->capture();
        session->present();
        if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS")) {
            std::string e;
            write_png(shown, fs::path(keep) / "f12-notice.png", e);
        }
        EXPECT_GT(light_pixels_at_the_bottom(shown), 10);  // the notice's words
        GameObject* notice = engine.find("ScreenshotNoticeCanvas");
        ASSERT_NE(notice, nullptr);
        const Text* text = notice->get_component_in_children<Text>(false);
        ASSERT_NE(text, nullptr);  // shown: an inactive label is not found
        EXPECT_EQ(text->text.rfind("Screenshot saved: " + pictures.string() + "/ondrivel-", 0), 0u)
            << text->text;
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(pictures)) {
        const std::string name = e.path().filename().string();
        names.insert(name);
        EXPECT_TRUE(std::regex_match(name, std::regex("ondrivel-[0-9]{8}-[0-9]{6}(-2)?\\.png")))
            << name;
        std::string error;
        const auto img = read_png(e.path(), error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width, 480);
        EXPECT_EQ(img->height, 270);
    }
    EXPECT_EQ(names.size(), 2u);  // one file per press, the second never over the first
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
