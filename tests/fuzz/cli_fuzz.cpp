// The command line: the input's NUL bytes split it into words, which go through the global
// options and then through the named command's own reading, as `ondrivel` reads them before
// running anything; then through every command's reading as if that command had been named.
// Nothing is run. A refusal always says why.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/command_tables.h"
#include "desktop/play_options.h"

namespace {

using Words = std::vector<std::string>;

// What `command` does with its words before it runs anything, on a fresh table each time
// (a table keeps what it read).
bool read_words(const std::string& command, const Words& args, std::string& error) {
    using namespace ondrivel;
    if (command == "play" || command == "adtest")
        return parse_play_options(args, error, command == "adtest").has_value();
    if (command == "prefs") {
        PrefsWords words;
        return read_prefs_words(args, words, error);
    }
    if (command == "sim") return sim_table(std::make_shared<SimArgs>()).parse(args, error);
    if (command == "preview")
        return preview_table(std::make_shared<PreviewArgs>()).parse(args, error);
    if (command == "promo") return promo_table(std::make_shared<PromoArgs>()).parse(args, error);
    if (command == "script") return script_table(std::make_shared<ScriptArgs>()).parse(args, error);
    if (command == "pilot") return pilot_table(std::make_shared<PilotArgs>()).parse(args, error);
    if (command == "replay") return replay_table(std::make_shared<ReplayArgs>()).parse(args, error);
    __builtin_trap();  // a command the command line accepts but nothing reads
}

void refused_with_reason(bool ok, const std::string& error) {
    if (!ok && error.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Words argv{"ondrivel"};
    if (size > 0) argv.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            argv.emplace_back();
        else
            argv.back() += static_cast<char>(data[i]);
    }

    std::string error;
    const auto cl = ondrivel::parse_command_line(argv, error);
    refused_with_reason(cl.has_value(), error);
    if (cl) {
        if (cl->data_dir.empty() || cl->log_dir.empty()) __builtin_trap();
        std::string why;
        refused_with_reason(read_words(cl->command, cl->args, why), why);
    }
    const Words words(argv.begin() + 1, argv.end());
    for (const char* command :
         {"play", "adtest", "prefs", "preview", "script", "sim", "pilot", "replay", "promo"}) {
        std::string why;
        refused_with_reason(read_words(command, words, why), why);
    }
    return 0;
}
