/*
 * Reads a command line from a table of options and actions, and writes the usage and help text
 * from that same table. parse looks each option up by its full name and runs the entry's handler
 * as soon as its value is known, while other words go to the operand handler. help builds on
 * usage_lines, then breaks those lines at 80 columns and sets the help texts in one column through
 * option_rows.
 */
#include "engine/option_table.h"

#include <algorithm>
#include <sstream>

namespace ondrivel {

namespace {

// `text` with every line after the first indented by `indent` spaces.
std::string indented(const std::string& text, std::size_t indent) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out.append(indent, ' ');
    }
    return out;
}

// A usage line broken before an option where it would pass 80 columns.
std::string wrapped_usage(const std::string& lead, const std::string& line) {
    // Column at which broken lines resume: a 16-wide lead and "sim --level N" give 16 + 3 + 1 =
    // 20. Each later piece brings its own leading space, so only indent - 1 spaces are written.
    const std::size_t indent = lead.size() + line.find(' ') + 1;
    std::string out = lead;
    std::size_t column = lead.size();
    std::size_t from = 0;
    while (from < line.size()) {
        // Pieces are cut only before " [", so a required option stays with the text ahead of it.
        // Starting at from + 1 skips the bracket that opens the current piece.
        std::size_t next = line.find(" [", from + 1);
        if (next == std::string::npos) next = line.size();
        std::string piece = line.substr(from, next - from);
        if (from > 0 && column + piece.size() > 80) {
            out += "\n" + std::string(indent - 1, ' ');
            column = indent - 1;
        }
        out += piece;
        column += piece.size();
        from = next;
    }
    return out + "\n";
}

std::string left(const OptionEntry& o) {
    return o.value.empty() ? o.name : o.name + " " + o.value;
}

}  // namespace

std::size_t ActionEntry::word_count() const {
    std::istringstream in(words);
    std::size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

const OptionEntry* OptionTable::find(const std::string& name) const {
    for (const auto& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

const ActionEntry* OptionTable::find_action(const std::string& name) const {
    for (const auto& a : actions)
        if (a.name == name) return &a;
    return nullptr;
}

std::size_t OptionTable::values_after(const std::vector<std::string>& before,
                                      const std::string& word) const {
    // With actions, only the first word can claim values: "set" with words "KEY VALUE" gives 2.
    // Any later word gives 0.
    if (!actions.empty()) {
        if (!before.empty()) return 0;
        const ActionEntry* a = find_action(word);
        return a ? a->word_count() : 0;
    }
    // A word such as "--level=3" matches no entry and gives 0, which fits, as its value is already
    // inside it.
    const OptionEntry* o = find(word);
    return o && !o->value.empty() ? 1 : 0;
}

bool OptionTable::parse(const std::vector<std::string>& args, std::string& error) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as operands. Action names take this path too, since
        // parse does not consult the action table.
        if (a.size() < 2 || a[0] != '-') {
            if (!operand) {
                error = "unknown option '" + a + "'";
                return false;
            }
            if (!operand(a, error)) return false;
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const OptionEntry* o = find(name);
        if (!o) {
            error = "unknown option '" + a + "'";
            return false;
        }
        std::string value;
        if (o->value.empty()) {
            if (eq != std::string::npos) {
                error = "option " + name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken even if it starts with "-", and the loop then skips it.
            value = args[++i];
        } else {
            error = "option " + name + " needs a value";
            return false;
        }
        // Handlers run as words are met, so settings written before a mistake stay written when
        // parse returns false.
        if (!o->apply(value, error)) return false;
    }
    return true;
}

std::vector<std::string> OptionTable::usage_lines(bool brief) const {
    std::string opts;
    bool optional = false;
    for (const auto& o : options) {
        if (o.required)
            opts += " " + left(o);
        else if (!brief)
            opts += " [" + left(o) + "]";
        optional = optional || !o.required;
    }
    if (brief && optional) opts += " [OPTIONS]";
    if (!operands.empty()) opts = " " + operands + opts;
    std::vector<std::string> lines;
    for (const auto& a : actions)
        lines.push_back(command + " " + a.name + (a.words.empty() ? "" : " " + a.words) + opts);
    if (lines.empty()) lines.push_back(command + opts);
    return lines;
}

std::string option_rows(const std::vector<OptionEntry>& options, std::size_t widest) {
    std::size_t width = 0;
    for (const auto& o : options) width = std::max(width, left(o).size());
    // The help starts at column width + 6: two spaces, the name column, four spaces. If "--level
    // N" is the widest name, width is 9 and the help starts at 15.
    width = std::min(width, widest);
    std::string out;
    for (const auto& o : options) {
        const std::string l = left(o);
        std::string row = "  " + l;
        if (l.size() > width)
            row += "\n" + std::string(width + 6, ' ');
        else
            row += std::string(width - l.size() + 4, ' ');
        out += row + indented(o.help, width + 6) + "\n";
    }
    return out;
}

std::string OptionTable::help() const {
    std::string out;
    const auto lines = usage_lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += wrapped_usage(i == 0 ? "usage: ondrivel " : "       ondrivel ", lines[i]);
    const std::string& about = summary.empty() ? brief : summary;
    if (!about.empty()) out += "\n" + about + "\n";
    if (!actions.empty()) {
        std::vector<OptionEntry> rows;
        // Actions borrow the option layout; their empty handler is not called here.
        for (const auto& a : actions)
            rows.push_back({a.words.empty() ? a.name : a.name + " " + a.words, "", a.help, {}});
        out += "\nactions:\n" + option_rows(rows);
    }
    if (!options.empty()) out += "\noptions:\n" + option_rows(options);
    return out;
}

}  // namespace ondrivel
