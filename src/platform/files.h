#pragma once
// Reading a small file that came from outside (mission files, scripts, settings): the size is
// checked before anything is read, so a huge or endless file costs nothing.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ondrivel {

// Reads the whole of a regular, non-empty file of at most `max_bytes` into `text`. On failure
// returns false with the reason in a few words in `why` ("it is not a regular file").
bool read_text_file(const std::filesystem::path& file, std::uintmax_t max_bytes, std::string& text,
                    std::string& why);

}  // namespace ondrivel
