/*
 * Checks which folder's headers each source file includes. check_includes first walks the root's
 * direct entries, reporting folders without a kind and stray source files, and gathers the C++
 * files of the known folders. Each file's text is then blanked of comments and raw strings, split
 * into lines and parsed for includes. An include that resolves to a folder under the root is
 * judged by the kinds of the two folders, and may_include holds the whole rule. The findings are
 * sorted at the end, and describe turns one into a printable line.
 */
#include "include_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace ondrivel::layering {
namespace fs = std::filesystem;

namespace {

// Matches the exact folder name against kFolders. An empty result means the folder has no kind
// yet, which check_includes reports as a finding of its own.
std::optional<Kind> kind_of(std::string_view folder) {
    for (const Folder& f : kFolders) {
        if (f.name == folder) return f.kind;
    }
    return std::nullopt;
}

const char* describe_kind(Kind k) {
    switch (k) {
        case Kind::Game:
            return "game code";
        case Kind::Platform:
            return "platform/";
        case Kind::Engine:
            return "engine side";
        case Kind::Composition:
            return "composition layer";
    }
    return "?";
}

// The rule text for the including side, which ends a finding's reason. Composition has none
// because may_include never refuses it.
const char* allowed_for(Kind k) {
    switch (k) {
        case Kind::Game:
            return "game code includes only platform/, the game folders, the standard library and "
                   "third-party libraries";
        case Kind::Platform:
            return "platform/ includes only platform/, the standard library and third-party "
                   "libraries";
        case Kind::Engine:
            return "the engine side never includes game code or the composition layer";
        case Kind::Composition:
            return "";
    }
    return "";
}

bool is_cpp(const fs::path& p) {
    static const char* const exts[] = {".cpp", ".cc", ".cxx", ".h", ".hh", ".hpp", ".inl"};
    const std::string e = p.extension().string();
    return std::any_of(std::begin(exts), std::end(exts), [&](const char* x) { return e == x; });
}

// The text with comments and raw-string contents replaced by spaces (line breaks kept), so
// an include that is commented out or quoted in a shader is not read as one.
std::string blank_comments(const std::string& in) {
    // The copy keeps its length and only its characters change, so positions found in the input
    // fit the output too. Scanning reads the input and never sees the blanks already written.
    std::string out = in;
    const size_t n = in.size();
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k) {
            if (out[k] != '\n') out[k] = ' ';
        }
    };
    auto is_word = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '_';
    };
    while (i < n) {
        const char c = in[i];
        if (c == '/' && i + 1 < n && in[i + 1] == '/') {
            size_t end = in.find('\n', i);
            if (end == std::string::npos) end = n;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            size_t end = in.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && in[i + 1] == '"' &&
                   (i == 0 || !is_word(in[i - 1]) || in[i - 1] == '8' || in[i - 1] == 'u' ||
                    in[i - 1] == 'U' || in[i - 1] == 'L')) {
            // The delimiter between the quote and the parenthesis is part of the ending: R"x( is
            // closed only by )x", so a plain )" inside the string does not end it early.
            const size_t open = in.find('(', i + 2);
            if (open == std::string::npos) return out;
            std::string close(1, ')');
            close.append(in, i + 2, open - (i + 2)).push_back('"');
            size_t end = in.find(close, open + 1);
            end = end == std::string::npos ? n : end + close.size();
            blank(open + 1, end);
            i = end;
        } else if (c == '"' || (c == '\'' && (i == 0 || !is_word(in[i - 1])))) {
            // An ordinary literal is skipped whole, so "/*" inside one opens no comment. A
            // quote after a digit is a digit separator (1'000), not a character literal.
            size_t k = i + 1;
            while (k < n && in[k] != c && in[k] != '\n') k += in[k] == '\\' ? 2 : 1;
            // Steps past the closing quote, or past the line break when the literal is not closed
            // on its line. The literal's text is left as it was, which is how a quoted include
            // keeps its name.
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct Include {
    int line;
    bool quoted;
    std::string name;
};

// `#include <name>` or `#include "name"` at the start of a line, blanks allowed around the `#`.
// Read by hand: std::regex made this small file the slowest of the sanitizer build to compile.
std::optional<Include> parse_include(const std::string& line, int number) {
    std::size_t i = 0;
    const auto skip_blanks = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    };
    skip_blanks();
    if (i == line.size() || line[i] != '#') return std::nullopt;
    ++i;
    skip_blanks();
    constexpr std::string_view keyword = "include";
    // Only the start of the word is compared here; a longer word such as include_next is turned
    // away below, since neither a quote nor a bracket follows.
    if (line.compare(i, keyword.size(), keyword) != 0) return std::nullopt;
    i += keyword.size();
    skip_blanks();
    if (i == line.size() || (line[i] != '<' && line[i] != '"')) return std::nullopt;
    const bool quoted = line[i] == '"';
    const std::size_t start = ++i;
    while (i < line.size() && line[i] != '>' && line[i] != '"') ++i;
    // Refuses an empty name and one with no closing mark on the line.
    if (i == start || i == line.size()) return std::nullopt;
    return Include{number, quoted, line.substr(start, i - start)};
}

std::vector<Include> read_includes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Blanking comes before splitting because comments and raw strings can span lines. Line breaks
    // survive it, so the count below still matches the file.
    const std::string text = blank_comments(buffer.str());
    std::vector<Include> result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        if (auto inc = parse_include(line, ++number)) result.push_back(std::move(*inc));
    }
    return result;
}

// The folder under `root` a header resolves to, as the compiler finds it with src/ on the
// include path: quotes try the including file's folder first. Empty when it is outside
// (the standard library, a third-party library).
std::string target_folder(const fs::path& root, const fs::path& file, const Include& inc) {
    // Candidates are tried in order and the first that exists decides. For "../render/mesh.h" in
    // mission/Bad.cpp, the path resolves to render/mesh.h under the root, and its first part,
    // "render", is returned. A system header such as <net/if.h> matches no file here and gives an
    // empty result.
    std::vector<fs::path> candidates;
    if (inc.quoted) candidates.push_back(file.parent_path() / inc.name);
    candidates.push_back(root / inc.name);
    std::error_code ec;
    for (const fs::path& c : candidates) {
        if (!fs::is_regular_file(c, ec)) continue;
        const fs::path rel = fs::relative(fs::weakly_canonical(c, ec), root, ec);
        if (ec || rel.empty() || *rel.begin() == "..") return {};
        // A file straight under root has no folder; name it so the rule can report it.
        return std::distance(rel.begin(), rel.end()) > 1 ? rel.begin()->string() : rel.string();
    }
    return {};
}

}  // namespace

// Game and engine code may not include each other; platform/ is what both can reach. Only the
// composition layer may include itself.
bool may_include(Kind from, Kind to) {
    switch (from) {
        case Kind::Game:
            return to == Kind::Game || to == Kind::Platform;
        case Kind::Platform:
            return to == Kind::Platform;
        case Kind::Engine:
            return to == Kind::Engine || to == Kind::Platform;
        case Kind::Composition:
            return true;
    }
    return false;
}

std::vector<Violation> check_includes(const fs::path& given_root) {
    std::vector<Violation> found;
    std::error_code ec;
    // Resolved once, because target_folder compares resolved header paths with it; a root still
    // holding links or ".." could make inner files look outside.
    const fs::path root = fs::weakly_canonical(given_root, ec);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            if (!kind_of(name)) {
                found.push_back({name + "/", 0, "",
                                 "folder '" + name +
                                     "' is not in the include rule's table "
                                     "(tests/layering/include_rules.h): give it a kind"});
                continue;
            }
            for (const auto& e : fs::recursive_directory_iterator(entry.path())) {
                if (e.is_regular_file() && is_cpp(e.path())) files.push_back(e.path());
            }
        } else if (entry.is_regular_file() && is_cpp(entry.path())) {
            found.push_back({name, 0, "", "a source file outside any folder: move it into one"});
        }
    }
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        // The dereference relies on the walk above, which gathers files only from folders that
        // have a kind.
        const Kind from = *kind_of(rel.substr(0, rel.find('/')));
        for (const Include& inc : read_includes(file)) {
            const std::string folder = target_folder(root, file, inc);
            if (folder.empty()) continue;
            const std::string written = inc.quoted ? "\"" + inc.name + "\"" : "<" + inc.name + ">";
            const std::optional<Kind> to = kind_of(folder);
            if (!to) continue;  // reported once for the whole folder above
            if (!may_include(from, *to)) {
                found.push_back({rel, inc.line, written,
                                 "includes " + written + " from " + folder + "/ (" +
                                     describe_kind(*to) + "): " + allowed_for(from)});
            }
        }
    }
    // Directory order is unspecified, so sorting makes the result repeatable. A line yields at
    // most one include, so file and line settle the order.
    std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return found;
}

std::string describe(const fs::path& root, const Violation& v) {
    std::string where = (root / v.file).generic_string();
    if (v.line > 0) where.append(":").append(std::to_string(v.line));
    return where + ": " + v.reason;
}

}  // namespace ondrivel::layering
