/*
 * Keeps one best replay file per level plus a last-flight file, and answers questions about the
 * best runs from a slot per level in memory. A slot is filled from disk at the first query for its
 * level; later queries use what it holds, so a file changed from outside afterwards goes
 * unnoticed. keep_if_best compares with the slot, writes the file and only then updates the slot,
 * so memory does not get ahead of the disk.
 */
#include "engine/replay_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/files.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync before
// the new name is sure to survive a power loss.
bool sync_folder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

ReplayStore::ReplayStore(fs::path dir, Log& log, bool writable)
    : dir_(std::move(dir)), log_(log), writable_(writable) {}

fs::path ReplayStore::best_file(int level) const {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d-best.odr", level);
    return dir_ / name;
}

std::optional<Replay> ReplayStore::read_file(const fs::path& file, std::string& why,
                                             ReplayProblem* problem) {
    std::string text;
    if (!read_text_file(file, kMaxFileBytes, text, why)) {
        // Only the kind is set here; the reason travels in `why`. Counting an unreadable file as
        // damaged means slot() will set it aside when the store may write.
        if (problem) problem->kind = ReplayProblem::Kind::Damaged;
        return std::nullopt;
    }
    ReplayProblem p;
    auto r = read_replay(text, p);
    if (!r) why = p.message;
    if (problem) *problem = p;
    return r;
}

bool ReplayStore::write_file(const fs::path& file, const std::string& text, std::string& why) {
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    fs::create_directories(dir, ec);
    fs::path tmp = file;
    // The temporary file sits beside its target because rename replaces atomically only within one
    // file system.
    tmp += ".tmp-" + std::to_string(::getpid());
    // Our own process id on a file: left by an earlier process that had it and died.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on a
    // partial file.
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        // Read before close and unlink, either of which may overwrite errno.
        why = std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // Some file systems report a write error only at close; the rename is then skipped and the old
    // file stays.
    if (::close(fd) != 0 || ::rename(tmp.c_str(), file.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    sync_folder(dir);
    return true;
}

fs::path ReplayStore::set_aside(const fs::path& file) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::error_code ec;
    // Files set aside within the same second share a stamp, so a suffix from -1 to -99 tells them
    // apart. symlink_status also sees a dangling link as a taken name.
    for (int n = 0; n < 100; ++n) {
        fs::path aside = file;
        aside += std::string(".damaged-") + stamp + (n ? "-" + std::to_string(n) : "");
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}

ReplayStore::Slot& ReplayStore::slot(int level) {
    Slot& s = slots_[static_cast<std::size_t>(std::clamp(level, 0, 20))];
    if (s.read || level < 1 || level > 20) return s;
    // Marked before the attempt, so a missing or rejected file is remembered too and its problem
    // is logged once, not at every query.
    s.read = true;
    const fs::path file = best_file(level);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return s;
    std::string why;
    ReplayProblem problem;
    auto r = read_file(file, why, &problem);
    // A file that reads well must still fit its slot: a level 3 flight copied over
    // level05-best.odr is rejected here.
    if (r && r->header.level == level && r->result.outcome == ReplayResult::Outcome::Won &&
        r->result.completed_at >= 0.0) {
        s.replay = std::make_shared<const Replay>(std::move(*r));
        return s;
    }
    // The slot stays empty, so beats_best sees no best for this level and the next win overwrites
    // the file.
    if (problem.kind == ReplayProblem::Kind::OtherFlight) {
        log_.info("replays: " + file.filename().string() + " was " + why + "; not shown");
        return s;
    }
    if (r) why = "it is not a won flight of level " + std::to_string(level);
    if (!writable_) {
        log_.warn("replays: " + file.string() + " is damaged (" + why + "); not shown");
        return s;
    }
    const fs::path aside = set_aside(file);
    log_.error("replays: " + file.string() + " is damaged (" + why + "); kept it as " +
               (aside.empty() ? std::string("(could not move it)") : aside.filename().string()));
    return s;
}

std::shared_ptr<const Replay> ReplayStore::best(int level) {
    return slot(level).replay;
}

std::optional<double> ReplayStore::best_time(int level) {
    if (auto r = best(level)) return r->result.completed_at;
    return std::nullopt;
}

bool ReplayStore::beats_best(int level, double seconds) {
    if (seconds < 0.0) return false;
    const auto kept = best(level);
    // Compared in whole hundredths: 61.231 and 61.234 both come to 6123, so the later run does not
    // replace the earlier one.
    return !kept ||
           flight_time_hundredths(seconds) < flight_time_hundredths(kept->result.completed_at);
}

bool ReplayStore::keep_if_best(const Replay& replay, std::string& problem) {
    const int level = replay.header.level;
    // This return leaves `problem` untouched, which is how a caller tells "not a new best" from a
    // failed write.
    if (replay.result.outcome != ReplayResult::Outcome::Won || level < 1 || level > 20 ||
        !beats_best(level, replay.result.completed_at))
        return false;
    if (!writable_) {
        problem = "another copy of the game owns the data folder";
        return false;
    }
    if (!write_file(best_file(level), write_replay(replay), problem)) return false;
    // beats_best has already read this slot, so no file is read here. Callers still holding the
    // old pointer keep a valid replay.
    slot(level).replay = std::make_shared<const Replay>(replay);
    return true;
}

bool ReplayStore::keep_last(const Replay& replay, std::string& problem) {
    if (!writable_) {
        problem = "another copy of the game owns the data folder";
        return false;
    }
    return write_file(last_file(), write_replay(replay), problem);
}

}  // namespace ondrivel
