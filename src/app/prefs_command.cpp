/*
 * Runs one preference command: list, get, set or, as the case left over, reset. The words are
 * checked before the log and the store are opened, so a mistyped command reaches neither. Both
 * changing verbs report success only after flush has succeeded. The result is 2 for wrong words, 1
 * for a missing key or a failed save, and 0 otherwise.
 */
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "app/cli.h"
#include "app/command_tables.h"
#include "engine/pref_store.h"

namespace ondrivel {

namespace {

// Keys and texts as they stand, unless that would make a line of the listing ambiguous (a
// newline, a " = ", quotes or spaces at the ends): then quoted, with C escapes.
std::string shown(const std::string& s) {
    // The empty test must come first, since front() and back() need a character. An empty text is
    // therefore shown as a pair of quotes.
    bool plain = !s.empty() && s.find(" = ") == std::string::npos && s.front() != ' ' &&
                 s.back() != ' ' && s.front() != '"';
    // As unsigned char, the bytes of UTF-8 letters are above 0x7f and stay plain; as signed char
    // they would be negative and pass for control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '\\') plain = false;
    if (plain) return s;
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            // Two digits always, so byte 0x1b becomes \x1b, which fits the buffer with its end
            // mark.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int prefs_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const auto& a = cl.args;
    const OptionTable table = prefs_options();
    auto usage = [&](const std::string& why) {
        std::string all;
        for (const auto& line : table.usage_lines())
            all += (all.empty() ? "" : " | ") + line.substr(table.command.size() + 1);
        err << "ondrivel prefs: " << why << " (usage: prefs " << all << ")\n";
        return 2;
    };
    PrefsWords words;
    std::string wrong;
    // The a[1] reads below rest on this check; nothing after it tests how many words there are.
    if (!read_prefs_words(a, words, wrong)) return usage(wrong);
    const std::string& verb = words.verb;

    // A reader beside the folder's owner leaves the owner's log alone.
    Log log(cl.read_only
                ? std::filesystem::path()
                : (cl.log_dir.empty() ? cl.data_dir / "logs" : cl.log_dir) / "ondrivel.log");
    log.set_verbose(cl.verbose);
    PrefStore store(cl.data_dir / "prefs", log,
                    cl.read_only ? PrefStore::Mode::ReadOnly : PrefStore::Mode::ReadWrite);

    if (verb == "list") {
        for (const auto& e : store.entries())
            out << shown(e.key) << " = "
                << (std::holds_alternative<std::string>(e.value)
                        ? shown(PrefStore::format_value(e.value))
                        : PrefStore::format_value(e.value))
                << " (" << PrefStore::type_name(e.value) << ")\n";
        return 0;
    }
    if (verb == "get") {
        auto v = store.get(a[1]);
        if (!v) {
            err << "ondrivel prefs: no key '" << a[1] << "' is stored\n";
            return 1;
        }
        // Unlike list, get prints the value without shown(), so no quotes or escapes are added.
        out << PrefStore::format_value(*v) << '\n';
        return 0;
    }
    if (verb == "set") {
        // The last branch takes whatever is neither int nor float as a string; std::get throws if
        // Value ever holds another type.
        const PrefStore::Value& v = words.value;
        if (auto* i = std::get_if<std::int32_t>(&v))
            store.set_int(a[1], *i);
        else if (auto* f = std::get_if<float>(&v))
            store.set_float(a[1], *f);
        else
            store.set_string(a[1], std::get<std::string>(v));
        if (!store.flush()) {
            err << "ondrivel prefs: could not save the store\n";
            store.abandon_pending();
            return 1;
        }
        return 0;
    }
    // reset
    const auto removed = store.clear();
    if (!store.flush()) {
        err << "ondrivel prefs: could not save the store\n";
        store.abandon_pending();
        return 1;
    }
    // Printed only after the flush, so no entry is called removed when the save failed.
    if (removed.empty()) out << "nothing to remove\n";
    for (const auto& e : removed)
        out << "removed " << e.key << " = " << PrefStore::format_value(e.value) << '\n';
    return 0;
}

}  // namespace ondrivel
