#include "engine/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/disk_io.h"

namespace ondrivel {

namespace {

// What stands at the lock's name when it is not a file we can lock.
std::string odd_lock_file(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return "it has " + std::to_string(st.st_nlink) + " names (a hard link to it elsewhere)";
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dir, double wait_seconds) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto file = lock_file(dir);
    auto refuse = [&](State state, const std::string& why) {
        state_ = state;
        problem_ = "cannot lock " + file.string() + ": " + why;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    };
    // O_NOFOLLOW: a link planted here must not make us create or lock a file elsewhere;
    // O_NONBLOCK: a FIFO here must not hold the game before it has started.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    fd_ = io::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    const int create_errno = errno;
    // flock needs no write access, so an existing lock file in a read-only folder still works.
    if (fd_ < 0 && (create_errno == EACCES || create_errno == EROFS || create_errno == EPERM))
        fd_ = io::open(file.c_str(), O_RDONLY | kFlags);
    if (fd_ < 0) {
        struct stat st {};
        const bool there = ::lstat(file.c_str(), &st) == 0;
        const int open_errno = errno;
        if (there && (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode))) {
            refuse(State::Unavailable, odd_lock_file(st));
        } else if (!there &&
                   (create_errno == EACCES || create_errno == EROFS || create_errno == EPERM)) {
            // Nothing there and no right to make it: a folder nobody of us can write to.
            refuse(State::ReadOnlyFolder, std::strerror(create_errno));
        } else {
            refuse(State::Unavailable, std::strerror(open_errno));
        }
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        refuse(State::Unavailable, odd_lock_file(st));
        return;
    }
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
        if (io::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            refuse(State::Unavailable, std::strerror(errno));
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
