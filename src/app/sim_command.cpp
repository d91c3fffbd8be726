// `ondrivel sim --level N [--plane P] [--bot] [--seconds S]`: flies scene 2 headless and prints
// one line per event, `t=<game seconds> <kind> <details>`.
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/command_tables.h"
#include "app/flight_recorder.h"
#include "app/flight_transcript.h"
#include "app/game_runtime.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/parse_number.h"
#include "engine/pref_store.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/BotPilot.h"
#include "progress/PrefKeys.h"

namespace ondrivel {

namespace {

// Flies frames until a result panel, the time limit or a quit; the exit code. Without a pilot
// the aeroplane flies with the stick centred and the throttle open.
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
    if (FlightTranscript* t = recorder.transcript()) t->line("timeout");
    recorder.finish(true);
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

    TranscriptPrinter printer(runtime.prefs(), out);
    FlightRecorder recorder(engine, runtime.prefs(), &runtime.ui(),
                            {bot ? "sim --bot" : "sim", args->record, &runtime.replays(), false});
    recorder.set_transcript_sink(
        [&printer](const std::string& kind, const std::string& line) { printer(kind, line); });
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
