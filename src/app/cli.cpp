#include "app/cli.h"

#include "app/game_runtime.h"
#include "app/script_driver.h"
#include "engine/data_lock.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#if ONDRIVEL_HAVE_DESKTOP
#include "desktop/desktop_app.h"
#include "desktop/desktop_session.h"
#include "desktop/play_command.h"
#include "scenes/ad_objects.h"
#endif

#include <cstdlib>
#include <ostream>

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: ondrivel [--data-dir D] [--settings F] [--ad-log F] [COMMAND [ARGS]]\n"
    "\n"
    "A 3D flight game: pick an aeroplane, fly 20 missions, earn stars and coins.\n"
    "\n"
    "commands:\n"
    "  play                       start the game in a window (default); without a display,\n"
    "                             the game runs headless, drawing nothing\n"
    "  play --screenshot FILE [--frames N]\n"
    "                             draw N frames (default 60) and write frame N as a PNG\n"
    "  play --bench [--frames N]  frames per second and time per frame over N frames (600)\n"
    "                             (from the gameplay scene unless --scene is given)\n"
    "  play options: --scene N (start there: 0 start, 1 menu, 2 gameplay), --size WxH,\n"
    "                --fullscreen, --seconds S (quit after S s), --headless\n"
    "  prefs list                 show every stored key, its type and value\n"
    "  prefs get KEY              print one stored value\n"
    "  prefs set KEY VALUE        store a value (600 is an integer, 1.5 a float, else text)\n"
    "  prefs reset                remove every stored key and say what was removed\n"
    "  preview --level N --out FILE.png\n"
    "                             draw a top-down map of a mission (for level designers)\n"
    "  script FILE [--window]     run a script of waits, key presses, clicks and expectations\n"
    "                             from scene 0, headless unless --window (exit 0 passed,\n"
    "                             1 an expectation failed, 2 a bad script)\n"
    "  sim --level N [--plane P] [--seconds S]\n"
    "                             fly a mission headless and print its events\n"
    "  promo --feed URL [--installed a,b] [--seed N]\n"
    "                             build both promotion banner sets from a feed and print\n"
    "                             them (exit 0 both ready, 1 not); --installed names apps\n"
    "                             to count as installed, --seed fixes the shuffle\n"
    "  adtest                     not in this build yet\n"
    "\n"
    "options:\n"
    "  --data-dir D    where the player's data lives (default $XDG_DATA_HOME/ondrivel,\n"
    "                  else ~/.local/share/ondrivel)\n"
    "  --settings F    app settings file\n"
    "  --ad-log F      append every ad request and show to F as JSON lines\n"
    "  --help          this text\n"
    "  --version       the version\n";

const char* kCommands[] = {"play", "prefs", "sim", "script", "promo", "preview", "adtest"};

bool is_command(const std::string& s) {
    for (const char* c : kCommands)
        if (s == c) return true;
    return false;
}

// How many words after `word` are the command's values, taken as they stand even when they
// look like options ("prefs set Name --help" stores "--help"). `before` holds the command's
// words so far.
std::size_t values_after(const std::string& command, const std::vector<std::string>& before,
                         const std::string& word) {
    if (command == "prefs") {
        if (!before.empty()) return 0;
        return word == "set" ? 2 : word == "get" ? 1 : 0;
    }
    static const std::vector<std::pair<std::string, std::vector<std::string>>> valued = {
        {"sim", {"--level", "--plane", "--seconds"}},
        {"preview", {"--level", "--out"}},
        {"play", {"--scene", "--size", "--seconds", "--screenshot", "--frames"}},
    };
    for (const auto& [name, options] : valued)
        if (name == command)
            for (const auto& o : options)
                if (word == o) return 1;
    return 0;
}

}  // namespace

fs::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "ondrivel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "ondrivel";
    return fs::path("ondrivel-data");
}

RuntimeOptions runtime_options(const CommandLine& cl) {
    RuntimeOptions ro;
    ro.data_dir = cl.data_dir;
    ro.assets = assets_dir();
    ro.settings = cl.settings;
    ro.ad_log = cl.ad_log;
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

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& argv,
                                              std::string& error) {
    CommandLine cl;
    bool have_command = false;
    bool options_ended = false;  // after "--" every word is the command's, as it stands
    std::size_t verbatim = 0;    // words still to pass on as the command's values
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (have_command && (verbatim > 0 || options_ended)) {
            if (verbatim > 0) --verbatim;
            cl.args.push_back(a);
            continue;
        }
        if (a == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        if (options_ended && !have_command) {
            if (!is_command(a)) {
                error = "unknown command '" + a + "' (try --help)";
                return std::nullopt;
            }
            cl.command = a;
            have_command = true;
            continue;
        }
        auto value = [&](const std::string& name, fs::path& into) -> bool {
            if (a.rfind(name + "=", 0) == 0) {
                into = a.substr(name.size() + 1);
            } else if (i + 1 < argv.size()) {
                into = argv[++i];
            } else {
                error = "option " + name + " needs a value";
                return false;
            }
            if (into.empty()) {
                error = "option " + name + " needs a value";
                return false;
            }
            return true;
        };
        auto named = [&](const std::string& name) {
            return a == name || a.rfind(name + "=", 0) == 0;
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (named("--data-dir")) {
            if (!value("--data-dir", cl.data_dir)) return std::nullopt;
        } else if (named("--settings")) {
            if (!value("--settings", cl.settings)) return std::nullopt;
        } else if (named("--ad-log")) {
            if (!value("--ad-log", cl.ad_log)) return std::nullopt;
        } else if (!have_command) {
            if (a.rfind("-", 0) == 0) {
                error = "unknown option '" + a + "' (try --help)";
                return std::nullopt;
            }
            if (!is_command(a)) {
                error = "unknown command '" + a + "' (try --help)";
                return std::nullopt;
            }
            cl.command = a;
            have_command = true;
        } else {
            verbatim = values_after(cl.command, cl.args, a);
            cl.args.push_back(a);
        }
    }
    if (cl.data_dir.empty()) cl.data_dir = default_data_dir();
    return cl;
}

namespace {

// The game without a window: nothing is drawn, but its scenes run and say when they change.
int play_headless(const CommandLine& cl, int scene, double seconds, std::ostream& out,
                  std::ostream& err) {
    HeadlessApp app;
    RuntimeOptions ro = runtime_options(cl);
    GameRuntime runtime(app, ro);
    Engine& engine = runtime.engine();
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
    const auto options = parse_play_options(cl.args, error);
    if (!options) {
        err << "ondrivel play: " << error << '\n';
        return 2;
    }
    if (!options->headless && DesktopSession::display_available()) {
        DesktopApp app;  // its log is the runtime's, made after it
        RuntimeOptions ro = runtime_options(cl);
        ro.sound = !options->bench && options->screenshot.empty();
        ro.window = true;
        // A player's game, not a measurement: the first flight explains the controls.
        ro.first_flight_help = !options->bench;
        GameRuntime runtime(app, ro);
        app.set_log(&runtime.log());
        const int code = play_in_window(runtime.engine(), *options, out, err);
        app.set_log(nullptr);
        return code;
    }
    if (!options->headless) {
        if (options->bench || !options->screenshot.empty()) {
            err << "ondrivel play: no display to draw on (under CI, run it with xvfb-run -a)\n";
            return 1;
        }
        out << "ondrivel play: no display, so the game runs headless instead\n";
    }
    return play_headless(cl, options->scene, options->seconds > 0 ? options->seconds : 5.0, out,
                         err);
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
    auto options = parse_play_options(cl.args, error);
    if (!options || options->headless) {
        err << "ondrivel adtest: " << (options ? "takes the window options of play" : error)
            << '\n';
        return 2;
    }
    options->scene = kAdTestScene;
    if (!DesktopSession::display_available()) {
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
    const int code = play_in_window(runtime.engine(), *options, out, err);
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
    std::string error;
    auto cl = parse_command_line(argv, error);
    if (!cl) {
        err << "ondrivel: " << error << '\n';
        return 2;
    }
    if (cl->help) {
        out << kUsage;
        return 0;
    }
    if (cl->version) {
        out << "ondrivel " << ONDRIVEL_VERSION << '\n';
        return 0;
    }
    // One owner per data folder for the whole run. `prefs list|get` only read, so they read the
    // owner's last commit instead; `prefs set|reset` wait a moment for another short command.
    std::optional<DataFolderLock> lock;
    if (cl->command != "preview") {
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
    err << "ondrivel: '" << cl->command << "' is not in this build yet\n";
    return 2;
}

}  // namespace ondrivel
