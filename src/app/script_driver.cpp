/*
 * Runs a parsed script against the engine one frame at a time, and holds the command that sets
 * such a run up. script_command checks the options, reads and parses the script, builds the
 * runtime and then loops: before_frame says whether a frame is due, the loop runs it and asks
 * again. Between two frames before_frame lifts the keys that are due, settles the current wait and
 * runs commands until one sets wait_ or fails. A failed command goes through fail, which ends the
 * run, and exit_code carries the result back to the command line.
 */
#include "app/script_driver.h"

#include "platform/files.h"

#include "mission/GameManager.h"
#include "objectives/BotPilot.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/cli.h"
#include "app/command_tables.h"
#include "app/flight_recorder.h"
#include "app/flight_transcript.h"
#include "app/game_runtime.h"
#include "app/trace_lines.h"
#include "engine/headless_runner.h"
#include "engine/parse_number.h"
#include "platform/time.h"
#include "platform/ui.h"
#if ONDRIVEL_HAVE_DESKTOP
#include "desktop/desktop_session.h"
#include "desktop/screenshot.h"
#include "engine/headless_app.h"
#include "render/png_file.h"
#include "ui/ui_system.h"
#endif

namespace ondrivel {

namespace {

using Kind = ScriptCommand::Kind;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Why `o` is not shown: itself or the first inactive object above it.
std::string hidden_because(const GameObject& o) {
    if (!o.active_self()) return "'" + o.name() + "' is inactive";
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (!p->active_self())
            return "'" + o.name() + "' is hidden: '" + p->name() + "' is inactive";
    return "'" + o.name() + "' is inactive";
}

}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, UiSystem* ui, Script script, std::ostream& out,
                           std::ostream& err, Screenshot screenshot)
    : engine_(engine),
      ui_(ui),
      script_(std::move(script)),
      out_(out),
      err_(err),
      screenshot_(std::move(screenshot)) {}

// Sets finished_ as well as the exit code, so the next before_frame returns false without touching
// the rest of the script. Callers must still return false themselves to stop the command loop.
void ScriptDriver::fail(const ScriptCommand& c, const std::string& found) {
    err_ << script_.file << ":" << c.line << ": " << c.source << ": " << found << '\n';
    exit_code_ = 1;
    finished_ = true;
}

bool ScriptDriver::before_frame() {
    if (finished_) return false;
    if (!begun_) {
        // One frame first, so the scene's start steps have run before line 1 looks at it.
        begun_ = true;
        // If the game has already asked to quit there is no frame to run, so control falls through
        // to the commands at once.
        if (!engine_.app().quit_requested()) return true;
    }
    // The key pressed for the last frame goes up in this one.
    if (release_key_) {
        feed(*release_key_, false);
        release_key_.reset();
    }
    const Time& t = engine_.time();
    // Due keys go up before the wait is settled and before any command runs. After "hold Left 3"
    // and "wait 3", the line after the wait therefore already finds Left fed as up. An `until` of
    // 0 is skipped here and ends only through a release or a new hold.
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->until > 0.0 && t.time() >= it->until) {
            feed(it->key, false);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    // Read once before the switch: a quit ends a game or real wait early, because the frames it
    // counts on will not come.
    const bool quit = game_quit();
    switch (wait_) {
        case Wait::None:
            break;
        case Wait::Frame:
            wait_ = Wait::None;
            break;
        case Wait::Game:
            // Under a full-screen ad the game's clock is held: the player's wait goes on in
            // real seconds, as it would on a phone where the ad stops the game.
            if (t.held()) {
                // Moving the target back by the real time passed lets the wait run down while the
                // game clock stands still. The step is capped at kMaxFrameTime, so one very long
                // frame cannot use up the whole wait. Resetting stalled_since_ keeps an ad from
                // counting as a stall.
                until_ -= std::min(t.unscaled_delta_time(), Time::kMaxFrameTime);
                stalled_since_ = t.real_time();
            }
            // Any advance of the game clock restarts the stall count, so slow motion at a time
            // scale of 0.1 never fails here, however long it takes. Only a clock that has stood
            // still for more than kStallSeconds of real time does.
            if (t.time() > stalled_at_) {
                stalled_at_ = t.time();
                stalled_since_ = t.real_time();
            }
            if (quit || t.time() >= until_) {
                wait_ = Wait::None;
            } else if (t.real_time() - stalled_since_ > kStallSeconds) {
                std::ostringstream found;
                found << "game time stood at " << t.time() << " s (time scale " << t.time_scale()
                      << "); use wait-real while the game is paused";
                // waiting_on_ points into script_.commands, which is not changed while the driver
                // runs, so the message can still name the wait line many frames later.
                fail(*waiting_on_, found.str());
                return false;
            } else {
                return true;
            }
            break;
        case Wait::Real:
            if (quit || t.real_time() >= until_) {
                wait_ = Wait::None;
            } else {
                return true;
            }
            break;
    }
    while (next_ < script_.commands.size()) {
        // next_ moves on before the command runs, so a command that starts a wait is not run again
        // when the wait is over. Commands that set no wait run back to back in the same gap
        // between frames: "axis Vertical 1" followed by an expect line is checked before the game
        // has had a frame to react.
        const ScriptCommand& c = script_.commands[next_++];
        if (!run_command(c)) return false;  // failed
        if (wait_ != Wait::None) {
            // After a quit no frame can pass, so the wait is dropped and the remaining lines still
            // run, which lets a script check the state the game quit in.
            if (game_quit()) {
                wait_ = Wait::None;
                continue;
            }
            return true;
        }
    }
    finished_ = true;
    return false;
}

void ScriptDriver::feed(const ScriptKey& key, bool down) {
    Input& in = engine_.input();
    if (key.pad)
        in.feed_pad_button(*key.pad, down);
    else
        in.feed_key(key.key, down);
}

// Asked several times per call of before_frame and on every later one; quit_noted_ keeps the note
// to a single line of output.
bool ScriptDriver::game_quit() {
    if (!engine_.app().quit_requested()) return false;
    if (!quit_noted_) {
        quit_noted_ = true;
        out_ << script_.file << ": the game quit; no more frames run\n";
    }
    return true;
}

bool ScriptDriver::run_command(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Wait:
        case Kind::WaitReal:
            start_wait(c);
            return true;
        case Kind::Press:
        case Kind::Hold:
        case Kind::Release:
            run_key(c);
            return true;
        case Kind::Click:
            return run_click(c);
        case Kind::Axis:
        case Kind::Button:
            return set_control(c);
        case Kind::Autopilot:
            return take_controls(c);
        case Kind::ExpectActive:
        case Kind::ExpectInactive:
        case Kind::ExpectText:
        case Kind::ExpectPref:
        case Kind::ExpectScene:
            return run_expectation(c);
        case Kind::Screenshot:
            return take_screenshot(c);
    }
    return true;
}

void ScriptDriver::start_wait(const ScriptCommand& c) {
    const Time& t = engine_.time();
    waiting_on_ = &c;
    if (c.kind == Kind::WaitReal) {
        // The clock is a sum of frame steps, and rounding can leave it a hair below the exact
        // target. The 1e-9 allowance keeps "wait 1" at 60 steps of 1/60 s from costing a 61st
        // frame.
        until_ = t.real_time() + c.number - 1e-9;
        wait_ = c.number > 0.0 ? Wait::Real : Wait::Frame;
        return;
    }
    // A slowed clock gets there in the end; a stopped one never does.
    until_ = t.time() + c.number - 1e-9;
    // The stall count starts from now; values left by an earlier wait could make this one fail too
    // soon.
    stalled_at_ = t.time();
    stalled_since_ = t.real_time();
    wait_ = c.number > 0.0 ? Wait::Game : Wait::Frame;
}

void ScriptDriver::run_key(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Press:
            feed(c.key, true);
            // The key goes up at the start of the next before_frame, after exactly one frame has
            // seen it down. Setting Wait::Frame is what makes that frame run before the next line.
            release_key_ = c.key;
            wait_ = Wait::Frame;
            break;
        case Kind::Hold: {
            // Held again: it stays down, now until the new time.
            const bool held = std::erase_if(held_, [&](const Held& h) { return h.key == c.key; });
            if (!held) feed(c.key, true);
            const double now = engine_.time().time();
            held_.push_back({c.key, c.number > 0.0 ? now + c.number - 1e-9 : 0.0});
            break;
        }
        default:
            // Release drops the timed entry too; otherwise the key would be fed up again when its
            // time came, cutting short a later press of the same key.
            std::erase_if(held_, [&](const Held& h) { return h.key == c.key; });
            feed(c.key, false);
            break;
    }
}

bool ScriptDriver::run_click(const ScriptCommand& c) {
    if (!ui_) {
        fail(c, "this run has no user interface");
        return false;
    }
    const UiClickResult r = ui_->click(c.name);
    if (!r.clicked) {
        // What could be clicked instead, to make a script easy to mend.
        std::string shown;
        int n = 0;
        // At most 12 names are listed, then "...". After the loop n is zero only when nothing was
        // pressable, which picks the wording of the message.
        for (Button* b : ui_->pressable_buttons()) {
            if (n == 12) {
                shown += ", ...";
                break;
            }
            shown += (n++ ? ", " : "") + b->game_object().name();
        }
        fail(c, r.problem + (n ? " (pressable: " + shown + ")" : " (nothing is pressable)"));
        return false;
    }
    // Reached only when the click landed, so the recording holds no click that missed.
    if (auto* recorder = engine_.service<FlightRecorder>()) recorder->clicked(c.name);
    wait_ = Wait::Frame;
    return true;
}

bool ScriptDriver::set_control(const ScriptCommand& c) {
    Input& in = engine_.input();
    const bool axis = c.kind == Kind::Axis;
    // Checked first so that a misspelt name fails on its own line instead of leaving the script to
    // fail later at some expectation. No wait is set: several controls can be changed before the
    // same frame.
    if (!in.declared(c.name)) {
        fail(c, std::string(axis ? "no axis" : "no button") + " named '" + c.name + "'");
        return false;
    }
    if (axis)
        in.set_axis(c.name, static_cast<float>(c.number));
    else
        in.set_button(c.name, c.number != 0.0);
    return true;
}

bool ScriptDriver::take_controls(const ScriptCommand& c) {
    // The test pilot takes the controls of the mission's aeroplane.
    GameObject* plane = GameManager::Instance ? GameManager::Instance->CurrentPlane.get() : nullptr;
    if (!plane) {
        fail(c, "no mission is being flown");
        return false;
    }
    // A second "autopilot on" for the same aeroplane passes and adds nothing.
    if (plane->get_component<BotPilot>()) return true;
    // A recorded flight keeps what the pilot writes.
    if (auto* recorder = engine_.service<FlightRecorder>())
        recorder->add_test_pilot(*plane, [](GameObject& p) { p.add_component<BotPilot>(); });
    else
        plane->add_component<BotPilot>();
    return true;
}

bool ScriptDriver::run_expectation(const ScriptCommand& c) {
    std::string found;
    bool ok = false;
    switch (c.kind) {
        case Kind::ExpectText:
            ok = check_text(c, found);
            break;
        case Kind::ExpectPref:
            ok = check_pref(c, found);
            break;
        case Kind::ExpectScene:
            // The parser keeps the index between 0 and INT_MAX, so the cast from double is exact.
            ok = engine_.scene_index() == static_cast<int>(c.number);
            if (!ok)
                found = "scene " + std::to_string(engine_.scene_index()) + " (\"" +
                        engine_.scene_name() + "\") is loaded";
            break;
        default:
            ok = check_active(c, c.kind == Kind::ExpectActive, found);
            break;
    }
    if (!ok) fail(c, found);
    return ok;
}

bool ScriptDriver::take_screenshot(const ScriptCommand& c) {
    // Without a screenshot function the line passes with a note, so one script can serve both
    // headless and windowed runs.
    if (!screenshot_) {
        out_ << script_.file << ":" << c.line
             << ": screenshot skipped: headless run (use --window)\n";
        return true;
    }
    std::string error;
    if (!screenshot_(c.name, error)) {
        fail(c, "no screenshot: " + error);
        return false;
    }
    return true;
}

// Names need not be unique. With one active and one inactive Panel, expect-active passes and
// expect-inactive fails, since a single active one decides both. A name that no object has fails
// either way, so expect-inactive does not pass on a typing mistake.
bool ScriptDriver::check_active(const ScriptCommand& c, bool want_active,
                                std::string& found) const {
    const GameObject* active = nullptr;
    const GameObject* inactive = nullptr;
    engine_.visit_all([&](GameObject& o) {
        if (o.name() != c.name) return;
        if (o.active_in_hierarchy()) {
            if (!active) active = &o;
        } else if (!inactive) {
            inactive = &o;
        }
    });
    if (!active && !inactive) {
        found = "no object named '" + c.name + "'";
        return false;
    }
    if (want_active && !active) {
        found = hidden_because(*inactive);
        return false;
    }
    if (!want_active && active) {
        found = "'" + c.name + "' is active";
        return false;
    }
    return true;
}

bool ScriptDriver::check_text(const ScriptCommand& c, std::string& found) const {
    std::vector<const Text*> labels;
    bool any = false;
    // Shown objects first, so a hidden copy of the same name does not decide.
    for (bool shown : {true, false}) {
        engine_.visit_all([&](GameObject& o) {
            if (o.name() != c.name || o.active_in_hierarchy() != shown) return;
            any = true;
            if (auto* t = o.get_component_in_children<Text>(true)) labels.push_back(t);
        });
    }
    if (!any) {
        found = "no object named '" + c.name + "'";
        return false;
    }
    if (labels.empty()) {
        found = "'" + c.name + "' has no label";
        return false;
    }
    for (const Text* t : labels)
        if (t->text == c.value) return true;
    // Labels of shown objects were collected first, so the message quotes one of those if there is
    // any.
    const Text* first = labels.front();
    found = "'" + c.name + "' reads " + quoted(first->text);
    if (!first->game_object().active_in_hierarchy()) found += " (not shown)";
    return false;
}

bool ScriptDriver::check_pref(const ScriptCommand& c, std::string& found) const {
    const Prefs& p = engine_.prefs();
    const std::string& key = c.name;
    // Two different fallbacks tell a stored value of that type from an absent one.
    const std::int32_t i1 = p.get_int(key, INT32_MIN), i2 = p.get_int(key, INT32_MAX);
    if (i1 == i2) {
        long long want = 0;
        if (parse_number(c.value, want) && want == i1) return true;
        found = key + " is " + std::to_string(i1);
        return false;
    }
    const float f1 = p.get_float(key, -1.0f), f2 = p.get_float(key, 1.0f);
    if (f1 == f2) {
        double want = 0.0;
        // The tolerance is 1e-4 for values up to 1 and grows with larger ones: an expected 5000
        // accepts a difference of 0.5. It absorbs the rounding of a decimal such as 0.1 to a
        // float.
        if (parse_number(c.value, want) &&
            std::abs(want - f1) <= 1e-4 * std::max(1.0, std::abs(want)))
            return true;
        std::ostringstream s;
        s << key << " is " << f1;
        found = s.str();
        return false;
    }
    const std::string s1 = p.get_string(key, "\x01"), s2 = p.get_string(key, "\x02");
    if (s1 == s2) {
        if (s1 == c.value) return true;
        found = key + " is the text " + quoted(s1);
        return false;
    }
    found = key + " is not stored";
    return false;
}

namespace {

#if ONDRIVEL_HAVE_DESKTOP
// `real_time`: each frame gets the time it took, as in play; otherwise fixed steps as headless,
// so the same script flies the same path (and a real-time wait counts those steps).
int run_in_window(GameRuntime& runtime, Script script, const std::filesystem::path& data_dir,
                  const ScriptArgs& args, std::ostream& out, std::ostream& err) {
    Engine& engine = runtime.engine();
    const bool real_time = args.real_time;
    DesktopSession::Options so;
    if (args.width > 0) {
        so.window.width = args.width;
        so.window.height = args.height;
    }
    so.pause_on_focus_loss = false;  // a script runs on whatever has the focus
    // F12, pressed by the script or by whoever watches the window, saves a picture as in play.
    so.screenshot_dir = screenshot_folder(data_dir);
    std::string error;
    auto session = DesktopSession::open(engine, so, error);
    if (!session) {
        err << "ondrivel script: " << error << '\n';
        return 2;
    }
    // Screenshots show the frame just drawn, before it is presented.
    ScriptDriver driver(engine, &runtime.ui(), std::move(script), out, err,
                        [&](const std::string& file, std::string& why) {
                            return write_png(session->capture(), file, why);
                        });
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    bool first = true;
    while (driver.before_frame()) {
        session->begin_frame();
        const auto now = clock::now();
        // The first frame has no earlier one to be measured against, so it takes the fixed step
        // even in real time.
        engine.frame(first || !real_time ? HeadlessRunner::kFrameSeconds
                                         : std::chrono::duration<double>(now - last).count());
        first = false;
        last = now;
        session->present();
    }
    return driver.exit_code();
}
#endif

}  // namespace

namespace {
constexpr std::uintmax_t kMaxScriptBytes = 1u << 20;
}  // namespace

int script_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    // Shared with the option table, which fills it during parse; the fields are meaningful only
    // after that has succeeded.
    const auto args = std::make_shared<ScriptArgs>();
    const OptionTable table = script_table(args);
    std::string wrong;
    if (!table.parse(cl.args, wrong)) {
        err << "ondrivel script: " << wrong << '\n';
        return 2;
    }
    const std::string file = args->file;
    const bool window = args->window;
    if (args->width > 0 && !window) {
        err << "ondrivel script: --size needs --window\n";
        return 2;
    }
    if (args->real_time && !window) {
        err << "ondrivel script: --real-time needs --window (headless runs take fixed steps)\n";
        return 2;
    }
    if (file.empty()) {
        err << "usage: ondrivel " << table.usage_lines().front() << '\n';
        return 2;
    }
    // A directory, /dev/zero or an empty file is no script: refused before anything runs.
    std::string text, why;
    if (!read_text_file(file, kMaxScriptBytes, text, why)) {
        err << "ondrivel script: " << file << " " << why << '\n';
        return 2;
    }
    ScriptError error;
    auto script = parse_script(text, file, error);
    if (!script) {
        err << file << ":" << error.line << ": " << error.message << '\n';
        return 2;
    }
#if !ONDRIVEL_HAVE_DESKTOP
    if (window) {
        err << "ondrivel script: this build has no window; run it without --window\n";
        return 2;
    }
#endif

    // A headless app in both modes: a script never opens a browser, it only records the URL.
    HeadlessApp app;
    RuntimeOptions options = runtime_options(cl);
    // Silent in both modes: every one-shot is recorded instead, and a test machine has no
    // sound card to open.
    options.sound = false;
    GameRuntime runtime(app, options);
    Engine& engine = runtime.engine();
    // Declared after the engine and the app it is given, so it is destroyed before them. The
    // recorder below follows the same order.
    std::optional<TraceLines> trace;
    if (args->trace)
        trace.emplace(engine, app, [&out, &engine](const std::string& kind, const std::string& d) {
            out << transcript_line(engine.time().time(), kind, d);
        });
    FlightRecorder recorder(engine, runtime.prefs(), &runtime.ui(),
                            {"script", args->record, &runtime.replays(), false});
    // Loaded only now, with trace and recorder already in place for the first scene.
    engine.load_scene_now(0);
    int code = 0;
#if ONDRIVEL_HAVE_DESKTOP
    if (window) {
        code = run_in_window(runtime, std::move(*script), cl.data_dir, *args, out, err);
    } else
#endif
    {
        ScriptDriver driver(engine, &runtime.ui(), std::move(*script), out, err);
        while (driver.before_frame()) engine.frame(HeadlessRunner::kFrameSeconds);
        code = driver.exit_code();
    }
    recorder.finish();
    // A run whose progress the store could not keep did not pass, whatever it expected.
    if (!runtime.prefs().commit_pending()) {
        err << "ondrivel script: progress could not be saved: " << runtime.prefs().save_problem()
            << '\n';
        // Only a pass is turned into 1; a code that already tells of a failure is kept.
        if (code == 0) code = 1;
    }
    if (code == 0) out << file << ": passed\n";
    return code;
}

}  // namespace ondrivel
