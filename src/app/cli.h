#pragma once
// The ondrivel command line: global options, then one command and its own arguments.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ondrivel {

struct OptionTable;

struct CommandLine {
    std::string command = "play";
    bool command_given = false;
    std::vector<std::string> args;  // the command's own words and options
    std::vector<std::string> argv;  // the whole command line as given, for starting it again
    std::filesystem::path data_dir;
    // Where the log goes: <data-dir>/logs when --data-dir is given (tests and tools keep one
    // folder), else default_log_dir().
    std::filesystem::path log_dir;
    std::filesystem::path settings;
    std::filesystem::path ad_log;
    bool verbose = false;  // info lines of the log on standard error too
    bool help = false;
    bool version = false;
    // Another process owns the data folder: the command may only read its last commit.
    bool read_only = false;
};

struct RuntimeOptions;
// What every command that runs the game takes from the command line: the data folder, the
// assets, the settings file and the ad log.
RuntimeOptions runtime_options(const CommandLine& cl);

// The player's home folder: $HOME when it is an absolute path, else the account's entry in
// the password database; empty when neither names one.
std::filesystem::path home_dir();

// $XDG_DATA_HOME/ondrivel, else ~/.local/share/ondrivel; empty without a home folder. Like
// the two below, a relative XDG variable is ignored, as the base directory rules say.
std::filesystem::path default_data_dir();

// $XDG_STATE_HOME/ondrivel, else ~/.local/state/ondrivel; empty without a home folder.
std::filesystem::path default_log_dir();

// $XDG_CONFIG_HOME/ondrivel, else ~/.config/ondrivel; empty without a home folder.
std::filesystem::path default_config_dir();

// The game's data files (missions, feed, settings): $ONDRIVEL_ASSETS, else the configured
// install folder, the folder the same layout gives beside this program, the source tree's
// assets, ... (find_assets in app/install_paths.h).
std::filesystem::path assets_dir();

// Global options may stand anywhere; on a mistake returns nullopt with one line in `error`.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& argv,
                                              std::string& error);

// Each command's table of words and options, which reads its command line and writes its help.
OptionTable prefs_options();
OptionTable preview_options();
OptionTable promo_options();
OptionTable script_options();
OptionTable sim_options();
OptionTable pilot_options();
OptionTable replay_options();
// Every command's table, in the order the help lists them.
std::vector<OptionTable> command_tables();
// The options every command takes, before or after its name.
OptionTable global_options();
// `ondrivel --help`, or `ondrivel COMMAND --help` for a command's name.
std::string help_text(const std::string& command = {});

// Runs a whole invocation and returns the exit code (0 fine, 1 failed, 2 bad usage).
int run_cli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// The same with the lines a command reads (pilot's) coming from `in` instead of stdin.
int run_cli(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
            std::ostream& err);

int prefs_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
// The game window when there is a display, else the game headless.
int play_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
int preview_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
int sim_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
// The ad test panel in a window.
int adtest_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
// Builds both promotion banner sets from a feed and prints them.
int promo_command(const CommandLine& cl, std::ostream& out, std::ostream& err);
// The JSON-lines protocol on stdin and stdout; `in` is where the lines come from.
int pilot_command(const CommandLine& cl, std::istream& in, std::ostream& out, std::ostream& err);
// Flies a recorded flight again.
int replay_command(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace ondrivel
