// `ondrivel replay FILE [--window]`: flies a recorded flight again, headless (printing its
// transcript as sim prints one) or in a window.
#include <memory>
#include <ostream>

#include "app/cli.h"
#include "app/command_tables.h"
#include "app/game_runtime.h"
#include "app/replay_player.h"
#include "app/replay_window.h"
#include "engine/headless_app.h"
#include "engine/replay_store.h"

namespace ondrivel {

namespace {

// What the flight came to: 0 won, 1 lost or unfinished, 3 not as recorded.
int verdict(const ReplayPlayer& player, const std::string& file, std::ostream& err) {
    const ReplayResult& recorded = player.replay().result;
    // The transcript is checked first, because the recorded outcome holds for this flight only if
    // the two agree. With equal line counts it is the digest that differs, which the message marks
    // with "(others)".
    if (!player.matches()) {
        err << "ondrivel replay: " << file << " flew otherwise than it was recorded: its "
            << "transcript had " << recorded.transcript_lines << " lines, this flight's "
            << player.lines() << (player.lines() == recorded.transcript_lines ? " (others)" : "")
            << "\n";
        if (!player.problem().empty()) err << "ondrivel replay: " << player.problem() << '\n';
        return 3;
    }
    // A matching transcript is not enough: a recorded click that found no button also gives 3.
    if (!player.problem().empty()) {
        err << "ondrivel replay: " << player.problem() << '\n';
        return 3;
    }
    return recorded.outcome == ReplayResult::Outcome::Won ? 0 : 1;
}

}  // namespace

// Returns 2 when the replay cannot be started (bad arguments, unreadable file, failed begin(), no
// window) and 1 when its folder cannot be made or the printer reports unsaved lines. Otherwise the
// code is verdict()'s.
int replay_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const auto args = std::make_shared<ReplayArgs>();
    const OptionTable table = replay_table(args);
    std::string error;
    if (!table.parse(cl.args, error)) {
        err << "ondrivel replay: " << error << '\n';
        return 2;
    }
    if (args->file.empty()) {
        err << "usage: ondrivel " << table.usage_lines().front() << '\n';
        return 2;
    }
    std::string why;
    auto replay = ReplayStore::read_file(args->file, why);
    if (!replay) {
        err << "ondrivel replay: " << args->file << ": " << why << '\n';
        return 2;
    }
    const auto shared = std::make_shared<const Replay>(std::move(*replay));
    // Declared before the runtime, so the folder is removed only after the runtime that keeps its
    // data and log there is gone.
    ReplayFolder folder(*shared);
    if (!folder.problem().empty()) {
        err << "ondrivel replay: " << folder.problem() << '\n';
        return 1;
    }
    HeadlessApp app;
    RuntimeOptions options = runtime_options(cl);
    // Applied over the command line's options, so the recording's folder and help setting win.
    set_replay_runtime_options(*shared, folder, options);
    options.ad_log.clear();
    options.replays_writable = false;
    GameRuntime runtime(app, options);
    // Must come before begin(), which builds the scene under these settings and this screen size.
    apply_replay_settings(runtime, *shared);
    TranscriptPrinter printer(runtime.prefs(), out);
    // The sink holds the printer by reference, so the printer is declared first and outlives the
    // player.
    ReplayPlayer player(
        runtime, shared,
        [&printer](const std::string& kind, const std::string& line) { printer(kind, line); });
    if (!player.begin(why)) {
        err << "ondrivel replay: " << args->file << ": " << why << '\n';
        return 2;
    }
    if (args->window) {
        const ReplayWindowEnd end = show_replay_in_window(runtime, player, printer, err);
        if (end == ReplayWindowEnd::NoWindow) return 2;
        // Closed before the end: what was shown was shown; there is no verdict to give.
        if (end == ReplayWindowEnd::Closed) return 0;
    } else {
        while (player.step()) printer.release_if_saved();
    }
    // The step() that returns false skips the loop's body, so what it wrote gets its release here.
    printer.release_if_saved();
    if (printer.unsaved(player.flight_time())) return 1;
    return verdict(player, args->file, err);
}

}  // namespace ondrivel
