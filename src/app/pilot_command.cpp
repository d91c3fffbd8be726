// `ondrivel pilot --level N [--plane P] [--record FILE]`: a mission flown by a program at the
// other end of stdin and stdout, one JSON object a line each way, in fixed steps of 1/60 s.
//
//   out  {"hello": {"version": 1, "level": 1, "plane": 0, "step": 0.016667, "keys": [...]}}
//   in   {"hold": ["R", "Left"], "steps": 6, "axes": {"Horizontal": 0.3}}
//   out  {"t": 12.35, "alt": 71, "spd": 110, "fuel": 87, "power": 0.62, "roll": -12.0,
//         "pitch": 3.5, "heading": 271.0, "stick": [0.1, 0.0], "next": {"what": "GATE",
//         "bearing": -12.5, "elevation": 3.1, "distance": 1102}, "banner": null,
//         "events": [{"t": 12.3, "kind": "gate", "details": "1 of 6"}], "result": null}
//   in   {"quit": true}
//
// The keys named in "hold" are down for those steps and every other key is up; "axes" sets the
// virtual axes once before the first step (they keep their values until written again, by the
// client, the keys' stick or the mission's reset). What comes back is what the HUD shows, read
// where the screen-only test pilot reads it (scenes/flight_sight.h), and what happened in those
// steps: the transcript's events and the passes, crashes and warnings a player sees. Once the
// mission has ended "result" holds it, the store has been committed, and later lines are
// answered with the same last look. A line that does not read is answered with
// {"error": "line N: ..."} and ends the run (exit 2). Nothing waits but the read of the next
// line.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/command_tables.h"
#include "app/flight_recorder.h"
#include "app/game_runtime.h"
#include "app/trace_lines.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/pref_store.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "objectives/CheckPoint.h"
#include "platform/frame_watchdog.h"
#include "platform/json.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"
#include "scenes/ad_objects.h"
#include "scenes/flight_sight.h"

namespace ondrivel {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr int kProtocolVersion = 1;
constexpr int kMaxSteps = 36000;  // ten minutes of flight in one line
// The virtual axes a client may set, as a pad's stick and throttle would.
const std::set<std::string> kAxes = {"Horizontal", "vert", "Vertical"};

// `v` to so many decimals, as a number JSON writes with no more digits than that.
double decimals(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return std::strtod(buf, nullptr) + 0.0;  // and never "-0.0"
}

// The actions a pilot flies with, and so the keys it may hold.
std::vector<Key> flying_keys(const Bindings& b) {
    std::vector<Key> keys;
    for (Action a :
         {Action::BankLeft, Action::BankRight, Action::NoseDown, Action::NoseUp, Action::ThrottleUp,
          Action::ThrottleDown, Action::Brake, Action::Pause, Action::Back, Action::Help})
        for (Key k : keys_for(b, a))
            if (std::find(keys.begin(), keys.end(), k) == keys.end() && !key_name(k).empty())
                keys.push_back(k);
    return keys;
}

class PilotSession {
  public:
    PilotSession(GameRuntime& runtime, FlightRecorder& recorder, std::ostream& out)
        : runtime_(runtime), recorder_(recorder), out_(out) {
        keys_ = flying_keys(runtime.engine().input().bindings());
        recorder_.set_transcript_sink(
            [this](const std::string& kind, const std::string& line) { heard(kind, line); });
    }

    // A --trace line, reported among the step's events.
    void traced(const std::string& kind, const std::string& details) {
        const FlightTranscript* t = recorder_.transcript();
        event(t ? t->time() : runtime_.engine().time().time(), kind, details);
    }

    void hello(int level, int plane) {
        OrderedJson keys = OrderedJson::array();
        for (Key k : keys_) keys.push_back(std::string(key_name(k)));
        OrderedJson h;
        h["version"] = kProtocolVersion;
        h["level"] = level;
        h["plane"] = plane;
        h["step"] = decimals(HeadlessRunner::kFrameSeconds, 6);
        h["keys"] = keys;
        send(OrderedJson{{"hello", h}});
    }

    // One line in, one line out; false at a quit or a line that does not read (`code` 2).
    bool line(const std::string& text, int number, int& code) {
        const Json j = Json::parse(text, nullptr, false);
        auto refuse = [&](const std::string& why) {
            send(OrderedJson{{"error", "line " + std::to_string(number) + ": " + why}});
            code = 2;
            return false;
        };
        if (j.is_discarded()) return refuse("not JSON");
        if (!j.is_object()) return refuse("not a JSON object");
        if (j.contains("quit")) {
            if (j.size() != 1 || j["quit"] != true) return refuse("\"quit\" stands alone, as true");
            return false;
        }
        for (const auto& [field, value] : j.items())
            if (field != "hold" && field != "steps" && field != "axes")
                return refuse("unknown field \"" + field + "\" (hold, steps, axes, quit)");
        std::set<Key> hold;
        if (j.contains("hold")) {
            if (!j["hold"].is_array()) return refuse("\"hold\" is a list of key names");
            for (const auto& name : j["hold"]) {
                const Key k = name.is_string() ? key_from_name(name.get<std::string>()) : Key::None;
                if (k == Key::None || std::find(keys_.begin(), keys_.end(), k) == keys_.end())
                    return refuse("no key " + name.dump() + " to hold (the hello lists them)");
                hold.insert(k);
            }
        }
        int steps = 1;
        if (j.contains("steps")) {
            const Json& s = j["steps"];
            if (!s.is_number_integer() || s.get<long long>() < 1 || s.get<long long>() > kMaxSteps)
                return refuse("\"steps\" is a whole number from 1 to " + std::to_string(kMaxSteps));
            steps = s.get<int>();
        }
        std::vector<std::pair<std::string, float>> axes;
        if (j.contains("axes")) {
            if (!j["axes"].is_object()) return refuse("\"axes\" maps axis names to numbers");
            for (const auto& [name, value] : j["axes"].items()) {
                if (!kAxes.count(name))
                    return refuse("no axis \"" + name + "\" (Horizontal, vert, Vertical)");
                if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                    std::abs(value.get<double>()) > 1.0)
                    return refuse("axis \"" + name + "\" wants a number from -1 to 1");
                axes.emplace_back(name, value.get<float>());
            }
        }
        fly(hold, axes, steps);
        return true;
    }

    // The mission's end shows once its panel has opened and the store has been written.
    bool over() const { return !recorder_.kept().empty(); }

  private:
    void send(const OrderedJson& j) {
        out_ << j.dump() << '\n';
        out_.flush();
    }

    void heard(const std::string& kind, const std::string& line) {
        if (kind == "state") return;
        // "t=12.35 kind details\n"
        const std::size_t space = line.find(' ');
        const std::string at = line.substr(2, space - 2);
        std::string details;
        if (const std::size_t d = space + 1 + kind.size(); d < line.size() - 1)
            details = line.substr(d + 1, line.size() - d - 2);
        if (details.size() >= 2 && details.front() == '"' && details.back() == '"')
            details = details.substr(1, details.size() - 2);
        event(std::atof(at.c_str()), kind, details);
    }

    void event(double t, const std::string& kind, const std::string& details) {
        OrderedJson e;
        e["t"] = decimals(t, 2);
        e["kind"] = kind;
        e["details"] = details;
        events_.push_back(e);
    }

    // What the transcript does not name but a player sees: a gate or ring passed, a crash, a
    // splash, the low-fuel warning.
    void watch(const GameManager& gm) {
        Engine& engine = runtime_.engine();
        FlightTranscript* t = recorder_.transcript();
        const double now = t ? t->time() : 0.0;
        const int passed = CheckPoint::CheckPointCounter(engine);
        if (passed > passed_) {
            const auto* chain = engine.find_component<CheckPoint>();
            const std::size_t count = chain ? chain->checkPointObjects.size() : 0;
            for (int i = passed_; i < passed; ++i) {
                const GameObject* item =
                    chain && static_cast<std::size_t>(i) < count
                        ? chain->checkPointObjects[static_cast<std::size_t>(i)].get()
                        : nullptr;
                const bool gate = item && item->find_child("Frame") != nullptr;
                event(now, gate ? "gate" : "ring",
                      std::to_string(i + 1) + " of " + std::to_string(count));
            }
        }
        passed_ = passed;
        if (gm.MissionContinue) open_ = true;
        if (open_ && !gm.MissionContinue) {
            open_ = false;
            if (gm.failure_cause == FailureCause::Crashed) event(now, "crash", "");
            if (gm.failure_cause == FailureCause::Water) event(now, "water", "");
        }
        if (gm.once && !warned_) event(now, "warning", "low fuel");
        warned_ = gm.once;
    }

    void fly(const std::set<Key>& hold, const std::vector<std::pair<std::string, float>>& axes,
             int steps) {
        Engine& engine = runtime_.engine();
        Input& in = engine.input();
        if (!over()) {
            for (Key k : held_)
                if (!hold.count(k)) in.feed_key(k, false);
            for (Key k : hold)
                if (!held_.count(k)) in.feed_key(k, true);
            held_ = hold;
            for (const auto& [name, value] : axes) in.set_axis(name, value);
            HeadlessRunner runner(engine);
            for (int i = 0; i < steps && !over() && !engine.app().quit_requested(); ++i) {
                runner.run_frames(1);
                if (GameManager* gm = GameManager::Instance) {
                    watch(*gm);
                    if (i == steps - 1 || over()) last_ = look_at_hud(engine, *gm);
                }
                if (FlightTranscript* t = recorder_.transcript())
                    time_ = t->time();
                else if (over())
                    time_ = recorder_.kept().front().ended_at;
            }
            if (over()) runtime_.prefs().commit_pending();
        }
        send(look());
        events_ = OrderedJson::array();
    }

    OrderedJson look() {
        OrderedJson o;
        const FlightSight& s = last_;
        o["t"] = decimals(time_, 2);
        o["alt"] = static_cast<long>(std::lround(s.alt));
        o["spd"] = static_cast<long>(std::lround(s.spd));
        o["fuel"] = static_cast<long>(std::lround(s.fuel));
        o["power"] = decimals(s.power, 2);
        o["roll"] = decimals(s.roll, 1);
        o["pitch"] = decimals(s.pitch, 1);
        const double heading = decimals(s.heading, 1);
        o["heading"] = heading >= 360.0 ? heading - 360.0 : heading;
        o["stick"] = OrderedJson::array({decimals(s.stick_x, 2), decimals(s.stick_y, 2)});
        if (s.has_next) {
            OrderedJson n;
            n["what"] = s.next;
            n["bearing"] = decimals(s.bearing, 1);
            n["elevation"] = decimals(s.elevation, 1);
            n["distance"] = static_cast<long>(std::lround(s.distance));
            o["next"] = n;
        } else {
            o["next"] = nullptr;
        }
        o["banner"] = s.banner.empty() ? OrderedJson(nullptr) : OrderedJson(s.banner);
        o["events"] = events_;
        o["result"] = result();
        return o;
    }

    OrderedJson result() const {
        if (!over()) return nullptr;
        const FlightRecorder::Kept& k = recorder_.kept().front();
        OrderedJson r;
        r["won"] = k.result.outcome == ReplayResult::Outcome::Won;
        if (k.result.outcome == ReplayResult::Outcome::Won) {
            r["stars"] = k.result.stars;
            r["coins"] = k.result.coins;
            r["time"] = decimals(k.result.completed_at, 2);
            r["best"] = k.best;
        } else {
            r["cause"] = k.result.cause;
        }
        return r;
    }

    GameRuntime& runtime_;
    FlightRecorder& recorder_;
    std::ostream& out_;
    std::vector<Key> keys_;
    std::set<Key> held_;
    OrderedJson events_ = OrderedJson::array();
    FlightSight last_;
    double time_ = 0.0;
    int passed_ = 0;
    bool open_ = false;
    bool warned_ = false;
};

}  // namespace

int pilot_command(const CommandLine& cl, std::istream& in, std::ostream& out, std::ostream& err) {
    const auto args = std::make_shared<PilotArgs>();
    const OptionTable table = pilot_table(args);
    std::string error;
    if (!table.parse(cl.args, error)) {
        err << "ondrivel pilot: " << error << " (usage: ondrivel " << table.usage_lines().front()
            << ")\n";
        return 2;
    }
    if (args->level == 0) {
        err << "ondrivel pilot: say which level to fly (usage: ondrivel "
            << table.usage_lines().front() << ")\n";
        return 2;
    }
    HeadlessApp app;
    RuntimeOptions options = runtime_options(cl);
    GameRuntime runtime(app, options);
    Engine& engine = runtime.engine();
    runtime.prefs().set_int(prefkeys::CurrentLevel, args->level);
    if (args->plane >= 0) runtime.prefs().set_int(prefkeys::PlayerNo, args->plane);
    // The ad manager as scene 0 makes it, which the game always has by the time it flies.
    add_ad_manager(engine);
    FlightRecorder recorder(engine, runtime.prefs(), &runtime.ui(),
                            {"pilot", args->record, &runtime.replays(), false});
    PilotSession session(runtime, recorder, out);
    std::optional<TraceLines> trace;
    if (args->trace)
        trace.emplace(engine, app, [&session](const std::string& kind, const std::string& d) {
            session.traced(kind, d);
        });
    engine.load_scene_now(2);
    const GameManager* gm = GameManager::Instance;
    session.hello(args->level, gm ? gm->PlayerNO : args->plane);

    int code = 0;
    std::string text;
    FrameWatchdog* watchdog = engine.service<FrameWatchdog>();
    for (int number = 1;; ++number) {
        // No frame is due while the client thinks.
        if (watchdog) watchdog->set_app_paused(true);
        const bool got = static_cast<bool>(std::getline(in, text));
        if (watchdog) watchdog->set_app_paused(false);
        if (!got || !session.line(text, number, code)) break;
    }
    recorder.finish();
    if (!runtime.prefs().commit_pending()) {
        err << "ondrivel pilot: progress could not be saved: " << runtime.prefs().save_problem()
            << '\n';
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace ondrivel
