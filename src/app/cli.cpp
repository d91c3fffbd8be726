#include "app/cli.h"

#include "app/flight_recorder.h"
#include "app/game_runtime.h"
#include "app/install_paths.h"
#include "app/player_settings_file.h"
#include "app/script_driver.h"
#include "engine/crash_report.h"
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
#include "platform/time.h"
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
    ro.verbose_log = cl.verbose;
    ro.replays_writable = !cl.read_only;
    return ro;
}

fs::path assets_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return find_assets(std::getenv("ONDRIVEL_ASSETS"), ec ? fs::path() : exe,
                       configured_install_dirs());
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

// A display to draw on was named, so whoever started the game (a menu, a terminal on a desktop)
// expects a window: one that cannot open is an error to report, not a reason to play headless.
bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}
#endif

// A run whose progress the store could not keep failed, whatever else it did.
bool progress_kept(GameRuntime& runtime, std::ostream& err) {
    if (runtime.prefs().commit_pending()) return true;
    err << "ondrivel play: progress could not be saved: " << runtime.prefs().save_problem() << '\n';
    return false;
}

// The game without a window: nothing is drawn, but its scenes run and say when they change.
// `level` (0: the stored one) is the level the gameplay scene flies.
int play_headless(const CommandLine& cl, int scene, int level, double seconds, std::ostream& out,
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
    if (level > 0) runtime.prefs().set_int(prefkeys::CurrentLevel, level);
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
    return progress_kept(runtime, err) ? 0 : 1;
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
    if (options->level > 0 && !MissionCatalogue::valid_level(options->level)) {
        err << "ondrivel play: there is no level " << options->level << '\n';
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
        const StartProgram game{exe.string(), args};
        // The bare window is built with the benchmarks, beside the game.
        const fs::path bare_exe = exe.parent_path() / "ondrivel_first_frame";
        const StartProgram bare{bare_exe.string(), bare_window_argv(bare_exe.string(), args)};
        const bool have_bare = fs::exists(bare_exe, ec);
        if (!have_bare)
            out << "(no " << bare_exe.string()
                << ": built with the benchmarks, it gives the bare window to weigh against)\n";
        return run_start_bench(game, have_bare ? &bare : nullptr, kStartBenchRuns, out, err);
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
        int code =
            play_in_window(runtime.engine(), *options, out, err, fly_bench_path, std::move(video));
        recorder.reset();
        app.set_log(nullptr);
        if (!progress_kept(runtime, err) && code == 0) code = 1;
        return code;
    }
    if (!options->headless) {
        std::string missing;
        if (display_named() || !lazy_load(lazy_sdl2, missing)) {
            err << "ondrivel play: the game window cannot open: "
                << (missing.empty() ? no_display : missing)
                << " (--headless runs the game without one)\n";
            return 1;
        }
        if (options->bench || !options->screenshot.empty()) {
            err << "ondrivel play: no display to draw on (under CI, run it with xvfb-run -a)\n";
            return 1;
        }
        out << "ondrivel play: no display, so the game runs headless instead\n";
    }
    return play_headless(cl, options->scene, options->level,
                         options->seconds > 0 ? options->seconds : 5.0, out, err, options->record);
#else
    if (!cl.args.empty()) {
        err << "ondrivel play: this build has no window, so play takes no options\n";
        return 2;
    }
    return play_headless(cl, 0, 0, 5.0, out, err);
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
    // Set after parsing, so it overrides a scene chosen in the options.
    options->scene = kAdTestScene;
    options->screenshot_dir = screenshot_folder(cl.data_dir);
    std::string no_display;
    auto video = DesktopSession::start_video(no_display);
    // Unlike play, there is no headless fallback: the panel has to be seen to be used.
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
    // The log belongs to the runtime, which is destroyed before the app declared above it, so the
    // app has to let go of it first.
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
    // Never a folder of the current one by chance: a run without a home says so instead.
    if (cl->data_dir.empty() && cl->command != "preview") {
        err << "ondrivel: no data folder: HOME is not set and the account names no home folder "
               "(give --data-dir D, or set XDG_DATA_HOME)\n";
        return 1;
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
        switch (lock->state()) {
            case DataFolderLock::State::Held:
                break;
            case DataFolderLock::State::Busy:
                if (!reads_only) {
                    err << "ondrivel: " << lock->problem() << "; close it first\n";
                    return 1;
                }
                cl->read_only = true;
                break;
            case DataFolderLock::State::ReadOnlyFolder:
                // Nobody can write there, so reading its last commit is safe.
                if (!reads_only) {
                    err << "ondrivel: " << lock->problem() << "; the data folder is read-only\n";
                    return 1;
                }
                cl->read_only = true;
                break;
            case DataFolderLock::State::Unavailable:
                err << "ondrivel: " << lock->problem() << "\n";
                return 1;
        }
    }
    // These never run the game, so no ad manager asks for an ad: say so rather than leave the
    // log empty without a word.
    if (!cl->ad_log.empty() &&
        (cl->command == "prefs" || cl->command == "preview" || cl->command == "promo"))
        err << "ondrivel: " << cl->command << " has no ad manager; --ad-log " << cl->ad_log.string()
            << " logs nothing\n";
    // A crash leaves its report in the log, but a reader beside the folder's owner leaves the
    // owner's log alone.
    if (!cl->read_only)
        install_crash_report((cl->log_dir.empty() ? cl->data_dir / "logs" : cl->log_dir) /
                             "ondrivel.log");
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
