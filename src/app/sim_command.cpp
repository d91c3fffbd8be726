// `ondrivel sim --level N [--plane P] [--bot] [--seconds S] [--trace]`: flies scene 2 headless
// with the ad manager the game has and prints one line per event, `t=<game seconds> <kind>
// <details>`.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdmobManager.h"
#include "app/cli.h"
#include "app/command_tables.h"
#include "app/game_runtime.h"
#include "app/trace_lines.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/parse_number.h"
#include "engine/pref_store.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "mission/ReadoutFormat.h"
#include "objectives/BotPilot.h"
#include "objectives/CheckPoint.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
#include "scenes/ad_objects.h"

namespace ondrivel {

namespace {
// Straight lines from the spawn point through the chain to the first bay or end point: the
// shortest flight that wins, for the difficulty table.
float route_length(Engine& engine) {
    GameObject* spawn = engine.find_with_tag("PTCP");
    if (!spawn) return 0.0f;
    Vec3 at = spawn->transform().position();
    float length = 0.0f;
    auto leg = [&](const Vec3& to) {
        length += glm::length(Vec2(to.x - at.x, to.z - at.z));
        at = to;
    };
    if (auto* chain = engine.find_component<CheckPoint>())
        for (const auto& item : chain->checkPointObjects)
            if (GameObject* o = item.get()) leg(o->transform().position());
    if (GameObject* bay = engine.find_with_tag("1park"))
        leg(bay->transform().position());
    else if (GameObject* end = engine.find_with_tag("EndPoint"))
        leg(end->transform().position());
    return length;
}

// The transcript's lines. A win's lines wait until the store has committed what they report:
// from the first "stars" or "unlocked" line, every line is held until the end of a frame finds
// nothing left to save, so a kill or a failing disk never leaves a win printed but not kept.
class Transcript {
  public:
    Transcript(Engine& engine, PrefStore& prefs, std::ostream& out)
        : engine_(engine), prefs_(prefs), out_(out) {}

    void line(const std::string& kind, const std::string& details) {
        std::string text = transcript_line(engine_.time().time(), kind, details);
        const bool progress = kind == "stars" || kind == "unlocked";
        if (held_.empty() && !progress)
            out_ << text;
        else
            held_.push_back({progress, std::move(text)});
    }

    void release_if_saved() {
        if (held_.empty() || prefs_.pending()) return;
        for (const auto& h : held_) out_ << h.text;
        out_.flush();
        held_.clear();
    }

    // At the end: what could not be saved is said instead of being reported as kept (true).
    bool unsaved() {
        if (prefs_.commit_pending()) {
            release_if_saved();
            return false;
        }
        for (const auto& h : held_)
            if (!h.progress) out_ << h.text;
        held_.clear();
        line("error", "\"Progress could not be saved: " + prefs_.save_problem() + "\"");
        return true;
    }

  private:
    struct Held {
        bool progress;
        std::string text;
    };
    Engine& engine_;
    PrefStore& prefs_;
    std::ostream& out_;
    std::vector<Held> held_;
};

// Gives a new mission's aeroplane the bot (if asked) and its controller's events to the
// transcript; `result` becomes 0 at the success panel, 1 at the failure panel.
void hook_mission(bool bot, Transcript& transcript, int& result) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (bot)
        if (GameObject* plane = gm->CurrentPlane.get()) plane->add_component<BotPilot>();
    gm->on_event = [&transcript, &result](const std::string& kind, const std::string& details) {
        transcript.line(kind, details);
        if (kind == "panel") result = details == "MC_Panel" ? 0 : 1;
    };
}

// The once-a-second "state" line: the instruments, and while a distance is watched the
// distance and the health bar's text.
std::string state_details(const GameManager& gm) {
    std::string watch;
    if (gm.StartCalculatingDistance) {
        watch = " dist=" + format00(gm.distance);
        if (GameObject* bar = gm.HealthBar.get(); bar && bar->active_self())
            if (GameObject* child = bar->child(1))
                if (auto* label = child->get_component<Text>()) watch += " health=" + label->text;
    }
    return "alt=" + (gm.Altitude ? gm.Altitude->text : std::string("?")) +
           " speed=" + (gm.SpeedText ? gm.SpeedText->text : std::string("?")) + watch;
}

// Real seconds the flight goes on after its result for the mission end's interstitial: its
// sequence takes 5.
constexpr double kAdSequenceWait = 10.0;

// Flies frames until a result panel, the time limit or a quit, then while the interstitial
// that the end asked for plays; the exit code.
int fly_mission(Engine& engine, App& app, Transcript& transcript, bool bot, double seconds,
                const int& result) {
    HeadlessRunner runner(engine);
    double next_state = 1.0;
    const int max_frames = static_cast<int>(seconds * 60.0) + 1;
    for (int frame = 0; frame < max_frames && result < 0 && !app.quit_requested(); ++frame) {
        // Without a pilot the aeroplane flies with the stick centred and the throttle open.
        if (GameManager* gm = GameManager::Instance; !bot && gm && gm->MissionContinue)
            engine.input().set_axis("Vertical", 1.0f);
        runner.run_frames(1);
        transcript.release_if_saved();
        GameManager* gm = GameManager::Instance;
        if (gm && engine.time().time() + 1e-9 >= next_state) {
            next_state += 1.0;
            transcript.line("state", state_details(*gm));
        }
        if (gm && !gm->mission_error.empty()) {
            transcript.line("error", "\"" + gm->mission_error + "\"");
            transcript.unsaved();
            return 1;
        }
    }
    if (result < 0) transcript.line("timeout", "");
    // The interstitial that the mission's end asked for plays out, as it would on screen.
    const int max_ad_frames = static_cast<int>(kAdSequenceWait * 60.0);
    for (int frame = 0; frame < max_ad_frames && result >= 0 && !app.quit_requested(); ++frame) {
        const AdmobManager* ads = AdmobManager::instance;
        if (!ads || ads->ad_sequences_running() == 0) break;
        runner.run_frames(1);
        transcript.release_if_saved();
    }
    if (transcript.unsaved()) return 1;
    return result == 0 ? 0 : 1;
}
}  // namespace

int sim_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const auto args = std::make_shared<SimArgs>();
    const OptionTable table = sim_table(args);
    auto usage = [&](const std::string& why) {
        err << "ondrivel sim: " << why << " (usage: ondrivel " << table.usage_lines().front()
            << ")\n";
        return 2;
    };
    std::string error;
    if (!table.parse(cl.args, error)) return usage(error);
    const int level = args->level, plane = args->plane;
    const bool bot = args->bot;
    if (level == 0) return usage("say which level to fly");

    HeadlessApp app;
    RuntimeOptions options = runtime_options(cl);
    GameRuntime runtime(app, options);
    Engine& engine = runtime.engine();
    runtime.prefs().set_int(prefkeys::CurrentLevel, level);
    if (plane >= 0) runtime.prefs().set_int(prefkeys::PlayerNo, plane);

    // The ad manager as scene 0 makes it, which the game always has by the time it flies.
    add_ad_manager(engine);
    Transcript transcript(engine, runtime.prefs(), out);
    // Before the scene is built: its objects' first steps have lines too.
    std::optional<TraceLines> trace;
    if (args->trace)
        trace.emplace(engine, app, [&transcript](const std::string& kind, const std::string& d) {
            transcript.line(kind, d);
        });
    int result = -1;  // 0 success panel, 1 failure panel
    engine.add_scene_listener([&](int index) {
        transcript.line("scene", std::to_string(index));
        hook_mission(bot, transcript, result);
        if (auto info = MissionCatalogue::find(level))
            transcript.line("mission", "limit=" + std::to_string(info->time_limit) + " route=" +
                                           std::to_string(static_cast<int>(route_length(engine))));
    });
    engine.load_scene_now(2);
    return fly_mission(engine, app, transcript, bot, args->seconds, result);
}

}  // namespace ondrivel
