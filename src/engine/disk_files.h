#pragma once
// Files on the local disk, the app's persistent data directory being one folder (the promotion
// image cache's <data-dir>/files). Every call works in that folder only, opened without
// following a link (a linked folder is refused, so nothing outside the data folder is written
// or deleted), and never follows a link at a file's name: exists and list_files see regular
// files only, writes go through a temporary and a rename, remove takes a link itself away.
// Main thread only.

#include <filesystem>

#include "platform/files.h"

namespace ondrivel {

class DiskFiles : public Files {
  public:
    // A relative folder is taken from the current one now: the cache reads its files back
    // through file: URLs, which name absolute paths.
    explicit DiskFiles(const std::filesystem::path& data_dir);

    std::string data_path() const override;
    bool exists(const std::string& path) const override;
    bool write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error = nullptr) override;
    bool remove(const std::string& path, std::string* error = nullptr) override;
    std::optional<Clock::time_point> last_write_time(const std::string& path) const override;
    bool set_last_write_time(const std::string& path, Clock::time_point when,
                             std::string* error = nullptr) override;
    std::vector<std::string> list_files(const std::string& dir) const override;

  private:
    // The folder, made if needed and opened for *at calls; -1 (and `error`) when it cannot be.
    int open_folder(std::string* error) const;
    // The plain name of `path` when it is a file directly in the folder.
    bool name_in_folder(const std::string& path, std::string& name, std::string* error) const;
    std::filesystem::path data_;
};

}  // namespace ondrivel
