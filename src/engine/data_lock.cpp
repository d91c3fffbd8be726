#include "engine/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace ondrivel {

DataFolderLock::DataFolderLock(const std::filesystem::path& dir, double wait_seconds) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto file = lock_file(dir);
    // O_NOFOLLOW: a symlink planted here must not make us create or lock a file elsewhere.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // flock needs no write access, so an existing lock file in a read-only folder still works.
    if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        problem_ = std::string("cannot make ") + file.string() + " (" + std::strerror(errno) + ")";
        return;
    }
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            problem_ =
                std::string("cannot lock ") + file.string() + " (" + std::strerror(errno) + ")";
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (std::chrono::steady_clock::now() >= give_up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    state_ = State::Busy;
    problem_ = dir.string() + " is in use by another copy of the game";
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace ondrivel
