/*
 * Shows a replay in a desktop window and lets the viewer pause it or change its speed. Each turn
 * of the loop gathers the viewer's keys through a tap, adds the real time passed, times the speed,
 * to a balance, and flies as many recorded frames as that balance covers. The player alone feeds
 * the flight's input, so the viewer's speed changes when frames are flown but not what is in them.
 * Builds without a desktop get a version that only reports that there is no window.
 */
#include "app/replay_window.h"

#include <chrono>
#include <cstdio>
#include <ostream>

#include "app/flight_transcript.h"
#include "app/game_runtime.h"
#include "app/replay_player.h"
#include "platform/ui.h"
#include "progress/FlightTime.h"
#if ONDRIVEL_HAVE_DESKTOP
#include "desktop/desktop_session.h"
#include "ui/theme.h"
#include "ui/ui_system.h"
#endif

namespace ondrivel {

#if ONDRIVEL_HAVE_DESKTOP

namespace {

// Between the window's events and the flight: every key, button, stick and touch of the
// viewer is kept out, and P, Escape, 1, 2 and 4 drive the viewer.
class ViewerKeys : public InputFeedTap {
  public:
    bool pause_pressed = false, quit_pressed = false;
    int speed = 0;  // asked for this frame; 0 none
    bool key(Key key, bool pressed) override {
        // Releases are ignored, so holding or letting go of a key does not toggle the pause again.
        if (!pressed) return false;
        const std::string_view name = key_name(key);
        if (name == "P") pause_pressed = true;
        if (name == "Escape") quit_pressed = true;
        if (name == "1" || name == "Keypad 1") speed = 1;
        if (name == "2" || name == "Keypad 2") speed = 2;
        if (name == "4" || name == "Keypad 4") speed = 4;
        return false;
    }
    bool pad_button(PadButton, bool) override { return false; }
    bool pad_axis(PadAxis, float) override { return false; }
    bool pad_released() override { return false; }
    bool touch(int, TouchPhase, Vec2) override { return false; }
};

// After the end the bar gives the recorded outcome; before it, "PAUSED" or the speed, such as ×2,
// and what Escape does in that state.
std::string bar_text(const ReplayPlayer& player, bool paused, int speed) {
    const ReplayHeader& h = player.replay().header;
    std::string s = "REPLAY   level " + std::to_string(h.level) + "   " +
                    flight_time_text(player.flight_time()) + "    ";
    if (player.finished())
        s += std::string(outcome_name(player.replay().result.outcome)) +
             ": flown to the end    Esc closes";
    else
        s += std::string(paused ? "PAUSED" : "\u00d7" + std::to_string(speed)) +
             "    P pause   1 2 4 speed   Esc " + (paused ? "goes on" : "pauses");
    return s;
}

}  // namespace

ReplayWindowEnd show_replay_in_window(GameRuntime& runtime, ReplayPlayer& player,
                                      TranscriptPrinter& printer, std::ostream& err) {
    Engine& engine = runtime.engine();
    const ReplayHeader& h = player.replay().header;
    DesktopSession::Options so;
    so.window.title = "Ondrivel replay: level " + std::to_string(h.level);
    so.window.width = h.screen_width;
    so.window.height = h.screen_height;
    // The flight's touches land where they landed on the recorded screen.
    so.window.resizable = false;
    // The recording carries the flight's own pauses as AppPaused events, so a change of the
    // window's focus must add none.
    so.pause_on_focus_loss = false;
    std::string error;
    auto session = DesktopSession::open(engine, so, error);
    if (!session) {
        err << "ondrivel replay: " << error << '\n';
        return ReplayWindowEnd::NoWindow;
    }
    const Vec2 recorded(static_cast<float>(h.screen_width), static_cast<float>(h.screen_height));
    auto draw = [&] {
        const Vec2 d = session->drawable_size();
        session->renderer().render(engine, static_cast<int>(d.x), static_cast<int>(d.y));
    };
    // A strip along the bottom, under the flight's own readouts; it takes no touches.
    GameObject& bar_canvas = ui::canvas(engine, "ReplayBar", 2000);
    // The bar has to survive the scene load that may end the flight, because the loop goes on
    // writing to its label.
    engine.keep_across_loads(bar_canvas);
    GameObject& strip = ui::image(bar_canvas, "ReplayBarStrip", Vec2(0.5f, 0.0f), Vec2(0.0f, 0.0f),
                                  Vec2(1280.0f, 30.0f), theme::with_alpha(theme::kPanel, 0.8f));
    strip.get_component<UiImage>()->raycast_target = false;
    GameObject& bar = ui::label(strip, "ReplayBarText", "", Vec2(0.5f), Vec2(0.0f),
                                Vec2(1240.0f, 28.0f), 19.0f, theme::kAccent);
    Text* bar_label = bar.get_component<Text>();

    ViewerKeys keys;
    bool paused = false;
    int speed = 1;
    double owed = 0.0;  // recorded real seconds the viewer's clock has run ahead of the flight
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!engine.app().quit_requested()) {
        keys = ViewerKeys{};
        // The tap is in place only while the window's events are read. It must be off before
        // player.step(), which feeds the recorded keys and touches into this same Input.
        engine.input().set_feed_tap(&keys);
        session->begin_frame();
        engine.input().set_feed_tap(nullptr);
        // Escape closes the viewer only once the flight is over; before that it toggles the pause
        // just as P does.
        if (keys.quit_pressed && player.finished()) break;
        if (keys.pause_pressed || keys.quit_pressed) paused = !paused;
        if (keys.speed) speed = keys.speed;
        // The window's size is the picture's; hit tests stay on the recorded screen's.
        runtime.ui().set_screen_size(recorded);
        const auto now = clock::now();
        // A long stall counts as at most a quarter of a second, so at speed 4 one turn adds no
        // more than 1 s to the balance.
        const double elapsed = std::min(0.25, std::chrono::duration<double>(now - last).count());
        last = now;
        if (!paused && !player.finished()) owed += elapsed * speed;
        // As many recorded frames as the time owed holds; only the last is drawn.
        int due = 0;
        double sum = 0.0;
        const auto& frames = player.replay().frames;
        // With 0.04 s owed and frames of 0.016 s, two fit (0.032) and a third would not (0.048),
        // so two are flown and 0.008 s stays owed. At most 16 frames are flown in one turn.
        while (!paused && due < 16 && player.frames_flown() + due < frames.size() &&
               sum + frames[player.frames_flown() + due].seconds <= owed) {
            sum += frames[player.frames_flown() + due].seconds;
            ++due;
        }
        // With every frame flown, one more step() is needed for the player to close its transcript
        // and report that it has finished.
        if (!paused && !player.finished() && player.frames_flown() >= frames.size()) player.step();
        if (bar_label) bar_label->text = bar_text(player, paused, speed);
        for (int i = 0; i < due && !player.finished(); ++i) {
            // The frames before the last run without a renderer, so catching up at a higher speed
            // does not cost a picture each.
            engine.set_renderer(i == due - 1 ? std::function<void()>(draw) : nullptr);
            // Taken off before step(), which moves frames_flown() on to the next frame.
            owed -= frames[player.frames_flown()].seconds;
            player.step();
            printer.release_if_saved();
        }
        printer.flush();
        // When no frame was due, none has drawn this turn, so the picture is drawn here. After the
        // end it is drawn again with the outcome in the bar.
        if (due == 0 || player.finished()) {
            if (bar_label) bar_label->text = bar_text(player, paused, speed);
            draw();
        }
        // The renderer refers to this function's session, so it must not stay in the engine after
        // the loop.
        engine.set_renderer(nullptr);
        session->present();
        engine.frame_shown();
    }
    if (GameObject* c = &bar_canvas) engine.destroy(*c);
    // A window closed after the end still counts as Flown, so replay_command() goes on to its
    // verdict.
    return player.finished() ? ReplayWindowEnd::Flown : ReplayWindowEnd::Closed;
}

#else

ReplayWindowEnd show_replay_in_window(GameRuntime&, ReplayPlayer&, TranscriptPrinter&,
                                      std::ostream& err) {
    // NoWindow makes replay_command() return 2, as when a window cannot be opened.
    err << "ondrivel replay: this build has no window; run it without --window\n";
    return ReplayWindowEnd::NoWindow;
}

#endif

}  // namespace ondrivel
