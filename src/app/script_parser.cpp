// The script language of `ondrivel script` (app/script_driver.h), parsed on its own: a script is
// outside input, and this part is fuzzed apart from the game.

#include <climits>
#include <sstream>
#include <string_view>

#include "app/script_driver.h"
#include "engine/parse_number.h"

namespace ondrivel {

namespace {

using Kind = ScriptCommand::Kind;

// One row per command word. `args` counts the words after the command, and `usage` is quoted when
// that count is wrong. A new command needs a row here and a case in ScriptDriver::run_command,
// plus one in read_values if its values have to be checked.
struct Syntax {
    const char* word;
    Kind kind;
    int args;
    const char* usage;
};

constexpr Syntax kSyntax[] = {
    {"wait", Kind::Wait, 1, "wait SECONDS"},
    {"wait-real", Kind::WaitReal, 1, "wait-real SECONDS"},
    {"press", Kind::Press, 1, "press KEY"},
    {"key", Kind::Press, 1, "key KEY"},
    {"hold", Kind::Hold, 2, "hold KEY SECONDS"},
    {"release", Kind::Release, 1, "release KEY"},
    {"click", Kind::Click, 1, "click NAME"},
    {"axis", Kind::Axis, 2, "axis NAME VALUE"},
    {"button", Kind::Button, 2, "button NAME 0|1"},
    {"expect-active", Kind::ExpectActive, 1, "expect-active NAME"},
    {"expect-inactive", Kind::ExpectInactive, 1, "expect-inactive NAME"},
    {"expect-text", Kind::ExpectText, 2, "expect-text NAME \"TEXT\""},
    {"expect-pref", Kind::ExpectPref, 2, "expect-pref KEY VALUE"},
    {"expect-scene", Kind::ExpectScene, 1, "expect-scene INDEX"},
    {"screenshot", Kind::Screenshot, 1, "screenshot FILE"},
    {"autopilot", Kind::Autopilot, 1, "autopilot on"},
};

// Splits a line into words; quoted words keep their spaces. A '#' outside quotes at the start
// of a word ends the line.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // Each turn of the loop skips blanks and takes one word. `click "Fly \"now\""` gives two
    // words, the second being Fly "now" with its quotes. An empty pair of quotes gives an empty
    // word, which is how expect-text can ask for an empty label.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Tested only where a word would begin: "wait 2 # rest" ends after 2, while Item#3 stays
        // one word.
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // A backslash is special only before a quote or another backslash; anywhere else
                // it is kept as an ordinary character.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "a closing quote must end its word";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    error = "a quote inside a word (quote the whole word)";
                    return false;
                }
                w += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return true;
}

// A key by its SDL name, or a pad button as "Pad " and its SDL name.
bool parse_key(const std::string& name, ScriptKey& out) {
    constexpr std::string_view kPad = "Pad ";
    // The size test asks for at least one character after the prefix. A pad name that is not known
    // falls through to the key names, and the line is refused if that fails as well.
    if (name.size() > kPad.size() && std::string_view(name).substr(0, kPad.size()) == kPad) {
        out.pad = pad_button_from_name(std::string_view(name).substr(kPad.size()));
        if (out.pad) return true;
    }
    out.key = key_from_name(name);
    return out.key != Key::None;
}

// The command's values checked and read into it; false, with the problem, if one is wrong.
bool read_values(ScriptCommand& c, std::string& problem) {
    // The number stands in `name` for commands with one value and in `value` for those with two,
    // so "wait 2" reads c.name and "hold Left 2" reads c.value. Either way the driver finds it in
    // c.number.
    switch (c.kind) {
        case Kind::Wait:
        case Kind::WaitReal:
            if (!parse_number(c.name, c.number) || c.number < 0.0 || c.number > 86400.0) {
                problem = "'" + c.name + "' is not a number of seconds from 0 to 86400";
                return false;
            }
            break;
        case Kind::Hold:
            if (!parse_number(c.value, c.number) || c.number < 0.0 || c.number > 86400.0) {
                problem = "'" + c.value + "' is not a number of seconds from 0 to 86400";
                return false;
            }
            break;
        case Kind::Axis:
            if (!parse_number(c.value, c.number) || c.number < -1.0 || c.number > 1.0) {
                problem = "axis value '" + c.value + "' is not a number from -1 to 1";
                return false;
            }
            break;
        case Kind::Button:
            if (c.value == "1" || c.value == "true" || c.value == "down") {
                c.number = 1;
            } else if (c.value == "0" || c.value == "false" || c.value == "up") {
                c.number = 0;
            } else {
                problem = "button value '" + c.value + "' is not 0 or 1";
                return false;
            }
            break;
        case Kind::Autopilot:
            if (c.name != "on") {
                problem = "expected 'autopilot on'";
                return false;
            }
            break;
        case Kind::ExpectScene: {
            long long n = 0;
            // The upper limit is INT_MAX because the driver compares the index as an int.
            if (!parse_number(c.name, n) || n < 0 || n > INT_MAX) {
                problem = "scene '" + c.name + "' is not a build index";
                return false;
            }
            c.number = static_cast<double>(n);
            break;
        }
        // Other values stay text. That includes expect-pref, whose type is known only once the
        // stored value is looked up.
        default:
            break;
    }
    // Done after the switch because Hold needs both its seconds and its key checked.
    if ((c.kind == Kind::Press || c.kind == Kind::Hold || c.kind == Kind::Release) &&
        !parse_key(c.name, c.key)) {
        problem = "'" + c.name +
                  "' is not a key: keys go by SDL's names for their places (Left, R, Space, "
                  "Escape, F1, Keypad Enter ...), pad buttons by \"Pad \" and SDL's name (\"Pad "
                  "a\", \"Pad start\" ...)";
        return false;
    }
    return true;
}

// One line of a script: its command in `out` (none for a blank or comment line), or false
// with the problem.
bool parse_line(const std::string& line, int number, std::optional<ScriptCommand>& out,
                std::string& problem) {
    std::vector<std::string> words;
    if (!split_words(line, words, problem)) return false;
    if (words.empty()) return true;
    const Syntax* syntax = nullptr;
    for (const auto& s : kSyntax)
        if (words[0] == s.word) syntax = &s;
    if (!syntax) {
        problem = "unknown command '" + words[0] +
                  "' (wait, wait-real, press, key, hold, release, click, axis, button, "
                  "expect-active, expect-inactive, expect-text, expect-pref, expect-scene, "
                  "screenshot)";
        return false;
    }
    // "hold Left" has one value where two are asked for, and unquoted text with a space has one
    // too many; both get the usage line. Every row asks for at least one value, so words[1] exists
    // from here on.
    if (static_cast<int>(words.size()) - 1 != syntax->args) {
        problem = std::string("expected ") + syntax->usage;
        return false;
    }
    ScriptCommand c;
    c.kind = syntax->kind;
    c.line = number;
    c.source = line;
    while (!c.source.empty() && (c.source.back() == '\r' || c.source.back() == ' '))
        c.source.pop_back();
    // The line holds at least one word at this point, so there is a first non-blank character to
    // cut up to.
    c.source.erase(0, c.source.find_first_not_of(" \t"));
    c.name = words[1];
    if (words.size() > 2) c.value = words[2];
    // Only the name must not be empty; an empty second value is left to read_values.
    if (c.name.empty()) {
        problem = std::string("empty name; expected ") + syntax->usage;
        return false;
    }
    if (!read_values(c, problem)) return false;
    out = std::move(c);
    return true;
}

}  // namespace

std::optional<Script> parse_script(const std::string& text, const std::string& file,
                                   ScriptError& error) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        // Parsing stops at the first bad line, and the commands read before it are dropped with
        // the script, so none of them ever runs.
        ++number;
        std::optional<ScriptCommand> command;
        std::string problem;
        if (!parse_line(line, number, command, problem)) {
            error = {number, problem};
            return std::nullopt;
        }
        if (command) script.commands.push_back(std::move(*command));
    }
    return script;
}

}  // namespace ondrivel
