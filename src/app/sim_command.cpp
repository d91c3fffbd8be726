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
#include "app/flight_recorder.h"
#include "app/flight_transcript.h"
#include "app/game_runtime.h"
#include "app/trace_lines.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/parse_number.h"
#include "engine/pref_store.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/BotPilot.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"
#include "scenes/ad_objects.h"

namespace ondrivel {

namespace {

// Real seconds the flight goes on after its result for the mission end's interstitial: its
// sequence takes 5.
constexpr double kAdSequenceWait = 10.0;

// Flies frames until a result panel, the time limit or a quit, then while the interstitial
// that the end asked for plays; the exit code. Without a pilot the aeroplane flies with the
// stick centred and the throttle open.
int fly_mission(Engine& engine, App& app, FlightRecorder& recorder, TranscriptPrinter& printer,
                bool bot, double seconds) {
    HeadlessRunner runner(engine);
    const int max_frames = static_cast<int>(seconds * 60.0) + 1;
    for (int frame = 0; frame < max_frames && recorder.flying() && !app.quit_requested(); ++frame) {
        if (GameManager* gm = GameManager::Instance; !bot && gm && gm->MissionContinue)
            engine.input().set_axis("Vertical", 1.0f);
        runner.run_frames(1);
        printer.release_if_saved();
    }
    const bool timed_out = recorder.flying();
    if (FlightTranscript* t = recorder.transcript()) t->line("timeout");
    recorder.finish(true);
    // The interstitial that the mission's end asked for plays out, as it would on screen.
    const int max_ad_frames = static_cast<int>(kAdSequenceWait * 60.0);
    for (int frame = 0; frame < max_ad_frames && !timed_out && !app.quit_requested(); ++frame) {
        const AdmobManager* ads = AdmobManager::instance;
        if (!ads || ads->ad_sequences_running() == 0) break;
        runner.run_frames(1);
        printer.release_if_saved();
    }
    const auto& kept = recorder.kept();
    if (printer.unsaved(kept.empty() ? 0.0 : kept.back().ended_at)) return 1;
    return !kept.empty() && kept.back().result.outcome == ReplayResult::Outcome::Won ? 0 : 1;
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
    TranscriptPrinter printer(runtime.prefs(), out);
    FlightRecorder recorder(engine, runtime.prefs(), &runtime.ui(),
                            {bot ? "sim --bot" : "sim", args->record, &runtime.replays(), false});
    recorder.set_transcript_sink(
        [&printer](const std::string& kind, const std::string& line) { printer(kind, line); });
    // Before the scene is built: its objects' first steps have lines too.
    std::optional<TraceLines> trace;
    if (args->trace)
        trace.emplace(engine, app, [&](const std::string& kind, const std::string& d) {
            const FlightTranscript* t = recorder.transcript();
            printer(kind, transcript_line(t ? t->time() : engine.time().time(), kind, d));
        });
    // The test pilot takes the controls of each mission's aeroplane before its first frame.
    engine.add_scene_listener([&](int) {
        GameManager* gm = GameManager::Instance;
        if (GameObject* plane = gm ? gm->CurrentPlane.get() : nullptr; plane && bot)
            recorder.add_test_pilot(*plane, [](GameObject& p) { p.add_component<BotPilot>(); });
    });
    engine.load_scene_now(2);
    const int code = fly_mission(engine, app, recorder, printer, bot, args->seconds);
    return code;
}

}  // namespace ondrivel
