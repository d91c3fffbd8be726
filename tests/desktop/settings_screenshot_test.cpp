// The settings screen drawn in a real window at three sizes: every page shows, each label's
// letters stay inside its box (the pixels just outside its left and right edges are plain
// background), and the box fits the window (needs a display: run under xvfb-run).

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/game_window.h"
#include "engine/settings_hub.h"
#include "platform/aircraft.h"
#include "platform/ui.h"
#include "scenes/settings_screen.h"
#include "support/image_checks.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

using test::PixelRect;
using test::spread;

// Turns a label's or box's layout rectangle into pixels of the captured picture, by way of the
// canvas's scale factor. The height must be that of the picture; the test asserts that the two
// match before it relies on this.
PixelRect pixels_of(const RectTransform& rt, const Canvas& canvas, int height) {
    return test::pixels_of(rt.canvas_rect(), canvas.scale_factor(), height);
}

using SettingsScreenshotTest = test::SizedWindowTest;

// Runs once for each window size listed at the end of the file. The pixels to look at are worked
// out from the layout the engine itself reports, so no stored reference picture is needed.
TEST_P(SettingsScreenshotTest, EveryPageKeepsItsTextInsideItsBoxes) {
    const auto [width, height] = GetParam();
    RuntimeOptions ro = test::game_options(dir);
    ro.settings = dir / "settings.json";
    test::GameWindow w(ro, test::test_window(width, height));
    ASSERT_TRUE(w.session) << w.error;
    Engine& engine = w.engine();
    auto& session = w.session;
    engine.load_scene_now(1);
    w.run_frame();
    SettingsScreen* screen = engine.find_component<SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->Open();
    const Canvas* canvas = screen->game_object().get_component<Canvas>();
    const char* const names[] = {"sound", "controls", "gamepad", "graphics"};
    // The index is both the Page value, by cast, and the place in names, so the two orders must
    // agree. The names only label the shots and the failures.
    for (int page = 0; page < 4; ++page) {
        screen->show_page(static_cast<SettingsScreen::Page>(page));
        // A changed page gets one whole frame, drawn and presented, before the frame that is
        // judged. The capture comes after that second frame is drawn and before it is presented.
        w.run_frame();
        session->present();
        w.run_frame();
        const Image img = session->capture();
        session->present();
        ASSERT_EQ(img.width, width);
        ASSERT_EQ(img.height, height);
        test::keep_shot(img, "settings-" + std::string(names[page]) + "-" + std::to_string(width) +
                                 "x" + std::to_string(height) + ".png");
        // The box fits: its rim is inside the window on every side.
        const auto* box = screen->panel->find_child("Rim")->get_component<RectTransform>();
        const PixelRect b = pixels_of(*box, *canvas, height);
        EXPECT_GE(b.x0, 0);
        EXPECT_GE(b.y0, 0);
        // The far edges may equal the window's size: x1 and y1 lie just past the box, so at 1280
        // wide an x1 of 1280 still ends on the last column, 1279.
        EXPECT_LE(b.x1, width);
        EXPECT_LE(b.y1, height);

        int labels = 0;
        engine.visit_active([&](GameObject& o) {
            const Text* t = o.get_component<Text>();
            const auto* rt = o.get_component<RectTransform>();
            // Empty labels are passed over because they draw no letters and would fail the check
            // for a flat fill.
            if (!t || !rt || t->text.empty() || !o.active_in_hierarchy()) return;
            // Only the screen's own labels.
            const GameObject* up = &o;
            while (up && up != &screen->game_object()) up = up->parent();
            // The climb ended without meeting the settings screen, so the label belongs to some
            // other part of the scene.
            if (!up) return;
            const PixelRect r = pixels_of(*rt, *canvas, height);
            const int h = r.y1 - r.y0;
            // Spills are looked for in the middle half of the label's height only: a label from y
            // 100 to 140 has h = 40 and is checked from 110 to 130. This keeps the strips away
            // from whatever lies at its top and bottom edges.
            const int mid0 = r.y0 + h / 4, mid1 = r.y1 - h / 4;
            // Letters are drawn: the label is not a flat fill.
            EXPECT_GT(spread(img, r.x0, r.y0, r.x1, r.y1), 0.01f)
                << names[page] << " \"" << t->text << "\" shows nothing";
            // ...and none spill past its left or right edge.
            EXPECT_LT(spread(img, r.x0 - 3, mid0, r.x0 - 1, mid1), 0.02f)
                << names[page] << " \"" << t->text << "\" spills left";
            // Starts at x1 + 1, so the column right at the edge is not judged.
            EXPECT_LT(spread(img, r.x1 + 1, mid0, r.x1 + 3, mid1), 0.02f)
                << names[page] << " \"" << t->text << "\" spills right";
            ++labels;
        });
        // Without this the page would pass if the walk matched no label, because the checks above
        // would never run.
        EXPECT_GT(labels, 8) << names[page];
    }
}

TEST(SettingsWindowTest, ThePlayersGraphicsApplyAtOnce) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-settings-window");
    {
        // The inner block ends the window and the runtime before the folder they use is deleted.
        DesktopSession::Options so = test::test_window(640, 360);
        so.player_graphics = true;
        test::GameWindow w(test::game_options(dir), so);
        ASSERT_TRUE(w.session) << w.error;
        Engine& engine = w.engine();
        GameRuntime& runtime = w.runtime;
        auto& session = w.session;
        engine.load_scene_now(2);
        // Runs three frames after a change of settings, so that it has time to take hold, and
        // captures the third before presenting it.
        auto shot = [&] {
            for (int i = 0; i < 3; ++i) {
                w.run_frame();
                if (i < 2) session->present();
            }
            Image img = session->capture();
            session->present();
            return img;
        };
        Settings& settings = runtime.settings();
        // Edits a copy of the current settings, so a call changes only the fields its lambda
        // touches. The last call below sets a size and a HUD scale and leaves the quality at
        // Medium.
        auto set = [&](auto edit) {
            PlayerSettings p = settings.current();
            edit(p);
            std::string problem;
            EXPECT_TRUE(settings.change(p, problem)) << problem;
        };
        set([](PlayerSettings& p) { p.quality = GraphicsQuality::Low; });
        const Image low = shot();
        EXPECT_EQ(session->renderer().multisample(), 0);
        set([](PlayerSettings& p) { p.quality = GraphicsQuality::High; });
        const Image high = shot();
        EXPECT_EQ(session->renderer().multisample(), 4);
        // The same picture, its edges smoothed: not blank, and not the same pixels.
        ASSERT_EQ(low.rgba().size(), high.rgba().size());
        EXPECT_NE(low.rgba(), high.rgba());
        EXPECT_GT(spread(high, 0, 0, high.width, high.height), 0.1f);
        set([](PlayerSettings& p) { p.quality = GraphicsQuality::Medium; });
        shot();
        // Medium follows High, so the sample count must come down as well as go up within one open
        // window: 0, 4, then 2.
        EXPECT_EQ(session->renderer().multisample(), 2);

        set([](PlayerSettings& p) {
            p.window_width = 800;
            p.window_height = 600;
            p.hud_scale = 0.8f;
        });
        // The picture is dropped; the call is made for its frames, during which the new size and
        // scale are applied.
        shot();
        EXPECT_EQ(session->window().size(), Vec2(800, 600));
        EXPECT_FLOAT_EQ(runtime.ui().hud_scale(), 0.8f);
    }
    fs::remove_all(dir);
}

// A size set on the window from outside (as a drag of its edge does) is kept once it settles,
// and one left unsettled when the window closes; a size a full-screen window has is not.
TEST(SettingsWindowTest, ADraggedWindowSizeIsKeptInTheSettingsFile) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-settings-drag");
    RuntimeOptions ro = test::game_options(dir);
    ro.settings = dir / "settings.json";
    ro.settings_may_be_missing = true;
    // Reads the file anew at each call, so it shows what is on disk and not what the runtime holds
    // in memory. Parsing without exceptions turns a missing or unreadable file into a discarded
    // value, which is handed back as null.
    auto saved = [&] {
        std::ifstream in(ro.settings);
        const auto j = nlohmann::json::parse(in, nullptr, false);
        return j.is_discarded() ? nlohmann::json() : j["graphics"]["window"];
    };
    DesktopSession::Options so = test::test_window(640, 400);
    so.player_graphics = true;
    so.window.resizable = true;
    // The waits below are built around these 0.2 seconds: 0.1 and 0.05 are too short for a size to
    // settle, 0.5 is enough.
    so.remember_size_after = 0.2;
    {
        test::GameWindow w(ro, so);
        ASSERT_TRUE(w.session) << w.error;
        w.engine().load_scene_now(1);
        // Counts real time rather than frames, so a wait lasts as long on a slow machine as on a
        // fast one.
        auto frames_for = [&](double seconds) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < until) {
                w.run_frame();
                w.session->present();
            }
        };
        frames_for(0.5);
        EXPECT_TRUE(saved().is_null()) << "the size it opened at is no drag: " << saved();
        SDL_SetWindowSize(w.session->window().sdl(), 720, 450);
        frames_for(0.1);
        // A second size 0.1 seconds after the first. After the next wait the first is 0.2 seconds
        // old but the second only 0.1, so finding nothing saved shows that each new size starts
        // the wait afresh.
        SDL_SetWindowSize(w.session->window().sdl(), 760, 470);
        frames_for(0.1);
        EXPECT_TRUE(saved().is_null()) << "not settled yet: " << saved();
        frames_for(0.5);
        EXPECT_EQ(saved(), nlohmann::json::array({760, 470}));
        EXPECT_EQ(w.runtime.settings().current().window_width, 760);

        // Full screen's size is the screen's, not the player's.
        PlayerSettings p = w.runtime.settings().current();
        p.fullscreen = true;
        std::string problem;
        ASSERT_TRUE(w.runtime.settings().change(p, problem)) << problem;
        // Longer than the settling time, so the full-screen size has had every chance to be stored
        // before the check.
        frames_for(0.5);
        p.fullscreen = false;
        ASSERT_TRUE(w.runtime.settings().change(p, problem)) << problem;
        frames_for(0.5);
        EXPECT_EQ(saved(), nlohmann::json::array({760, 470}));

        // Closed before the drag settles.
        SDL_SetWindowSize(w.session->window().sdl(), 800, 500);
        // The new size is still waiting when the block ends, so the 800 x 500 read below has to be
        // written as the window closes.
        frames_for(0.05);
    }
    EXPECT_EQ(saved(), nlohmann::json::array({800, 500}));
    {
        // The next start reads it back.
        DesktopApp app;
        // A new runtime on the same options, with no window opened, so the size it reports comes
        // from the file.
        GameRuntime again(app, ro);
        EXPECT_EQ(again.settings().current().window_width, 800);
        EXPECT_EQ(again.settings().current().window_height, 500);
    }
    fs::remove_all(dir);
}

// Through the whole path: the setting, the window's event queue, the flight stick.
TEST(SettingsWindowTest, TheStickChosenForSteeringSteersAtOnce) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-settings-stick");
    {
        // Locals are destroyed in reverse order, so the session, opened on the engine further
        // down, goes before the runtime and the app it depends on.
        DesktopApp app;
        RuntimeOptions ro;
        ro.data_dir = dir / "data";
        ro.assets = ONDRIVEL_ASSETS;
        ro.window = true;
        ro.echo_log = false;
        GameRuntime runtime(app, ro);
        Engine& engine = runtime.engine();
        DesktopSession::Options so;
        so.window.width = 640;
        so.window.height = 360;
        so.window.vsync = false;
        so.pause_on_focus_loss = false;
        std::string error;
        auto session = DesktopSession::open(engine, so, error);
        ASSERT_TRUE(session) << error;
        engine.load_scene_now(2);
        // Puts an axis event in SDL's queue, so no real controller is needed. The value spans the
        // signed 16-bit range, from -32768 at full left to 32767 at full right. A push shows in
        // the engine's input only after the next frame().
        auto push_right_stick_x = [](Sint16 value) {
            SDL_Event e{};
            e.type = SDL_CONTROLLERAXISMOTION;
            e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
            e.caxis.value = value;
            SDL_PushEvent(&e);
        };
        auto frame = [&] {
            session->begin_frame();
            engine.frame(1.0 / 60.0);
            session->present();
        };
        frame();
        // Full deflection on the stick that is not yet bound to steering: the result must be
        // exactly 0, not merely small.
        push_right_stick_x(32767);
        frame();
        EXPECT_EQ(engine.input().steering_stick().x, 0.0f) << "the right stick does not steer yet";
        EXPECT_EQ(engine.input().axis(controls::kRollAxis), 0.0f);
        PlayerSettings p = runtime.settings().current();
        bind_pad_axis(p.bindings, PadAnalogue::Steer, PadSource::RightStick);
        std::string problem;
        ASSERT_TRUE(runtime.settings().change(p, problem)) << problem;
        // Pushed again, to the opposite end, so that a value left from the earlier push cannot
        // pass for the answer. The tolerance leaves room for scaling: -32768 / 32767 is about
        // -1.00003.
        push_right_stick_x(-32768);
        frame();
        EXPECT_NEAR(engine.input().steering_stick().x, -1.0f, 1e-3f);
        EXPECT_NEAR(engine.input().axis(controls::kRollAxis), -1.0f, 1e-3f)
            << "the flight stick reads the right stick now";
        push_right_stick_x(0);
        frame();
    }
    fs::remove_all(dir);
}

// Three shapes of window: 16:9, 4:3 and a very wide one of about 2.37:1, where a layout fitted to
// one side is most likely to overflow the other.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsScreenshotTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(800, 600),
                                           std::make_pair(2560, 1080)),
                         [](const auto& info) {
                             // Names each case by its size, such as 1280x720. GoogleTest accepts
                             // only letters, digits and underscores here, and the names must
                             // differ.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace ondrivel
