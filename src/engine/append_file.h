#pragma once
// A file that lines are appended to (the ad log, the analytics file), opened on the first line:
// its folder made if needed, never through a link at its name, never waiting on a FIFO, and
// only when it is a regular file with one name (engine/disk_io.h). Each line is written whole
// with one write(2). One thread at a time.

#include <filesystem>
#include <string>

namespace ondrivel {

class AppendFile {
  public:
    explicit AppendFile(std::filesystem::path file) : file_(std::move(file)) {}
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends `line` and a newline; false when the file cannot be opened or written, with
    // problem() saying why. After a failure to open, every later line is dropped at once.
    bool append_line(const std::string& line);
    const std::filesystem::path& file() const { return file_; }
    const std::string& problem() const { return problem_; }

  private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool failed_ = false;
    std::string problem_;
};

}  // namespace ondrivel
