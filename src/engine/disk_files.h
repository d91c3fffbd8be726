#pragma once
// Files on the local disk, the app's persistent data directory being one folder (the promotion
// image cache's <data-dir>/files). Main thread only.

#include <filesystem>

#include "platform/files.h"

namespace ondrivel {

class DiskFiles : public Files {
  public:
    explicit DiskFiles(std::filesystem::path data_dir) : data_(std::move(data_dir)) {}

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
    std::filesystem::path data_;
};

}  // namespace ondrivel
