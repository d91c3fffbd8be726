#pragma once
// The replays folder of the player's data, <data-dir>/replays: each level's best run
// (level03-best.odr) and the last flight flown (last.odr), for a bug report.
//
// Files are written as the preference store writes its own: a temporary file of this process
// (<name>.tmp-<pid>), fsync, rename over the old one, fsync of the folder, so a crash at any
// instant leaves the old file or the new one. Only a run that holds the data folder's lock
// (engine/data_lock.h) writes; one that does not only reads. A best run that does not read back
// whole is set aside as <name>.damaged-<time>, said once in the log, and neither flown nor
// shown; one flown by another flight version is left where it is, unshown, until a win of this
// game's flight takes its place.
//
// The engine's BestRuns service for the level tiles. Main thread.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/replay_file.h"
#include "platform/best_runs.h"
#include "platform/log.h"

namespace ondrivel {

class ReplayStore : public BestRuns {
  public:
    // A replay larger than this is no flight a player flew (a bot's two-hour flight is a
    // tenth of it): refused unread.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    ReplayStore(std::filesystem::path dir, Log& log, bool writable);

    std::optional<double> best_time(int level) override;
    // The level's best run, read and checked once; null while there is none this game flies.
    std::shared_ptr<const Replay> best(int level);
    // Whether a win in `seconds` (to the completed mission) would be the level's new best:
    // faster, by the hundredths shown, than the kept one, or the first.
    bool beats_best(int level, double seconds);
    // Keeps a won flight as its level's best when it beats the kept one; true when written,
    // false with the reason in `problem` when it should have been and could not be.
    bool keep_if_best(const Replay& replay, std::string& problem);
    bool keep_last(const Replay& replay, std::string& problem);

    std::filesystem::path best_file(int level) const;
    std::filesystem::path last_file() const { return dir_ / "last.odr"; }
    const std::filesystem::path& dir() const { return dir_; }
    bool writable() const { return writable_; }

    // Reads and checks a replay file; nullopt with one line in `why` (the kind in `problem`).
    static std::optional<Replay> read_file(const std::filesystem::path& file, std::string& why,
                                           ReplayProblem* problem = nullptr);
    // Replaces `file` atomically (its folder made first); false with the reason in `why`.
    static bool write_file(const std::filesystem::path& file, const std::string& text,
                           std::string& why);

  private:
    struct Slot {
        bool read = false;
        std::shared_ptr<const Replay> replay;
    };
    Slot& slot(int level);
    std::filesystem::path set_aside(const std::filesystem::path& file);

    std::filesystem::path dir_;
    Log& log_;
    bool writable_;
    std::array<Slot, 21> slots_{};  // by level, 1..20
};

}  // namespace ondrivel
