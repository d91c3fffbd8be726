// The controls help drawn in a real window at three sizes with the player's own keys, pad
// buttons and sticks: the box fits the window, every caption and key cap shows its letters
// inside its box, the notes end above the closing line, and the caps say where the player put
// each control (needs a display: run under xvfb-run; ONDRIVEL_KEEP_SHOTS=DIR keeps them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/game_window.h"
#include "mission/GameManager.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
#include "support/engine_fixture.h"
#include "support/image_checks.h"
#include "ui/text_layout.h"
#include "ui/ui_system.h"

namespace ondrivel::help_shots {
namespace {

namespace fs = std::filesystem;

using test::PixelRect;
using test::spread;

PixelRect pixels_of(const GameObject& o, int height) {
    const GameObject* c = &o;
    while (c && !c->get_component<Canvas>()) c = c->parent();
    const float s = c ? c->get_component<Canvas>()->scale_factor() : 1.0f;
    return test::pixels_of(o.get_component<RectTransform>()->canvas_rect(), s, height);
}

using ControlsHelpScreenshotTest = test::SizedWindowTest;

TEST_P(ControlsHelpScreenshotTest, ShowsThePlayersBindingsInsideItsBox) {
    const auto [width, height] = GetParam();
    std::ofstream(dir / "settings.json") << R"({"controls": {
        "keys": {"noseDown": ["I", "Up"], "brake": ["Left Shift"], "screenshot": ["F9"]},
        "pad": {"brake": "y", "back": "rightshoulder"},
        "padAxes": {"steer": "right", "throttle": "lefty", "throttleUp": "none"}}})";
    RuntimeOptions ro = test::game_options(dir);
    ro.settings = dir / "settings.json";
    test::GameWindow w(ro, test::test_window(width, height));
    ASSERT_TRUE(w.session) << w.error;
    w.runtime.prefs().set_int(prefkeys::ControlsHelpSeen, 1);
    Engine& engine = w.engine();
    auto& session = w.session;
    engine.load_scene_now(2);
    w.run_frame();
    session->present();
    ASSERT_NE(GameManager::Instance, nullptr);
    GameManager::Instance->ShowControlsHelp();
    w.run_frame();
    session->present();
    w.run_frame();
    const Image img = session->capture();
    session->present();
    ASSERT_EQ(img.width, width);
    test::keep_shot(
        img, "controls-help-" + std::to_string(width) + "x" + std::to_string(height) + ".png");

    GameObject* help = engine.find("ControlsHelp");
    ASSERT_TRUE(help && help->active_in_hierarchy());
    GameObject* box = help->find_child("Box");
    ASSERT_NE(box, nullptr);
    const PixelRect b = pixels_of(*box, height);
    EXPECT_GE(b.x0, 0);
    EXPECT_GE(b.y0, 0);
    EXPECT_LE(b.x1, width);
    EXPECT_LE(b.y1, height);

    // What each cap says, by its place: row name / cap name.
    auto cap_text = [&](const std::string& path) {
        GameObject* o = box->find_child(path);
        if (!o) return std::string("(no ") + path + ")";
        const Text* t = o->get_component_in_children<Text>();
        return t ? t->text : std::string("(no text)");
    };
    const struct {
        const char* path;
        const char* want;
    } caps[] = {
        {"Nose down (dive)/Key W", "I"},
        {"Nose down (dive)/Key \u2191", "\u2191"},
        {"Nose down (dive)/Pad 1", "R stick \u2191"},
        {"Bank and turn left/Pad 1", "R stick \u2190"},
        {"More power (hold)/Pad 1", "L stick \u2191"},
        {"Less power (hold)/Pad 1", "LT"},
        {"Less power (hold)/Pad 2", "L stick \u2193"},
        {"Brake/Key Space", "L Shift"},
        {"Brake/Pad 1", "A"},
        {"Brake/Pad 2", "Y"},
        {"Back, or quit/Pad 1", "RB"},
        {"Screenshot/Key F12", "F9"},
        {"Frame rate/Key F3", "F3"},
    };
    for (const auto& c : caps) EXPECT_EQ(cap_text(c.path), c.want) << c.path;
    // The throttle up has no trigger now: only its stick.
    GameObject* second = box->find_child("More power (hold)/Pad 2");
    EXPECT_TRUE(second && !second->active_self());

    int labels = 0;
    engine.visit_active([&](GameObject& o) {
        const Text* t = o.get_component<Text>();
        if (!t || t->text.empty() || !o.active_in_hierarchy()) return;
        const GameObject* up = &o;
        while (up && up != help) up = up->parent();
        if (!up) return;
        const PixelRect r = pixels_of(o, height);
        const int h = r.y1 - r.y0;
        const int mid0 = r.y0 + h / 4, mid1 = r.y1 - h / 4;
        EXPECT_GT(spread(img, r.x0, r.y0, r.x1, r.y1), 0.01f)
            << "\"" << t->text << "\" shows nothing";
        EXPECT_TRUE(layout_text(*w.runtime.ui().font(), *t,
                                o.get_component<RectTransform>()->canvas_rect().size())
                        .fits)
            << "\"" << t->text << "\" does not fit its box";
        // Inside the help's box.
        EXPECT_GE(r.x0, b.x0) << t->text;
        EXPECT_LE(r.x1, b.x1) << t->text;
        EXPECT_GE(r.y0, b.y0) << t->text;
        EXPECT_LE(r.y1, b.y1) << t->text;
        // A label of its own (not a cap's letters) keeps its text from spilling sideways.
        if ((o.parent() == box || o.name() == "Action") && r.x0 > b.x0 + 4) {
            EXPECT_LT(spread(img, r.x0 - 3, mid0, r.x0 - 1, mid1), 0.02f)
                << "\"" << t->text << "\" spills left";
        }
        ++labels;
    });
    EXPECT_GT(labels, 30);

    // The notes end above the closing line, with a plain strip between them.
    GameObject* notes = box->find_child("Notes");
    GameObject* close = box->find_child("Close");
    ASSERT_TRUE(notes && close);
    const PixelRect n = pixels_of(*notes, height), c = pixels_of(*close, height);
    EXPECT_LE(n.y1, c.y0) << "the notes run into the closing line";
    EXPECT_LT(spread(img, c.x0 + 10, c.y0 - 3, c.x1 - 10, c.y0 - 1), 0.02f)
        << "something is drawn just above the closing line";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControlsHelpScreenshotTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(800, 600),
                                           std::make_pair(2560, 1080)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace ondrivel::help_shots
