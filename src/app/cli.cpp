#include "app/cli.h"

#include "app/flight_recorder.h"
#include "app/game_runtime.h"
#include "app/player_settings_file.h"
#include "app/script_driver.h"
#include "engine/data_lock.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/lazy_library.h"
#include "mission/MissionCatalogue.h"
#include "progress/PrefKeys.h"
#if ONDRIVEL_HAVE_DESKTOP
#include "desktop/desktop_app.h"
#include "desktop/desktop_session.h"
#include "desktop/play_command.h"
#include "desktop/screenshot.h"
#include "desktop/start_bench.h"
#include "scenes/ad_objects.h"
#include "scenes/bench_flight.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>

namespace ondrivel {

namespace fs = std::filesystem;

RuntimeOptions runtime_options(const CommandLine& cl) {
    RuntimeOptions ro;
    ro.data_dir = cl.data_dir;
    ro.log_dir = cl.log_dir;
    ro.assets = assets_dir();
    ro.settings = cl.settings;
    ro.ad_log = cl.ad_log;
    ro.replays_writable = !cl.read_only;
    return ro;
}

fs::path assets_dir() {
    if (const char* env = std::getenv("ONDRIVEL_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::is_directory(dir / "assets" / "missions", ec)) return dir / "assets";
        // An installed game: <prefix>/bin/ondrivel with its data in <prefix>/share/ondrivel.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "ondrivel";
        if (fs::is_directory(installed / "missions", ec)) return installed;
    }
    return "assets";
}

namespace {

#if ONDRIVEL_HAVE_DESKTOP
constexpr int kStartBenchRuns = 5;

// SDL is opened by the window path: when that is what failed, the "no display" lines after this
// would hide that the program's own installation is at fault.
void say_if_sdl_missing(const char* command, std::ostream& err) {
    std::string why;
    if (!lazy_load(lazy_sdl2, why)) err << "ondrivel " << command << ": " << why << '\n';
}
#endif

// The game without a window: nothing is drawn, but its scenes run and say when they change.
int play_headless(const CommandLine& cl, int scene, double seconds, std::ostream& out,
                  std::ostream& err, const std::filesystem::path& record = {}) {
    HeadlessApp app;
    RuntimeOptions ro = runtime_options(cl);
    GameRuntime runtime(app, ro);
    Engine& engine = runtime.engine();
    FlightRecorder recorder(engine, runtime.prefs(), &runtime.ui(),
                            {"play", record, &runtime.replays(), ro.first_flight_help});
    if (!engine.has_scene(scene)) {
        err << "ondrivel play: there is no scene " << scene << '\n';
        return 2;
    }
    out << "ondrivel play: running the game headless for " << seconds
        << " s of game time; nothing is drawn (the game needs a display to be played)\n";
    engine.add_scene_listener([&](int index) {
        out << "ondrivel play: scene " << index << " (\"" << engine.scene_name() << "\")\n";
    });
    engine.load_scene_now(scene);
    HeadlessRunner runner(engine);
    runner.run_game_seconds(seconds, static_cast<int>(seconds * 60.0) + 120);
    out << "ondrivel play: stopped after " << engine.time().frame_count() << " frames in scene "
        << engine.scene_index() << '\n';
    return 0;
}

}  // namespace

int play_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
#if ONDRIVEL_HAVE_DESKTOP
    std::string error;
    auto options = parse_play_options(cl.args, error);
    if (!options) {
        err << "ondrivel play: " << error << '\n';
        return 2;
    }
    if (options->bench_start) {
        // The runs take the data folder one after another, as a player's starts would.
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) {
            err << "ondrivel play: cannot find this program to start it again (" << ec.message()
                << ")\n";
            return 1;
        }
        std::vector<std::string> args = measured_run_argv(cl.argv);
        if (args.empty()) args.push_back(exe.string());
        args.front() = exe.string();
        return run_start_bench(exe.string(), args, kStartBenchRuns, out, err);
    }
    if (const auto started = start_clock_from_environment()) options->started_at_ns = *started;
    std::string no_display;
    std::shared_ptr<DesktopSession::SdlVideo> video;
    if (!options->headless) video = DesktopSession::start_video(no_display);
    if (video) {
        options->screenshot_dir = screenshot_folder(cl.data_dir);
        DesktopApp app;  // its log is the runtime's, made after it
        RuntimeOptions ro = runtime_options(cl);
        ro.sound = !options->bench && options->screenshot.empty();
        ro.window = true;
        // A player's game, not a measurement: the first flight explains the controls.
        ro.first_flight_help = !options->bench && options->path_at < 0.0;
        // ...and keeps the player's settings; measurements read them only when given.
        if (ro.settings.empty() && ro.sound) {
            ro.settings = default_settings_file();
            ro.settings_may_be_missing = true;
        }
        GameRuntime runtime(app, ro);
        app.set_log(&runtime.log());
        // Measurements fly no flight of the player's.
        std::optional<FlightRecorder> recorder;
        if (!options->bench && options->screenshot.empty())
            recorder.emplace(runtime.engine(), runtime.prefs(), &runtime.ui(),
                             FlightRecorder::Options{"play", options->record, &runtime.replays(),
                                                     ro.first_flight_help});
        if (options->level > 0) {
            if (!MissionCatalogue::valid_level(options->level)) {
                err << "ondrivel play: there is no level " << options->level << '\n';
                return 2;
            }
            runtime.prefs().set_int(prefkeys::CurrentLevel, options->level);
        }
        const int code =
            play_in_window(runtime.engine(), *options, out, err, fly_bench_path, std::move(video));
        recorder.reset();
        app.set_log(nullptr);
        return code;
    }
    if (!options->headless) {
        say_if_sdl_missing("play", err);
        if (options->bench || !options->screenshot.empty()) {
            err << "ondrivel play: no display to draw on (under CI, run it with xvfb-run -a)\n";
            return 1;
        }
        out << "ondrivel play: no display, so the game runs headless instead\n";
    }
    return play_headless(cl, options->scene, options->seconds > 0 ? options->seconds : 5.0, out,
                         err, options->record);
#else
    if (!cl.args.empty()) {
        err << "ondrivel play: this build has no window, so play takes no options\n";
        return 2;
    }
    return play_headless(cl, 0, 5.0, out, err);
#endif
}

int adtest_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
#if ONDRIVEL_HAVE_DESKTOP
    std::string error;
    auto options = parse_play_options(cl.args, error, true);
    if (!options) {
        err << "ondrivel adtest: " << error << '\n';
        return 2;
    }
    options->scene = kAdTestScene;
    options->screenshot_dir = screenshot_folder(cl.data_dir);
    std::string no_display;
    auto video = DesktopSession::start_video(no_display);
    if (!video) {
        say_if_sdl_missing("adtest", err);
        err << "ondrivel adtest: the ad test panel needs a display (under CI, run it with "
               "xvfb-run -a)\n";
        return 1;
    }
    DesktopApp app;
    RuntimeOptions ro = runtime_options(cl);
    ro.sound = !options->bench && options->screenshot.empty();
    ro.window = true;
    GameRuntime runtime(app, ro);
    app.set_log(&runtime.log());
    const int code = play_in_window(runtime.engine(), *options, out, err, {}, std::move(video));
    app.set_log(nullptr);
    return code;
#else
    static_cast<void>(cl);
    static_cast<void>(out);
    err << "ondrivel adtest: this build has no window\n";
    return 1;
#endif
}

int run_cli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    return run_cli(argv, std::cin, out, err);
}

int run_cli(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
            std::ostream& err) {
    std::string error;
    auto cl = parse_command_line(argv, error);
    if (!cl) {
        err << "ondrivel: " << error << '\n';
        return 2;
    }
    if (cl->help) {
        out << help_text(cl->command_given ? cl->command : std::string());
        return 0;
    }
    if (cl->version) {
        out << "ondrivel " << ONDRIVEL_VERSION << '\n';
        return 0;
    }
    // One owner per data folder for the whole run. `prefs list|get` only read, so they read the
    // owner's last commit instead; `prefs set|reset` wait a moment for another short command.
    std::optional<DataFolderLock> lock;
    // play --bench-start only starts the game again; each run takes the folder itself.
    const bool relaunches = cl->command == "play" && std::find(cl->args.begin(), cl->args.end(),
                                                               "--bench-start") != cl->args.end();
    // A replay flies in a folder of its own: the player's data is not its to take.
    if (cl->command != "preview" && cl->command != "replay" && !relaunches) {
        const bool prefs = cl->command == "prefs";
        const bool reads_only =
            prefs && !cl->args.empty() && (cl->args[0] == "list" || cl->args[0] == "get");
        lock.emplace(cl->data_dir, prefs && !reads_only ? 2.0 : 0.0);
        if (lock->state() == DataFolderLock::State::Busy) {
            if (!reads_only) {
                err << "ondrivel: " << lock->problem() << "; close it first\n";
                return 1;
            }
            cl->read_only = true;
        }
    }
    if (cl->command == "prefs") return prefs_command(*cl, out, err);
    if (cl->command == "play") return play_command(*cl, out, err);
    if (cl->command == "script") return script_command(*cl, out, err);
    if (cl->command == "preview") return preview_command(*cl, out, err);
    if (cl->command == "sim") return sim_command(*cl, out, err);
    if (cl->command == "adtest") return adtest_command(*cl, out, err);
    if (cl->command == "promo") return promo_command(*cl, out, err);
    if (cl->command == "pilot") return pilot_command(*cl, in, out, err);
    if (cl->command == "replay") return replay_command(*cl, out, err);
    err << "ondrivel: '" << cl->command << "' is not in this build yet\n";
    return 2;
}

}  // namespace ondrivel
