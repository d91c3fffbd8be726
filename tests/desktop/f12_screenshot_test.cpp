// F12 in the game window: a new PNG of the frame in the screenshot folder and a notice saying
// where it went (needs a display: run under xvfb-run).

#include <SDL.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "desktop/game_window.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "render/png_file.h"
#include "scenes/settings_screen.h"
#include "support/bindings.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// Light pixels (text) in the strip along the bottom where the notice sits.
int light_pixels_at_the_bottom(const Image& img) {
    // Whole-number percentages keep the strip in proportion to the window: at 480x270 it covers
    // rows 237 to 260 and columns 72 to 407.
    int n = 0;
    for (int y = img.height * 88 / 100; y < img.height * 97 / 100; ++y)
        for (int x = img.width * 15 / 100; x < img.width * 85 / 100; ++x) {
            const Vec4 p = img.pixel(x, y);
            // All three channels must be bright, so a strong single colour in the scene does not
            // pass for text.
            if (p.x > 0.6f && p.y > 0.6f && p.z > 0.6f) ++n;
        }
    return n;
}

// Goes through SDL's own event queue, so the key takes the same way into the game as a real one
// and has no effect until a later frame reads it.
void push_key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // The scancode is needed as well as the key, because the event pump tells keys by their
    // position.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

TEST(F12ScreenshotTest, SavesTheFrameAsANewPngAndSaysWhere) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-f12");
    const fs::path pictures = dir / "pictures" / "ondrivel";
    {
        // This inner block closes the window and the runtime before the folder is searched below.
        DesktopSession::Options so = test::test_window(480, 270);
        so.screenshot_dir = pictures;
        test::GameWindow w(test::game_options(dir), so);
        ASSERT_TRUE(w.session) << w.error;
        Engine& engine = w.engine();
        auto& session = w.session;
        engine.load_scene_now(1);
        // Run and present are kept as one step here; where a picture is wanted they are called
        // separately, because capture() has to come between them.
        auto frame = [&] {
            w.run_frame();
            session->present();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_FALSE(fs::exists(pictures));  // nothing until F12
        w.run_frame();
        // The strip must be empty of light pixels beforehand, or the count after F12 would prove
        // nothing about the notice.
        EXPECT_EQ(light_pixels_at_the_bottom(session->capture()), 0);
        session->present();
        // Two presses in quick succession, each with its release, to make the second file's name
        // likely to clash with the first.
        for (int shot = 0; shot < 2; ++shot) {
            push_key(SDLK_F12, true);
            frame();
            push_key(SDLK_F12, false);
            frame();
        }
        w.run_frame();
        const Image shown = session->capture();
        session->present();
        test::keep_shot(shown, "f12-notice.png");
        EXPECT_GT(light_pixels_at_the_bottom(shown), 10);  // the notice's words
        GameObject* notice = engine.find("ScreenshotNoticeCanvas");
        ASSERT_NE(notice, nullptr);
        const Text* text = notice->get_component_in_children<Text>(false);
        ASSERT_NE(text, nullptr);  // shown: an inactive label is not found
        // Finding the prefix at position 0 is a "starts with" check; the rest of the name differs
        // from run to run and is matched below.
        EXPECT_EQ(text->text.rfind("Screenshot saved: " + pictures.string() + "/ondrivel-", 0), 0u)
            << text->text;
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(pictures)) {
        const std::string name = e.path().filename().string();
        names.insert(name);
        // The -2 is optional: it appears when both shots get the same digits, and is absent when
        // the digits already differ.
        EXPECT_TRUE(std::regex_match(name, std::regex("ondrivel-[0-9]{8}-[0-9]{6}(-2)?\\.png")))
            << name;
        std::string error;
        // Reading the file back shows that it is a whole PNG of the window's size and not merely a
        // name in the folder.
        const auto img = read_png(e.path(), error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width, 480);
        EXPECT_EQ(img->height, 270);
    }
    EXPECT_EQ(names.size(), 2u);  // one file per press, the second never over the first
    fs::remove_all(dir);
}

// A key rebinding waiting on the settings screen does not take F12: the picture is saved and the
// wait goes on for a key to put there.
TEST(F12ScreenshotTest, WorksWhileARebindingWaitsAndIsNotTakenForTheAction) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const fs::path dir = test::make_temp_dir("ondrivel-f12-rebind");
    const fs::path pictures = dir / "pictures";
    {
        DesktopSession::Options so = test::test_window(480, 270);
        so.screenshot_dir = pictures;
        test::GameWindow w(test::game_options(dir), so);
        ASSERT_TRUE(w.session) << w.error;
        Engine& engine = w.engine();
        engine.load_scene_now(1);
        auto frame = [&] {
            w.run_frame();
            w.session->present();
        };
        frame();
        // Both are needed: the screen starts the wait and names the slot, while the settings
        // service tells whether a wait is on and holds the bindings.
        auto* screen = engine.find_component<SettingsScreen>();
        Settings* settings = engine.service<Settings>();
        ASSERT_TRUE(screen && settings);
        screen->Open();
        screen->show_page(SettingsScreen::Page::Controls);
        // start_key_capture() takes the table's entry and not the bare action, so the entry for
        // the brake is looked up. Slot 0 is shown as "Key brake 1", counted from 1.
        for (const KeyAction& a : key_actions())
            if (a.action == Action::Brake) screen->start_key_capture(a, 0);
        // A frame after each half, so that the game handles the press before the release is
        // queued.
        auto tap = [&](SDL_Keycode key) {
            push_key(key, true);
            frame();
            push_key(key, false);
            frame();
        };
        tap(SDLK_F12);
        EXPECT_EQ(settings->capturing(), Settings::Capture::Key) << "F12 ended the wait";
        EXPECT_EQ(screen->capturing_slot(), "Key brake 1");
        // bound_key() goes from a default key to the one now in its place, so "Space" giving
        // "Space" means the brake has not moved, and F12 still has its own job.
        EXPECT_EQ(test::bound_key(settings->current(), "Space"), "Space");
        EXPECT_EQ(test::bound_key(settings->current(), "F12"), "F12");
        // An ordinary key does end the wait, and takes the place of Space; this shows the wait was
        // still working after F12.
        tap(SDLK_b);
        EXPECT_EQ(settings->capturing(), Settings::Capture::None);
        EXPECT_EQ(test::bound_key(settings->current(), "Space"), "B");
    }
    int shots = 0;
    // Iterating over a folder that does not exist throws, so the check lets a run without any
    // picture fail on the count of 0.
    if (fs::exists(pictures))
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(pictures)) ++shots;
    // One picture from F12, and none from the B that was taken for the brake.
    EXPECT_EQ(shots, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
