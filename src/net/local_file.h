#pragma once
// Reading a local file for a file: URL: opened without following a link at its name and
// without waiting (a FIFO, a terminal or the standard input would hold the frame), and read
// only when it is a regular file of at most the cap. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrivel {

// The whole of `path` into `bytes`; false with the reason in a few words in `why`.
bool read_local_file(const std::string& path, std::size_t cap, std::vector<std::uint8_t>& bytes,
                     std::string& why);

}  // namespace ondrivel
