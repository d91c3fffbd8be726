// The include rule between the folders of src/: which folder may include which. The one table
// below names every folder; a folder that is not in it fails the check until it is given a kind.
// The build reads the kinds from it too (cmake/ondrivel_library.cmake: each {"folder", Kind::X}
// as written here), to decide what each library's sources may see.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ondrivel::layering {

enum class Kind {
    Game,         // the game's own components: reach the world only through platform/
    Platform,     // the interfaces the game sees; self-contained
    Engine,       // implements platform/; never sees game code
    Composition,  // puts engine and game together; may include anything
};

struct Folder {
    std::string_view name;
    Kind kind;
};

// Folders that do not exist yet may stand here already, so they start under the rule.
inline constexpr Folder kFolders[] = {
    {"mission", Kind::Game},       {"objectives", Kind::Game},   {"frontend", Kind::Game},
    {"progress", Kind::Game},      {"ambience", Kind::Game},     {"ads", Kind::Game},
    {"promo", Kind::Game},         {"platform", Kind::Platform}, {"engine", Kind::Engine},
    {"physics", Kind::Engine},     {"aircraft", Kind::Engine},   {"render", Kind::Engine},
    {"ui", Kind::Engine},          {"audio", Kind::Engine},      {"desktop", Kind::Engine},
    {"net", Kind::Engine},         {"adnetwork", Kind::Engine},  {"jni", Kind::Engine},
    {"scenes", Kind::Composition}, {"app", Kind::Composition},
};

// Whether code in a folder of kind `from` may include a header in a folder of kind `to`.
// The standard library and third-party headers are outside src/ and always allowed.
bool may_include(Kind from, Kind to);

struct Violation {
    std::string file;     // relative to the checked root, '/'-separated
    int line = 0;         // 1-based; 0 for a rule about a whole folder
    std::string include;  // the header as written, quotes or brackets included
    std::string reason;
};

// Reads every #include of the C++ files under `root` (a src/ folder: one subfolder per
// subsystem, includes written from there) and returns what breaks the rule, sorted by file
// and line. Commented-out includes and raw strings are ignored.
std::vector<Violation> check_includes(const std::filesystem::path& root);

// "FILE:LINE: REASON" with the file under `root`, for compilers' and editors' jump-to-line.
std::string describe(const std::filesystem::path& root, const Violation& v);

}  // namespace ondrivel::layering
