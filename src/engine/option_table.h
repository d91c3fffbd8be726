#pragma once
// A command's words and options in one table that both reads its command line and writes its
// --help, so the help cannot leave out an option the command takes, nor offer one it does not.
// Each option's handler writes straight into the command's settings.

#include <functional>
#include <string>
#include <vector>

namespace ondrivel {

struct OptionEntry {
    std::string name;   // "--level"
    std::string value;  // what the help calls its value ("N"); empty for a switch
    std::string help;   // what it does; "\n" starts another line
    // Takes the value as it stands (empty for a switch); false with the reason in `error`.
    std::function<bool(const std::string& value, std::string& error)> apply;
    bool required = false;  // shown without brackets in the usage line
};

// A first word that says what to do, and the words it takes ("set" "KEY VALUE").
struct ActionEntry {
    std::string name;
    std::string words;
    std::string help;
    std::size_t word_count() const;
};

struct OptionTable {
    std::string command;   // "sim"
    std::string operands;  // the words after the options in the usage line ("FILE")
    std::string brief;     // one line for the list of commands
    std::string summary;   // what the command does, for its own help (else the brief)
    std::vector<OptionEntry> options;
    std::vector<ActionEntry> actions;
    // Takes a word that is no option; null when the command takes none.
    std::function<bool(const std::string& word, std::string& error)> operand;

    const OptionEntry* find(const std::string& name) const;
    const ActionEntry* find_action(const std::string& name) const;
    // How many words after `word` are its values, taken as they stand even when they look like
    // options ("prefs set Name --help" stores "--help"). `before` holds the command's words so
    // far.
    std::size_t values_after(const std::vector<std::string>& before, const std::string& word) const;
    // Hands every word to its handler in order: an option's value is the next word, or what
    // follows "=" in --name=value. False with one line in `error` at the first mistake.
    bool parse(const std::vector<std::string>& args, std::string& error) const;
    // "sim --level N [--plane P]", or one line per action; without "ondrivel ". `brief` puts
    // "[OPTIONS]" in place of the options one need not give.
    std::vector<std::string> usage_lines(bool brief = false) const;
    // The usage, the summary, the actions and every option with its help.
    std::string help() const;
};

// Rows of "  NAME VALUE   help" with the help in one column, its lines indented alike; a name
// wider than `widest` has its help on the next line.
std::string option_rows(const std::vector<OptionEntry>& options, std::size_t widest = 20);

}  // namespace ondrivel
