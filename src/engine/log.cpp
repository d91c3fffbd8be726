#include "platform/log.h"

#include "engine/disk_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <system_error>

namespace ondrivel {

namespace {

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

Log::~Log() {
    if (fd_ >= 0) ::close(fd_);
    if (dir_fd_ >= 0) ::close(dir_fd_);
}

void Log::info(const std::string& line) {
    write("info", line, verbose_);
}
void Log::warn(const std::string& line) {
    write("warning", line, true);
}
void Log::error(const std::string& line) {
    write("error", line, true);
}

// A log that is a link, a FIFO or a second name of another file (or sits in a linked folder)
// could make the game append to any file the player can write, or wait for ever for a reader;
// such a log is left alone and said so once.
void Log::open_file() {
    std::error_code ec;
    const auto folder = file_.has_parent_path() ? file_.parent_path() : ".";
    std::filesystem::create_directories(folder, ec);
    std::string why;
    if (dir_fd_ < 0) dir_fd_ = io::open_folder(folder, why);
    if (dir_fd_ < 0) {
        std::cerr << "ondrivel: the log folder " << why << "; not logging to a file\n";
        return;
    }
    fd_ = io::open_for_append(dir_fd_, file_.filename().c_str(), 0644, why);
    if (fd_ < 0) {
        std::cerr << "ondrivel: cannot open the log " << file_.string() << ": " << why
                  << "; not logging to a file\n";
        return;
    }
    struct stat st {};
    file_bytes_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// A rotation that cannot move the log aside stops it: it must not grow without bound.
void Log::rotate() {
    ::close(fd_);
    fd_ = -1;
    const std::string name = file_.filename().string();
    const std::string old = name + ".1";
    if (io::renameat(dir_fd_, name.c_str(), dir_fd_, old.c_str()) != 0) {
        std::cerr << "ondrivel: cannot move the full log " << file_.string() << " aside to " << old
                  << " (" << io::errno_text() << "); not logging to a file any more\n";
        return;
    }
    open_file();
}

void Log::write(const char* level, const std::string& line, bool to_terminal) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (capture_) capture_->push_back(std::string(level) + ": " + line);
    if (echo_ && to_terminal) std::cerr << "ondrivel: " << line << '\n';
    if (file_.empty()) return;
    if (!opened_) {
        opened_ = true;
        open_file();
    }
    if (fd_ < 0) return;
    const std::string text = utc_now() + " " + level + ": " + line + "\n";
    if (file_bytes_ > 0 && file_bytes_ + text.size() > kMaxFileBytes) rotate();
    if (fd_ < 0) return;
    const auto n = io::write(fd_, text.data(), text.size());
    if (n > 0) file_bytes_ += static_cast<std::uintmax_t>(n);
}

}  // namespace ondrivel
