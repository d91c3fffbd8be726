#pragma once
// Where the UI's font comes from: DejaVu Sans as fontconfig knows it (wherever the system keeps
// it), else the copy the game ships in its data folder, else whatever sans-serif face
// fontconfig offers instead. Main thread.

#include <filesystem>
#include <string>
#include <vector>

namespace ondrivel {

struct FontFiles {
    std::string regular, bold;  // bold may be empty
    std::string source;         // "fontconfig", "bundled" or "fontconfig substitute"
};

// The files fontconfig gives for `family` (regular and bold). With `exact`, only a face of that
// very family counts; else its best match. `config_file` replaces the system's configuration
// (empty: the system's). Empty when it finds nothing.
FontFiles fontconfig_font(const std::string& family, bool exact,
                          const std::filesystem::path& config_file = {});

// Every candidate in the order to try; `bundled_dir` holds DejaVuSans.ttf and
// DejaVuSans-Bold.ttf (empty: none).
std::vector<FontFiles> font_candidates(const std::filesystem::path& bundled_dir,
                                       const std::filesystem::path& config_file = {});

}  // namespace ondrivel
