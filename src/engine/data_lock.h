#pragma once
// One owner per data folder: an advisory flock(2) on <data-dir>/ondrivel.lock, held for the life
// of the object (and released by the kernel if the process dies). A second copy of the game on
// the same folder cannot take it and must not write there. The lock file is opened without
// following a link and without waiting, and only a regular file with one name is locked:
// anything else at its name is a folder nobody can own, and is said so.

#include <filesystem>
#include <string>

namespace ondrivel {

class DataFolderLock {
  public:
    enum class State {
        Held,            // this process owns the folder
        Busy,            // another live process owns it
        ReadOnlyFolder,  // no lock file, and no right to make one: nobody of us writes there
        Unavailable      // something else is at the lock's name, or it cannot be opened or locked
    };

    // Tries to take the lock, retrying for up to `wait_seconds` while another process holds it.
    explicit DataFolderLock(const std::filesystem::path& dir, double wait_seconds = 0.0);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Why the lock is not held, in a few words; empty when it is.
    const std::string& problem() const { return problem_; }

    static std::filesystem::path lock_file(const std::filesystem::path& dir) {
        return dir / "ondrivel.lock";
    }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string problem_;
};

}  // namespace ondrivel
