#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "app/cli.h"
#include "engine/option_table.h"
#include "engine/pref_store.h"

namespace ondrivel {

namespace {

// "600" is an integer, "1.5" a float, anything else text. A whole number outside the 32-bit
// range is refused rather than silently stored as something else.
bool typed_value(const std::string& text, PrefStore::Value& out, std::string& error) {
    const char* b = text.data();
    const char* e = b + text.size();
    std::int64_t wide = 0;
    auto ri = std::from_chars(b, e, wide);
    if (!text.empty() && ri.ec == std::errc() && ri.ptr == e) {
        if (wide < INT32_MIN || wide > INT32_MAX) {
            error = "'" + text + "' is outside the integer range";
            return false;
        }
        out = static_cast<std::int32_t>(wide);
        return true;
    }
    if (ri.ec == std::errc::result_out_of_range) {
        error = "'" + text + "' is outside the integer range";
        return false;
    }
    float f = 0;
    auto rf = std::from_chars(b, e, f, std::chars_format::fixed);
    if (!text.empty() && rf.ec == std::errc() && rf.ptr == e) {
        // "nan" and "inf" read as numbers, but no reader of the store could use one.
        if (!std::isfinite(f)) {
            error = "'" + text + "' is not a finite number";
            return false;
        }
        out = f;
        return true;
    }
    out = text;
    return true;
}

// Keys and texts as they stand, unless that would make a line of the listing ambiguous (a
// newline, a " = ", quotes or spaces at the ends): then quoted, with C escapes.
std::string shown(const std::string& s) {
    bool plain = !s.empty() && s.find(" = ") == std::string::npos && s.front() != ' ' &&
                 s.back() != ' ' && s.front() != '"';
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
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

OptionTable prefs_options() {
    OptionTable t;
    t.command = "prefs";
    t.brief = "show and change the stored preferences";
    t.summary =
        "Shows and changes the stored preferences (progress, coins, choices). The words\n"
        "after an action are taken as they stand, even when they look like options.";
    t.actions = {
        {"list", "", "show every stored key, its type and value"},
        {"get", "KEY", "print one stored value"},
        {"set", "KEY VALUE", "store a value (600 is an integer, 1.5 a float, else text)"},
        {"reset", "", "remove every stored key and say what was removed"},
    };
    return t;
}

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
    if (a.empty()) return usage("say what to do");
    const std::string& verb = a[0];
    const ActionEntry* action = table.find_action(verb);
    if (!action) return usage("unknown action '" + verb + "'");
    if (a.size() != action->word_count() + 1)
        return usage("wrong number of words for '" + verb + "'");

    // A reader beside the folder's owner leaves the owner's log alone.
    Log log(cl.read_only
                ? std::filesystem::path()
                : (cl.log_dir.empty() ? cl.data_dir / "logs" : cl.log_dir) / "ondrivel.log");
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
        out << PrefStore::format_value(*v) << '\n';
        return 0;
    }
    if (verb == "set") {
        PrefStore::Value v;
        std::string error;
        if (a[1].empty()) return usage("the key is empty");
        if (!typed_value(a[2], v, error)) return usage(error);
        if (auto* i = std::get_if<std::int32_t>(&v))
            store.set_int(a[1], *i);
        else if (auto* f = std::get_if<float>(&v))
            store.set_float(a[1], *f);
        else
            store.set_string(a[1], std::get<std::string>(v));
        if (!store.flush()) {
            err << "ondrivel prefs: could not save the store\n";
            return 1;
        }
        return 0;
    }
    // reset
    const auto removed = store.clear();
    if (!store.flush()) {
        err << "ondrivel prefs: could not save the store\n";
        return 1;
    }
    if (removed.empty()) out << "nothing to remove\n";
    for (const auto& e : removed)
        out << "removed " << e.key << " = " << PrefStore::format_value(e.value) << '\n';
    return 0;
}

}  // namespace ondrivel
