/*
 * Wraps the system calls that writers depend on, and builds folder opening, appending and
 * whole-file replacement on top of them. Each wrapper first asks whether a planned fault is due
 * and, if so, returns -1 with errno set, so callers handle it like a real failure. Faults come
 * from the environment or from the arming functions and share one mutex-guarded set of countdowns;
 * builds without them reduce the question to a constant. Errors travel in errno, which the helpers
 * keep across their own clean-up.
 */
#include "engine/disk_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ondrivel::io {

namespace {

#if ONDRIVEL_FAULTS
constexpr std::size_t kKinds = 5;

// Countdowns to the failing call, per kind and over all kinds; 0 is disarmed. Test builds
// only: the one process-wide state of this file, so that a fault reaches any writer.
struct Faults {
    std::mutex mutex;
    std::array<long, kKinds> left{};
    long any_left = 0;
    bool fired = false;
};

// Made on first use, so a writer that runs during static initialisation finds it ready.
Faults& faults() {
    static Faults f;
    return f;
}

const char* kind_name(Op op) {
    // The order must match the values of Op, because the same index picks the name and the
    // countdown.
    static const char* names[kKinds] = {"open", "write", "fsync", "rename", "lock"};
    return names[static_cast<std::size_t>(op)];
}

// ONDRIVEL_FAULT="write:3,rename:1" or "io:5"; a mistake is said once and arms nothing.
void arm_from_environment() {
    const char* spec = std::getenv("ONDRIVEL_FAULT");
    if (!spec || !*spec) return;
    std::string text = spec;
    // The text "write:3,rename:1" is 16 long: the first item ends at 7, the second at 16, and then
    // from is 17 and the loop stops. A trailing comma leaves an empty item, which is reported as a
    // mistake.
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(from, comma - from);
        from = comma + 1;
        const auto colon = item.find(':');
        char* end = nullptr;
        const long n =
            colon == std::string::npos ? 0 : std::strtol(item.c_str() + colon + 1, &end, 10);
        // The number must reach the end of the item and be at least 1, so "write:3x" and "write:0"
        // are both refused.
        if (colon == std::string::npos || n < 1 || !end || *end != '\0') {
            std::fprintf(stderr, "ondrivel: ONDRIVEL_FAULT item \"%s\" is not KIND:N; ignored\n",
                         item.c_str());
            continue;
        }
        const std::string kind = item.substr(0, colon);
        // "io" sets the countdown over all kinds and, being known already, skips the search by
        // name.
        bool known = kind == "io";
        if (known) faults().any_left = n;
        for (std::size_t k = 0; k < kKinds && !known; ++k)
            if (kind == kind_name(static_cast<Op>(k))) {
                faults().left[k] = n;
                known = true;
            }
        if (!known)
            std::fprintf(stderr,
                         "ondrivel: ONDRIVEL_FAULT kind \"%s\" is not open, write, fsync, rename, "
                         "lock or io; ignored\n",
                         kind.c_str());
    }
}

void read_environment_once() {
    static std::once_flag from_environment;
    std::call_once(from_environment, [] {
        // arm_from_environment does not lock for itself, so the lock is taken here. Callers must
        // not hold it yet, as the mutex is not recursive.
        std::lock_guard<std::mutex> lock(faults().mutex);
        arm_from_environment();
    });
}

// Whether this call is the one to fail; errno is set for it.
bool fails(Op op) {
    read_environment_once();
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Both countdowns run on each call, whichever fires. A countdown of 3 lets two calls through,
    // fails the third and rests at 0, so later calls work again.
    long& mine = f.left[static_cast<std::size_t>(op)];
    bool fire = false;
    if (mine > 0 && --mine == 0) fire = true;
    if (f.any_left > 0 && --f.any_left == 0) fire = true;
    if (!fire) return false;
    f.fired = true;
    // What each kind most often meets for real: a full disk for writes, a lost device
    // otherwise, a refused open, a lock table that is full.
    switch (op) {
        case Op::Write:
            errno = ENOSPC;
            break;
        case Op::Open:
            errno = EACCES;
            break;
        case Op::Lock:
            errno = ENOLCK;
            break;
        default:
            errno = EIO;
    }
    return true;
}
#else
constexpr bool fails(Op) {
    return false;
}
#endif

}  // namespace

bool faults_built_in() {
    return ONDRIVEL_FAULTS != 0;
}

// The n-th call of this kind from now fails: 1 means the next one, 0 disarms the kind. Other
// countdowns are left as they are.
void arm_fault([[maybe_unused]] Op op, [[maybe_unused]] long n) {
#if ONDRIVEL_FAULTS
    read_environment_once();  // first, so that a test's fault replaces the environment's
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().left[static_cast<std::size_t>(op)] = n;
    faults().fired = false;
#endif
}

void arm_fault_any([[maybe_unused]] long n) {
#if ONDRIVEL_FAULTS
    read_environment_once();
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().any_left = n;
    faults().fired = false;
#endif
}

// The fired flag stays, so a test can disarm first and still ask whether its fault was met.
void disarm_faults() {
#if ONDRIVEL_FAULTS
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().left.fill(0);
    faults().any_left = 0;
#endif
}

bool fault_fired() {
#if ONDRIVEL_FAULTS
    std::lock_guard<std::mutex> lock(faults().mutex);
    return faults().fired;
#else
    return false;
#endif
}

// A planned fault returns before the system call, so nothing on disk changes. openat counts
// against the same countdown, as do rename and renameat for theirs.
int open(const char* path, int flags, mode_t mode) {
    if (fails(Op::Open)) return -1;
    return ::open(path, flags, mode);
}

int openat(int dir, const char* name, int flags, mode_t mode) {
    if (fails(Op::Open)) return -1;
    return ::openat(dir, name, flags, mode);
}

ssize_t write(int fd, const void* data, std::size_t size) {
    if (fails(Op::Write)) return -1;
    return ::write(fd, data, size);
}

int fsync(int fd) {
    if (fails(Op::Fsync)) return -1;
    return ::fsync(fd);
}

int rename(const char* from, const char* to) {
    if (fails(Op::Rename)) return -1;
    return ::rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (fails(Op::Rename)) return -1;
    return ::renameat(from_dir, from, to_dir, to);
}

int flock(int fd, int operation) {
    if (fails(Op::Lock)) return -1;
    return ::flock(fd, operation);
}

// Must be called before anything else can change errno.
std::string errno_text() {
    return std::strerror(errno);
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int open_folder(const std::filesystem::path& path, std::string& why) {
    const int fd = io::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Building the message may change errno, so it is saved and put back for the caller.
        const int e = errno;
        why = e == ELOOP || e == ENOTDIR
                  ? path.string() + " is not a folder (a link or a file)"
                  : "cannot open " + path.string() + " (" + std::strerror(e) + ")";
        errno = e;
    }
    return fd;
}

int open_for_append(int dir, const char* name, mode_t mode, std::string& why) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a reader; it fails with ENXIO
    // instead.
    const int fd = io::openat(
        dir, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int e = errno;
        // ELOOP: a link; ENXIO: a FIFO nobody reads or a socket.
        why = e == ELOOP   ? "it is a symbolic link"
              : e == ENXIO ? "it is not a regular file"
                           : std::strerror(e);
        errno = e;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        why = !S_ISREG(st.st_mode) ? "it is not a regular file"
                                   : "it has " + std::to_string(st.st_nlink) +
                                         " names (a hard link to it elsewhere)";
        ::close(fd);
        // A file refused for its kind or its link count has set no errno, so one is supplied.
        errno = EPERM;
        return -1;
    }
    // Blocking again: a regular file does not wait, and short writes are not wanted.
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

// Goes on until all bytes are taken: if 4 of 10 are written, the next call sends 6 from the fourth
// byte on. An interrupted write is repeated; on another error part of the data may already be in
// the file.
bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = io::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The data goes to a temporary in the same folder, which is then renamed over the name, so a
// reader finds either the old content or the new, never half of it. With sync the file is flushed
// before the rename, so the name cannot come to point at data that is not on disk yet.
bool replace_file_at(int dir, const std::string& name, const std::string& data, mode_t mode,
                     bool sync, std::string& why) {
    const std::string tmp = name + ".tmp-" + std::to_string(::getpid());
    // O_EXCL makes the open fail if anything has the temporary's name, so an existing file is
    // never written into.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = io::openat(dir, tmp.c_str(), kFlags, mode);
    if (fd < 0 && errno == EEXIST) {
        // Our own process id: left by an earlier process that had it and died mid-write.
        ::unlinkat(dir, tmp.c_str(), 0);
        fd = io::openat(dir, tmp.c_str(), kFlags, mode);
    }
    if (fd < 0) {
        why = errno_text();
        return false;
    }
    auto fail = [&] {
        why = errno_text();
        ::unlinkat(dir, tmp.c_str(), 0);
        return false;
    };
    if (!write_all(fd, data.data(), data.size()) || (sync && io::fsync(fd) != 0)) {
        // close may overwrite errno, and fail reads it for the message.
        const int e = errno;
        ::close(fd);
        errno = e;
        return fail();
    }
    // close can report a write error that came late, so the old file is replaced only after it
    // succeeds.
    if (::close(fd) != 0 || io::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) return fail();
    // The rename itself is on disk only once the folder is.
    if (sync && io::fsync(dir) != 0) {
        // The temporary has its final name by now, so there is nothing to remove: false here means
        // the new content is in place but may not survive a power loss.
        why = errno_text();
        return false;
    }
    return true;
}

bool replace_file(const std::filesystem::path& file, const std::string& data, mode_t mode,
                  bool sync, std::string& why) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // The folder itself may be a link here, unlike in open_folder; only the file's own name is
    // replaced without following one.
    const int dir = io::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        why = "cannot open its folder (" + errno_text() + ")";
        return false;
    }
    const bool ok = replace_file_at(dir, file.filename().string(), data, mode, sync, why);
    // Keeps the errno of the replacement for the caller, whatever close does to it.
    const int e = errno;
    ::close(dir);
    errno = e;
    return ok;
}

}  // namespace ondrivel::io
