#pragma once
// How the commands that run the game headless (sim, preview, promo, script, prefs) read their
// own words: tables that fill in each command's settings and write its help, and prefs' check
// of its action. Kept apart from the commands, so a command line can be read without running
// anything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/option_table.h"
#include "engine/pref_store.h"

namespace ondrivel {

// What each command reads from its own words, filled in by its table's handlers.
struct SimArgs {
    int level = 0, plane = -1;
    double seconds = 600.0;
    bool bot = false;
    bool trace = false;
    std::string record;  // --record: the flight's replay goes there
};

struct PreviewArgs {
    int level = 0;
    std::string file;
};

struct PromoArgs {
    std::string feed, installed;
    std::uint32_t seed = 0;
    bool have_seed = false;
};

struct ScriptArgs {
    std::string file;
    bool window = false;
    bool trace = false;
    bool real_time = false;     // --window only: frames as long as they really took
    int width = 0, height = 0;  // --window only: the window's size; 0 for the default
    std::string record;
};

struct PilotArgs {
    int level = 0, plane = -1;
    bool trace = false;
    std::string record;
};

struct ReplayArgs {
    std::string file;
    bool window = false;
};

// prefs' words: the action, and for `set` the value as it would be stored.
struct PrefsWords {
    std::string verb;
    PrefStore::Value value;
};

// The --trace switch of a command's table (app/trace_lines.h makes the lines); `turn_on` is
// called when it is given.
OptionEntry trace_option(std::function<void()> turn_on);

OptionTable sim_table(const std::shared_ptr<SimArgs>& a);
OptionTable preview_table(const std::shared_ptr<PreviewArgs>& a);
OptionTable promo_table(const std::shared_ptr<PromoArgs>& a);
OptionTable script_table(const std::shared_ptr<ScriptArgs>& a);
OptionTable pilot_table(const std::shared_ptr<PilotArgs>& a);
OptionTable replay_table(const std::shared_ptr<ReplayArgs>& a);
// The --record option of play, script, sim and pilot, writing into `into`.
OptionEntry record_option(std::string* into);
// Checks prefs' action and its words (a `set` needs a key and a value it can store); false
// with the reason in `error`.
bool read_prefs_words(const std::vector<std::string>& args, PrefsWords& out, std::string& error);

}  // namespace ondrivel
