#pragma once
// The preference store on disk: <dir>/prefs.txt, committed atomically (temporary file, fsync,
// rename, fsync of the folder), with a copy of the previous commit kept as prefs.txt.bak.
// Temporary files carry the writer's process id and are made with O_EXCL, so two writers
// never share one; only one writer should own the folder anyway (engine/data_lock.h).
//
// File format, one entry a line, keys and strings escaped (\\ \t \n \r):
//   ondrivel-prefs 1
//   i<TAB>Coins<TAB>600
//   f<TAB>MinimapCameraHeight<TAB>500
//   s<TAB>Name<TAB>text
//   end<TAB><entry count><TAB><crc32 of the entry lines, 8 hex digits>
// A file that does not read back whole is damaged: it is kept aside as
// prefs.txt.damaged-<time>, reported in one log line, and the store starts from the last good
// copy, or from no keys at all when that is unusable too. A file that is there but cannot be
// read (no permission, an I/O error) is not damaged: the store starts from the last good copy
// or defaults and saves nothing over it, every commit failing with the reason. The folder is
// never reached through a link, and no commit writes more than kMaxFileBytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

namespace ondrivel {

class PrefStore : public Prefs {
  public:
    using Value = std::variant<std::int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    enum class Mode {
        ReadWrite,
        ReadOnly  // another process owns the folder: read its last commit, never touch a file
    };
    // The most a commit may write: a save that would pass it fails like any failed save.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
    // The most a store may be to be read: above the write cap, so that a store written a
    // little over it by anything else still loads. A file past this is no store; it is set
    // aside unread.
    static constexpr std::uintmax_t kMaxReadBytes = 64u << 20;

    // Loads the store from `dir` (which need not exist yet).
    PrefStore(std::filesystem::path dir, Log& log, Mode mode = Mode::ReadWrite);
    // Commits what is still pending.
    ~PrefStore() override;

    std::int32_t get_int(const std::string& key, std::int32_t fallback) const override;
    void set_int(const std::string& key, std::int32_t value) override;
    float get_float(const std::string& key, float fallback) const override;
    void set_float(const std::string& key, float value) override;
    std::string get_string(const std::string& key, const std::string& fallback) const override;
    void set_string(const std::string& key, const std::string& value) override;
    bool flush() override;
    bool commit_pending() override;

    // Support tools (the prefs command).
    std::optional<Value> get(const std::string& key) const;
    std::vector<Entry> entries() const;
    // Removes every key and returns what was there.
    std::vector<Entry> clear();

    const std::filesystem::path& file() const { return file_; }
    // Written since the last successful commit.
    bool pending() const { return dirty_; }
    // Gives up what is pending: a command that reported a failed save must not have it made
    // behind its back when the store goes.
    void abandon_pending() { dirty_ = false; }
    // Why the last commit failed; empty once one succeeds.
    const std::string& save_problem() const { return problem_; }
    static std::string format_value(const Value& v);
    static const char* type_name(const Value& v);

    // The file format, exposed for tests and tools.
    static std::string serialise(const std::map<std::string, Value>& values);
    // Parses a whole file; on failure returns nullopt and says why in `error`.
    static std::optional<std::map<std::string, Value>> parse(const std::string& text,
                                                             std::string& error);

  private:
    void load();
    void set(const std::string& key, Value v);
    bool commit();
    // Renames `name` in the folder `dir` aside; the new name, or empty when it could not.
    std::string keep_aside(int dir, const std::string& name);
    void remove_dead_writers_temporaries(int dir);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::filesystem::path backup_;
    Log& log_;
    Mode mode_;
    std::map<std::string, Value> values_;
    std::string committed_;  // the text of prefs.txt as last read or written whole; empty if none
    bool dirty_ = false;
    std::string problem_;         // why the last commit failed
    std::string blocked_;         // why no commit may be made (a store that cannot be read)
    std::uint64_t failures_ = 0;  // failed commits in a row
};

}  // namespace ondrivel
