#pragma once
// The file-system calls that can lose or leak the player's data, behind one door: the stores,
// the settings file, the image cache, the log and the data folder's lock open, write, sync,
// rename and lock only through these.
//
// A build with ONDRIVEL_FAULTS (the test builds; a release game has none of it) can make the
// N-th of these calls fail, so that tests walk every failure point of a writer: the
// environment's ONDRIVEL_FAULT ("write:3", "rename:1,open:2", "io:5" for the 5th call of any
// kind), read at the first call, or arm_fault() in a test. Counting is per process and
// thread-safe; a fault fires once. Without ONDRIVEL_FAULTS the calls go straight to the system.
//
// The helpers never follow a link at the name they open, never wait on a FIFO or a device,
// and write in place only to regular files with one link. Failures return -1 or false with
// errno set, and a few words in `why` where one is taken.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace ondrivel::io {

enum class Op { Open, Write, Fsync, Rename, Lock };

int open(const char* path, int flags, mode_t mode = 0);
int openat(int dir, const char* name, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* data, std::size_t size);
int fsync(int fd);
int rename(const char* from, const char* to);
int renameat(int from_dir, const char* from, int to_dir, const char* to);
int flock(int fd, int operation);

// Whether this build can inject faults at all.
bool faults_built_in();
// The `n`-th call of `op` from now fails (n >= 1); 0 disarms it. No-op without the build.
void arm_fault(Op op, long n);
// The `n`-th call of any kind from now fails.
void arm_fault_any(long n);
void disarm_faults();
// Whether an armed fault has fired since it was armed.
bool fault_fired();

// Owns a descriptor and closes it however the scope ends; -1 holds none.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// A folder opened for openat and friends: the last part of `path` must be a real folder, not
// a link to one (O_DIRECTORY | O_NOFOLLOW). -1 with `why` when it is not.
int open_folder(const std::filesystem::path& path, std::string& why);

// Opens `name` in `dir` (AT_FDCWD for a path) for appending, making it if it is absent: never
// through a link, never blocking on a FIFO, and only a regular file with one link (a second
// name would let the game write into a file it does not own).
int open_for_append(int dir, const char* name, mode_t mode, std::string& why);

// Writes all of `data`, going on after short writes and interruptions.
bool write_all(int fd, const void* data, std::size_t size);

// Replaces `name` in `dir` by `data` as a whole: written to `name`.tmp-<pid> (O_EXCL, so never
// a file another writer has open; one left by a dead process of the same id is removed),
// synced when `sync` (the file, and the folder after the rename), and renamed over `name`,
// which is never opened: a link there is replaced, not followed. On failure nothing of it is
// left behind.
bool replace_file_at(int dir, const std::string& name, const std::string& data, mode_t mode,
                     bool sync, std::string& why);
// The same for a path: its folder is opened as it stands (the player may link it), the file
// itself is replaced as above.
bool replace_file(const std::filesystem::path& file, const std::string& data, mode_t mode,
                  bool sync, std::string& why);

// errno as text.
std::string errno_text();

}  // namespace ondrivel::io
