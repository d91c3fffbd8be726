#include "platform/log.h"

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

// A log file that is a link (or sits in a linked folder) could make the game append to any
// file the player can write; such a log is left alone and said so once.
void Log::open_file() {
    std::error_code ec;
    const auto folder = file_.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (!folder.empty() && std::filesystem::is_symlink(folder, ec)) {
        std::cerr << "ondrivel: the log folder " << folder.string()
                  << " is a symbolic link; not logging to a file\n";
        return;
    }
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        std::cerr << "ondrivel: cannot open the log " << file_.string() << ": "
                  << (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno)) << '\n';
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::cerr << "ondrivel: the log " << file_.string() << " is not a regular file\n";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    file_bytes_ = static_cast<std::uintmax_t>(st.st_size);
}

void Log::rotate() {
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    auto old = file_;
    old += ".1";
    std::filesystem::rename(file_, old, ec);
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
    const auto n = ::write(fd_, text.data(), text.size());
    if (n > 0) file_bytes_ += static_cast<std::uintmax_t>(n);
}

}  // namespace ondrivel
