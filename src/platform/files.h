#pragma once
// Reading a small file that came from outside (mission files, scripts, settings): the size is
// checked before anything is read, so a huge or endless file costs nothing.
//
// Files: the calls the game may make inside the app's persistent data directory that
// data_path() names. Main thread only. Failures never throw: they return false (or an empty
// result) and say why in `error` when one is given.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ondrivel {

// Reads the whole of a regular, non-empty file of at most `max_bytes` into `text`. On failure
// returns false with the reason in a few words in `why` ("it is not a regular file").
bool read_text_file(const std::filesystem::path& file, std::uintmax_t max_bytes, std::string& text,
                    std::string& why);

// Writes all of `data` to the open file `fd`, going on after short writes and interruptions;
// false on an error, with errno saying which.
bool write_all(int fd, const std::string& data);

class Files {
  public:
    using Clock = std::chrono::system_clock;
    virtual ~Files() = default;

    // The app's persistent data directory (created on first use); empty when there is none.
    virtual std::string data_path() const = 0;
    virtual bool exists(const std::string& path) const = 0;
    // Writes the whole file, replacing any file there.
    virtual bool write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                 std::string* error = nullptr) = 0;
    virtual bool remove(const std::string& path, std::string* error = nullptr) = 0;
    virtual std::optional<Clock::time_point> last_write_time(const std::string& path) const = 0;
    virtual bool set_last_write_time(const std::string& path, Clock::time_point when,
                                     std::string* error = nullptr) = 0;
    // Regular files directly in `dir` (full paths), sorted; no subdirectories.
    virtual std::vector<std::string> list_files(const std::string& dir) const = 0;
    // The wall clock the cache ages by.
    virtual Clock::time_point now() const { return Clock::now(); }
};

}  // namespace ondrivel
