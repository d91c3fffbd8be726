#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless_app.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"

namespace ondrivel {
namespace {

TEST(InputTest, KeyIsDownForExactlyOneFrame) {
    Input in;
    in.feed_key("Escape", true);
    EXPECT_FALSE(in.back_pressed());  // not before the frame starts
    in.begin_frame();
    EXPECT_TRUE(in.back_pressed());
    EXPECT_TRUE(in.key_held(Key::Escape));
    in.feed_key("Escape", true);  // key repeat
    in.begin_frame();
    EXPECT_FALSE(in.key_down(Key::Escape));
    EXPECT_TRUE(in.key_held(Key::Escape));
    in.feed_key("Escape", false);
    in.begin_frame();
    EXPECT_FALSE(in.key_held(Key::Escape));
}

TEST(InputTest, AnOverlayTakesKeysAndTouchesFromTheGameAndGivesThemBackAFrameLater) {
    Input in;
    in.feed_key("Up", true);
    in.begin_frame();
    ASSERT_TRUE(in.key_held(Key::Up));
    in.take_for_overlay(true);  // at once, mid-frame
    EXPECT_FALSE(in.key_held(Key::Up));

    in.feed_key("Escape", true);
    in.feed_key("P", true);
    in.feed_touch_down(0, Vec2(10, 10));
    in.begin_frame();
    EXPECT_FALSE(in.back_pressed());
    EXPECT_FALSE(in.key_down(Key::P));
    EXPECT_FALSE(in.pressed(Action::Pause));
    EXPECT_TRUE(in.keys_down().empty());
    EXPECT_EQ(in.touch_count(), 0);
    // The overlay and the UI still read them.
    EXPECT_TRUE(in.raw_key_down(Key::Escape));
    EXPECT_TRUE(in.raw_pressed(Action::Back));
    EXPECT_EQ(in.raw_touches().size(), 1u);

    // The frame that gives back still belongs to the overlay; the next one to the game, with
    // only the keys still held and no stale presses.
    in.take_for_overlay(false);
    EXPECT_FALSE(in.back_pressed());
    EXPECT_FALSE(in.key_held(Key::Up));
    in.begin_frame();
    EXPECT_FALSE(in.taken_by_overlay());
    EXPECT_FALSE(in.back_pressed());
    EXPECT_TRUE(in.key_held(Key::Up));
    EXPECT_TRUE(in.key_held(Key::Escape));
    EXPECT_EQ(in.touch_count(), 1);

    // Giving back with nothing taken changes nothing; taking again cancels a pending give-back.
    in.take_for_overlay(false);
    in.begin_frame();
    EXPECT_TRUE(in.key_held(Key::Up));
    in.take_for_overlay(true);
    in.take_for_overlay(false);
    in.take_for_overlay(true);
    in.begin_frame();
    EXPECT_TRUE(in.taken_by_overlay());
    EXPECT_FALSE(in.key_held(Key::Up));
}

TEST(InputTest, AxesKeepTheirValuesUntilWritten) {
    Input in;
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    in.set_axis("Horizontal", -0.5f);
    in.set_button("Fire1", true);
    for (int i = 0; i < 3; ++i) in.begin_frame();
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
    EXPECT_TRUE(in.button("Fire1"));
}

// Names are remembered by where the caller's text lies: the same buffer holding another name
// (a reused string, a shorter or longer one, an unknown one) must read that name's value.
TEST(InputTest, ANameReadFromAReusedBufferReadsWhatTheBufferNowSays) {
    Input in;
    in.set_axis("Horizontal", 0.25f);
    in.set_axis("Vertical", -0.75f);
    in.set_axis("Mouse Y", 0.5f);
    in.set_button("Fire1", true);
    char buf[32] = "Horizontal";
    EXPECT_EQ(in.axis(buf), 0.25f);
    EXPECT_EQ(in.axis(buf), 0.25f);  // answered from what it remembered
    std::strcpy(buf, "Vertical");
    EXPECT_EQ(in.axis(buf), -0.75f);
    std::strcpy(buf, "Verticax");  // same length, one byte off: unknown
    EXPECT_EQ(in.axis(buf), 0.0f);
    std::strcpy(buf, "Mouse Y");
    EXPECT_EQ(in.axis(std::string_view(buf, 5)), 0.0f);  // "Mouse" is no axis
    EXPECT_EQ(in.axis(buf), 0.5f);
    in.set_axis(buf, -0.125f);  // written through the remembered entry
    EXPECT_EQ(in.axis("Mouse Y"), -0.125f);
    std::strcpy(buf, "Fire1");
    EXPECT_TRUE(in.button(buf));
    EXPECT_EQ(in.axis(buf), 0.0f);  // buttons and axes apart
    std::string s = "Vertical";
    EXPECT_EQ(in.axis(s), -0.75f);
    s = "Horizontal";
    EXPECT_EQ(in.axis(s), 0.25f);
}

// Warnings in `lines` that name `name` in quotes.
int warnings_naming(const std::vector<std::string>& lines, const std::string& name) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("warning:", 0) == 0 && l.find("\"" + name + "\"") != std::string::npos;
    }));
}

TEST(InputTest, UnknownNamesReadZeroAndAreLoggedOncePerName) {
    std::vector<std::string> lines;
    Log log;
    log.set_echo_to_stderr(false);
    log.set_capture(&lines);
    Input in;
    in.set_log(&log);

    EXPECT_EQ(in.axis("Horizonal"), 0.0f);
    in.set_axis("Horizonal", 0.7f);  // not stored either
    EXPECT_EQ(in.axis("Horizonal"), 0.0f);
    in.set_button("Fire 1", true);
    EXPECT_FALSE(in.button("Fire 1"));
    EXPECT_EQ(warnings_naming(lines, "Horizonal"), 1);
    EXPECT_EQ(warnings_naming(lines, "Fire 1"), 1);
    EXPECT_EQ(lines.size(), 2u);

    // Known names, built in or declared, read what was written and log nothing.
    in.declare("Rudder");
    for (const char* name : {"Horizontal", "vert", "Vertical", "Mouse X", "Rudder"}) {
        in.set_axis(name, -0.25f);
        EXPECT_EQ(in.axis(name), -0.25f) << name;
    }
    in.set_button("Fire1", true);
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_TRUE(in.declared("Rudder"));
    EXPECT_FALSE(in.declared("Horizonal"));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(InputTest, TouchPhasesAndMovement) {
    Input in;
    in.feed_touch_down(0, Vec2(100, 100));
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.begin_frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.feed_touch_move(0, Vec2(110, 95));
    in.feed_touch_move(0, Vec2(120, 90));
    in.begin_frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].delta, Vec2(20, -10));
    in.feed_touch_up(0, Vec2(120, 90));
    in.feed_touch_move(7, Vec2(1, 1));  // never began: ignored
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputTest, PressAndReleaseBetweenTwoFramesAreBothSeen) {
    Input in;
    in.feed_touch_down(0, Vec2(10.0f, 20.0f));
    in.feed_touch_up(0, Vec2(12.0f, 20.0f));
    in.feed_touch_down(1, Vec2(50.0f, 50.0f));  // another finger, held
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(10.0f, 20.0f));
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[0].position, Vec2(12.0f, 20.0f));
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::Stationary);
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].id, 1);
    // Two taps of one finger between two frames come out one after the other.
    in.feed_touch_down(2, Vec2(1.0f));
    in.feed_touch_up(2, Vec2(1.0f));
    in.feed_touch_down(2, Vec2(3.0f));
    in.feed_touch_up(2, Vec2(3.0f));
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                   TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        in.begin_frame();
        auto it = std::find_if(in.touches().begin(), in.touches().end(),
                               [](const Touch& t) { return t.id == 2; });
        ASSERT_NE(it, in.touches().end());
        EXPECT_EQ(it->phase, phase);
    }
}

TEST(AppTest, OnlyWebAndStoreUrlsOpen) {
    HeadlessApp app;
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.Korvane.Ondrivel", true},
        {"http://example.org", true},
        {"market://details?id=x", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app.open_url(c.url), c.opens) << c.url;
    EXPECT_EQ(app.opened_urls().size(), 4u);
    EXPECT_EQ(app.reachability(), Reachability::ViaLocalArea);
    app.set_reachability(Reachability::NotReachable);
    EXPECT_EQ(app.reachability(), Reachability::NotReachable);
}

TEST(InputTest, HoverPointerShowsFromTheNextFrame) {
    Input in;
    EXPECT_FALSE(in.pointer_present());
    in.feed_pointer(Vec2(10, 20));
    EXPECT_FALSE(in.pointer_present());
    in.begin_frame();
    EXPECT_TRUE(in.pointer_present());
    EXPECT_EQ(in.pointer_position(), Vec2(10, 20));
    in.begin_frame();  // no news: it stays where it was
    EXPECT_EQ(in.pointer_position(), Vec2(10, 20));
    in.feed_pointer(Vec2(30, 40));
    in.feed_pointer(Vec2(50, 60), false);  // left the window
    in.begin_frame();
    EXPECT_FALSE(in.pointer_present());
}

}  // namespace
}  // namespace ondrivel
