// Reading the command line: the global options, each command's table and the help they write.
#include "app/cli.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/option_table.h"
#if ONDRIVEL_HAVE_DESKTOP
#include "desktop/play_options.h"
#endif

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// Turns the words of a command line into a CommandLine, and writes the help from the same option
// tables, so a new option or command is added to its table alone. parse_command_line walks the
// words once: global options act at once through handlers that write into a shared CommandLine,
// the first other word picks the command, and later words are gathered for that command to read
// itself. Only after the last word are the data and log folders filled in, from the environment or
// the account's home folder. Mistakes come back as text for the caller to print.
constexpr const char* kAbout =
    "A 3D flight game: pick an aeroplane, fly 20 missions, earn stars and coins.";

// The global options' table; its handlers write into `cl`.
OptionTable global_table(const std::shared_ptr<CommandLine>& cl) {
    // Makes the handler of an option that stores a path; the member pointer says which field it
    // fills. The handler holds its own share of `cl`, so the table may outlive the function that
    // built it. An empty value is refused, which covers both "--settings=" and "--settings" as the
    // last word. An option given twice keeps the later value.
    auto path = [cl](const char* name, fs::path CommandLine::*into) {
        return [cl, name, into](const std::string& v, std::string& error) {
            if (v.empty()) {
                error = std::string("option ") + name + " needs a value";
                return false;
            }
            (*cl).*into = v;
            return true;
        };
    };
    OptionTable t;
    t.options = {
        {"--data-dir", "D",
         "where the player's data lives (default $XDG_DATA_HOME/ondrivel,\n"
         "else ~/.local/share/ondrivel); when given, the log goes to its\n"
         "logs folder instead of $XDG_STATE_HOME/ondrivel",
         path("--data-dir", &CommandLine::data_dir)},
        {"--settings", "F",
         "the settings file to read: the player's and the ads' (without it, play\n"
         "reads $XDG_CONFIG_HOME/ondrivel/settings.json, else ~/.config/...)",
         path("--settings", &CommandLine::settings)},
        {"--ad-log", "F", "append every ad request and show to F as JSON lines",
         path("--ad-log", &CommandLine::ad_log)},
        {"--verbose", "",
         "every log line on standard error too, not only the warnings and errors\n"
         "(the log file keeps them all)",
         [cl](const std::string&, std::string&) {
             cl->verbose = true;
             return true;
         }},
        {"--help", "", "this text, or with a command its own (also -h)",
         [cl](const std::string&, std::string&) {
             // Only noted here: the text is chosen once all words are read, so "--help play" and
             // "play --help" print the same.
             cl->help = true;
             return true;
         }},
        {"--version", "", "the version",
         [cl](const std::string&, std::string&) {
             cl->version = true;
             return true;
         }},
    };
    return t;
}

OptionTable play_table() {
#if ONDRIVEL_HAVE_DESKTOP
    OptionTable t = play_options_table();
    t.brief = "start the game in a window (the default)";
    t.summary =
        "Starts the game in a window; without a display, the game runs headless, drawing\n"
        "nothing. --screenshot draws N frames with a fixed step and writes frame N as a PNG;\n"
        "--bench measures frames per second and time per frame over N frames, in the\n"
        "gameplay scene at the start and then along a scripted flight over the scenery;\n"
        "--bench-start times how long the game takes to show its first frame.";
#else
    OptionTable t;
    // find_table matches on this name; without it the word "play" would be an unknown command.
    t.command = "play";
    t.brief = "run the game headless for 5 s (this build has no window)";
    t.summary = "Runs the game headless for 5 s of game time: this build has no window.";
#endif
    return t;
}

// The table exists in a build without a window too, so "adtest" is still a known command there and
// adtest_command can say why it does not run.
OptionTable adtest_table() {
#if ONDRIVEL_HAVE_DESKTOP
    OptionTable t = play_options_table(true);
#else
    OptionTable t;
    t.command = "adtest";
#endif
    t.brief = "the ad test panel in a window";
    t.summary = "Opens the ad test panel in a window; it takes play's window options.";
    return t;
}

// The pointer leads into `tables`, so it holds only while that vector lives unchanged. Null when
// no name matches exactly.
const OptionTable* find_table(const std::vector<OptionTable>& tables, const std::string& name) {
    for (const auto& t : tables)
        if (t.command == name) return &t;
    return nullptr;
}

}  // namespace

std::vector<OptionTable> command_tables() {
    return {play_table(),    prefs_options(),  preview_options(), script_options(), sim_options(),
            pilot_options(), replay_options(), promo_options(),   adtest_table()};
}

// The handlers write into a CommandLine nobody reads, which they keep alive themselves: this table
// serves the help.
OptionTable global_options() {
    return global_table(std::make_shared<CommandLine>());
}

std::string help_text(const std::string& command) {
    const auto tables = command_tables();
    const OptionTable globals = global_options();
    // An empty or unknown name finds no table and falls through to the general help.
    if (const OptionTable* t = find_table(tables, command))
        return t->help() + "\noptions of every command:\n" + option_rows(globals.options);
    std::string out = "usage: ondrivel";
    // Only options that take a value stand in the usage line, as " [--data-dir D]"; the plain
    // switches appear in the list at the end.
    for (const auto& o : globals.options)
        if (!o.value.empty()) out += " [" + o.name + " " + o.value + "]";
    out += " [COMMAND [ARGS]]\n\n" + std::string(kAbout) + "\n\n";
    std::vector<OptionEntry> rows;
    for (const auto& t : tables) {
        // A command without actions gets one row, headed by its first usage line. Otherwise there
        // is one row for each action: in "prefs", an action "get" with the words "KEY" would read
        // "prefs get KEY".
        if (t.actions.empty()) {
            rows.push_back({t.usage_lines(true).front(), "", t.brief, {}});
            continue;
        }
        for (const auto& a : t.actions)
            rows.push_back({t.command + " " + a.name + (a.words.empty() ? "" : " " + a.words),
                            "",
                            a.help,
                            {}});
    }
    out += "commands (\"ondrivel COMMAND --help\" says more):\n" + option_rows(rows, 26);
    out += "\noptions, before or after the command:\n" + option_rows(globals.options);
    return out;
}

fs::path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute())
        return home;
    // A service or a cron job may run without HOME: the account's own entry still names it.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // getpwuid_r puts the entry's strings in this buffer and `pw` points into it, so the folder
    // must be copied into the returned path before the buffer goes. sysconf gives -1 when it names
    // no size, hence the fallback.
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd pw {};
    struct passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `found` null, so
    // both are checked.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir && fs::path(found->pw_dir).is_absolute())
        return found->pw_dir;
    return {};
}

namespace {
// An XDG base folder from the environment: only an absolute one counts, as the base
// directory rules say; empty otherwise.
fs::path xdg_folder(const char* variable) {
    const char* v = std::getenv(variable);
    if (!v || !*v || !fs::path(v).is_absolute()) return {};
    return v;
}
}  // namespace

fs::path default_data_dir() {
    if (const fs::path xdg = xdg_folder("XDG_DATA_HOME"); !xdg.empty()) return xdg / "ondrivel";
    if (const fs::path home = home_dir(); !home.empty())
        return home / ".local" / "share" / "ondrivel";
    return {};
}

fs::path default_log_dir() {
    if (const fs::path xdg = xdg_folder("XDG_STATE_HOME"); !xdg.empty()) return xdg / "ondrivel";
    if (const fs::path home = home_dir(); !home.empty())
        return home / ".local" / "state" / "ondrivel";
    return {};
}

fs::path default_config_dir() {
    if (const fs::path xdg = xdg_folder("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / "ondrivel";
    if (const fs::path home = home_dir(); !home.empty()) return home / ".config" / "ondrivel";
    return {};
}

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& argv,
                                              std::string& error) {
    // Shared with the handlers in `globals`, which write into it as the words are read; the caller
    // gets a copy at the end.
    const auto cl = std::make_shared<CommandLine>();
    cl->argv = argv;
    const OptionTable globals = global_table(cl);
    const auto tables = command_tables();
    const OptionTable* command = nullptr;
    bool options_ended = false;  // after "--" every word is the command's, as it stands
    std::size_t verbatim = 0;    // words still to pass on as the command's values
    // A word with a leading dash is reported as an option, but after "--" as a command, since no
    // options are looked for there.
    auto pick = [&](const std::string& a) {
        command = find_table(tables, a);
        if (!command) {
            error = (a.rfind("-", 0) == 0 && !options_ended ? "unknown option '"
                                                            : "unknown command '") +
                    a + "' (try --help)";
            return false;
        }
        cl->command = a;
        cl->command_given = true;
        return true;
    };
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // This comes before the search for global options, so a command's value that looks like
        // one, such as "--verbose", reaches the command untouched.
        if (command && (verbatim > 0 || options_ended)) {
            if (verbatim > 0) --verbatim;
            cl->args.push_back(a);
            continue;
        }
        if (a == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        if (options_ended) {  // and no command yet
            if (!pick(a)) return std::nullopt;
            continue;
        }
        // For "--data-dir=/tmp/d" the name is the first 10 characters and the value starts at 11,
        // past the "=". A later "=" stays in the value. "-h" becomes the longer "--help", so the
        // length tests below see no value attached.
        const std::string name = a == "-h" ? "--help" : a.substr(0, a.find('='));
        if (const OptionEntry* o = globals.find(name)) {
            // A global option: its value is the next word, or what follows "=".
            std::string value;
            if (!o->value.empty()) {
                if (a.size() > name.size()) {
                    value = a.substr(name.size() + 1);
                } else if (i + 1 < argv.size()) {
                    value = argv[++i];
                }
            } else if (a.size() > name.size()) {
                error = "option " + name + " takes no value";
                return std::nullopt;
            }
            if (!o->apply(value, error)) return std::nullopt;
        } else if (!command) {
            if (!pick(a)) return std::nullopt;
        } else {
            // Asked before the word is added, so `cl->args` holds just the words ahead of it.
            verbatim = command->values_after(cl->args, a);
            cl->args.push_back(a);
        }
    }
    // Decided after the loop because --data-dir may stand anywhere: "--data-dir /d" logs to
    // /d/logs. Both defaults can be empty; run_cli then refuses an empty data folder for every
    // command but preview.
    if (cl->data_dir.empty()) {
        cl->data_dir = default_data_dir();
        cl->log_dir = default_log_dir();
    } else {
        cl->log_dir = cl->data_dir / "logs";
    }
    return *cl;
}

}  // namespace ondrivel
