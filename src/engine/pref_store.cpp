/*
 * Keeps typed preferences in memory and saves them to a checksummed text file with a backup beside
 * it. The constructor loads prefs.txt, or the backup when that file is missing or damaged, and
 * setters then change only the map and mark it dirty. commit_pending does the disk work: it writes
 * the previously committed text to the backup, then the new text to the main file, each through a
 * temporary file and a rename. A failed commit leaves the store dirty, so the next call tries
 * again. In read-only mode no file is moved, removed or written.
 */
#include "engine/pref_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// parse wants this exact first line, so changing it makes every existing store read as damaged.
constexpr const char* kHeader = "ondrivel-prefs 1";

// Table-driven CRC-32 in its common reflected form; the table is built once, on the first call.
// The text "123456789" gives cbf43926 and an empty body gives 00000000.
std::uint32_t crc32(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : data) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Tabs and newlines separate fields and entries, so they may not appear raw in a key or text. The
// backslash is doubled so that unescape can tell a real one from the start of an escape.
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escape. A backslash at the very end or before an unknown letter returns false, and
// `out` then holds only the part decoded so far.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

// Empty fields are kept: an entry with an empty text still splits into three parts, which parse
// insists on. For the last field the length passed to substr is huge and is clipped to the end of
// the line.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return parts;
}

// to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale: 500 is stored as "500". Saving and loading therefore does not drift.
std::string float_text(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// A rename changes the folder's entries, so the folder itself has to be synced before the new name
// can be relied on after a power loss.
bool fsync_dir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Call it before anything else that may set errno; replace_file therefore takes the text before
// its close and unlink.
std::string errno_text() {
    return std::strerror(errno);
}

// Writes `data` to a new file of this process (O_EXCL: never one another writer has open),
// fsyncs it and renames it over `target`. On failure nothing of it is left behind.
bool replace_file(const fs::path& target, const std::string& data, std::string& why) {
    // The temporary sits beside the target because rename cannot cross file systems. Its name,
    // such as prefs.txt.tmp-4321, is the pattern remove_dead_writers_temporaries looks for.
    fs::path tmp = target;
    tmp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Our own process id: left by an earlier process that had it and died mid-commit.
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        why = errno_text();
        return false;
    }
    // The data is synced before the rename. The other way round, a crash could leave the target's
    // name on a file whose contents never reached the disk.
    if (!write_all(fd, data) || ::fsync(fd) != 0) {
        why = errno_text();
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // close can still report a write error, and in that case the rename is not tried and the
    // target keeps its old contents.
    if (::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
        why = errno_text();
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
// Zero is excluded by the first test.
bool power_of_two(std::uint64_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

}  // namespace

// The map is ordered by key, so equal values give the same text. The checksum covers the entry
// lines alone, neither the header nor the end line.
std::string PrefStore::serialise(const std::map<std::string, Value>& values) {
    std::string body;
    for (const auto& [key, v] : values) {
        if (auto* i = std::get_if<std::int32_t>(&v)) {
            body += "i\t" + escape(key) + "\t" + std::to_string(*i) + "\n";
        } else if (auto* f = std::get_if<float>(&v)) {
            body += "f\t" + escape(key) + "\t" + float_text(*f) + "\n";
        } else {
            body += "s\t" + escape(key) + "\t" + escape(std::get<std::string>(v)) + "\n";
        }
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, "end\t%zu\t%08x\n", values.size(), crc32(body));
    return std::string(kHeader) + "\n" + body + tail;
}

std::optional<std::map<std::string, PrefStore::Value>> PrefStore::parse(const std::string& text,
                                                                        std::string& error) {
    const std::string header = std::string(kHeader) + "\n";
    // The newline is part of the comparison, so a longer first line that merely starts with the
    // header is refused.
    if (text.compare(0, header.size(), header) != 0) {
        error = text.empty() ? "the file is empty"
                             : "the first line is not \"" + std::string(kHeader) + "\"";
        return std::nullopt;
    }
    // The search runs from the back and the match must start a line. A key such as "Legend" also
    // puts "end" and a tab in the text, and in a file cut after that entry the match falls inside
    // a line and is refused.
    const auto end_at = text.rfind("end\t");
    if (end_at == std::string::npos || end_at < header.size() ||
        (end_at != header.size() && text[end_at - 1] != '\n')) {
        error = "the end line is missing (the file is cut short)";
        return std::nullopt;
    }
    const std::string body = text.substr(header.size(), end_at - header.size());
    std::string tail = text.substr(end_at);
    // The newline is the last byte serialise writes, so its absence shows that the file stops
    // early.
    if (tail.empty() || tail.back() != '\n') {
        error = "the end line is cut short";
        return std::nullopt;
    }
    tail.pop_back();
    const auto tail_parts = split_tabs(tail);
    char want[16];
    std::snprintf(want, sizeof want, "%08x", crc32(body));
    // Anything after the end line becomes part of the third field and fails this comparison as
    // well.
    if (tail_parts.size() != 3 || tail_parts[2] != want) {
        error = "the checksum does not match the entries";
        return std::nullopt;
    }

    std::map<std::string, Value> values;
    std::istringstream lines(body);
    std::string line;
    int number = 1;
    while (std::getline(lines, line)) {
        ++number;
        const auto parts = split_tabs(line);
        std::string key, text_value;
        if (parts.size() != 3 || parts[0].size() != 1 || !unescape(parts[1], key)) {
            error = "line " + std::to_string(number) + " is not an entry";
            return std::nullopt;
        }
        const std::string& raw = parts[2];
        const char* b = raw.data();
        const char* e = raw.data() + raw.size();
        switch (parts[0][0]) {
            case 'i': {
                std::int32_t v = 0;
                // Both checks are needed: ec catches a value outside 32 bits or no digits at all,
                // and ptr catches trailing text such as "600x".
                auto r = std::from_chars(b, e, v);
                if (r.ec != std::errc() || r.ptr != e) {
                    error = "line " + std::to_string(number) + " has a bad integer";
                    return std::nullopt;
                }
                values[key] = v;
                break;
            }
            case 'f': {
                float v = 0;
                auto r = std::from_chars(b, e, v);
                if (r.ec != std::errc() || r.ptr != e) {
                    error = "line " + std::to_string(number) + " has a bad number";
                    return std::nullopt;
                }
                values[key] = v;
                break;
            }
            case 's':
                if (!unescape(raw, text_value)) {
                    error = "line " + std::to_string(number) + " has a bad text";
                    return std::nullopt;
                }
                values[key] = text_value;
                break;
            default:
                error = "line " + std::to_string(number) + " has an unknown type";
                return std::nullopt;
        }
    }
    // A repeated key overwrites its earlier value, so two lines for Coins leave one value against
    // a count of 2 and the file is refused.
    if (std::to_string(values.size()) != tail_parts[1]) {
        error = "the entry count does not match";
        return std::nullopt;
    }
    return values;
}

// The paths are built from dir_, not from the moved-from parameter, which relies on dir_ being
// declared before file_ and backup_.
PrefStore::PrefStore(fs::path dir, Log& log, Mode mode)
    : dir_(std::move(dir)),
      file_(dir_ / "prefs.txt"),
      backup_(dir_ / "prefs.txt.bak"),
      log_(log),
      mode_(mode) {
    load();
}

// The last commit may write to the log, so the Log passed in must outlive the store.
PrefStore::~PrefStore() {
    if (mode_ == Mode::ReadWrite) commit_pending();
}

namespace {
enum class ReadResult { Missing, Good, Bad };

// Tells an absent file from an unusable one, since load treats them differently. `out` is assigned
// only on Good, whereas `text` can be left with the contents of a file that failed to parse. A
// status error counts as Missing, and a symbolic link counts as Bad.
ReadResult read_store(const fs::path& p, std::map<std::string, PrefStore::Value>& out,
                      std::string& text, std::string& why) {
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (ec || st.type() == fs::file_type::not_found) return ReadResult::Missing;
    if (st.type() != fs::file_type::regular) {
        why = "it is not a regular file";
        return ReadResult::Bad;
    }
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = "it cannot be read (" + errno_text() + ")";
        return ReadResult::Bad;
    }
    // Checked again on the open descriptor, because the path may have come to name something else
    // since the first check.
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) {
        ::close(fd);
        why = "it is not a regular file";
        return ReadResult::Bad;
    }
    // Checked before reading: a huge file must not cost its size in memory at every launch.
    if (static_cast<std::uintmax_t>(fst.st_size) > PrefStore::kMaxFileBytes) {
        ::close(fd);
        why = "it is " + std::to_string(fst.st_size) + " bytes, more than a store can hold";
        return ReadResult::Bad;
    }
    text.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any byte arrives; that is no failure, so it is
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "it cannot be read (" + errno_text() + ")";
            ::close(fd);
            return ReadResult::Bad;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > PrefStore::kMaxFileBytes) {  // it grew while we read
            ::close(fd);
            why = "it is more than a store can hold";
            return ReadResult::Bad;
        }
    }
    ::close(fd);
    auto parsed = PrefStore::parse(text, why);
    if (!parsed) return ReadResult::Bad;
    out = std::move(*parsed);
    return ReadResult::Good;
}
}  // namespace

// Renames a damaged file out of the way under a UTC time stamp. If that name is taken, "-1", "-2"
// and so on are added, so an earlier kept file is not overwritten. Returns an empty path when the
// rename fails, and the file then stays where it was.
fs::path PrefStore::keep_aside(const fs::path& p) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    fs::path aside;
    for (int n = 0;; ++n) {
        std::string suffix = ".damaged-";
        suffix += stamp;
        if (n) suffix += "-" + std::to_string(n);
        aside = p;
        aside += suffix;
        std::error_code ec;
        if (!fs::exists(aside, ec)) break;
    }
    std::error_code ec;
    fs::rename(p, aside, ec);
    return ec ? fs::path() : aside;
}

// Temporary files are named <file>.tmp-<pid>. Only those of processes that no longer exist are
// removed: a live process's file is its own business.
void PrefStore::remove_dead_writers_temporaries() {
    std::error_code ec;
    // If the folder does not exist yet, ec is set and the loop body never runs.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto at = name.rfind(".tmp-");
        // The prefix test covers temporaries of the backup too, as in prefs.txt.bak.tmp-4321.
        if (name.rfind("prefs.txt", 0) != 0 || at == std::string::npos) continue;
        const std::string digits = name.substr(at + 5);
        int pid = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        // Only a whole positive number may reach kill: zero and negative values address groups of
        // processes instead of one.
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
            pid <= 0)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. A failure other
        // than ESRCH, such as lacking permission, means it does exist, so its file is kept. A file
        // with our own id is a leftover, as this store has not written anything yet.
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

void PrefStore::load() {
    const bool writable = mode_ == Mode::ReadWrite;
    if (writable) remove_dead_writers_temporaries();

    std::string why;
    std::string text;
    const ReadResult main = read_store(file_, values_, text, why);
    if (main == ReadResult::Good) {
        // The exact text is kept because the next commit writes it out as the backup.
        committed_ = std::move(text);
        return;
    }
    if (!writable) {
        // Someone else owns the folder: show their last good commit, move nothing.
        values_.clear();
        std::string why_backup;
        // The backup is consulted only when the main file is damaged; if it is merely missing, a
        // read-only store shows no keys.
        if (main == ReadResult::Bad &&
            read_store(backup_, values_, text, why_backup) != ReadResult::Good)
            values_.clear();
        if (main == ReadResult::Bad)
            log_.warn("preferences: " + file_.string() + " is damaged (" + why +
                      "); showing the last good copy, if any");
        return;
    }

    std::string said;
    if (main == ReadResult::Bad) {
        const auto aside = keep_aside(file_);
        said = file_.string() + " is damaged (" + why + "); kept it as " +
               (aside.empty() ? std::string("(could not move it)") : aside.filename().string());
    }
    std::string why_backup;
    values_.clear();
    // committed_ stays empty on this path even when the backup is good. The next commit therefore
    // skips the backup step and leaves that good copy alone until a new main file is in place.
    const ReadResult backup = read_store(backup_, values_, text, why_backup);
    // Nothing is marked dirty here, so no file appears until a value is set or flush is called.
    if (main == ReadResult::Missing && backup == ReadResult::Missing) return;  // a fresh install

    if (said.empty()) said = file_.string() + " is missing";
    if (backup == ReadResult::Good) {
        log_.error("preferences: " + said + "; restored the last good copy " +
                   backup_.filename().string());
    } else {
        if (backup == ReadResult::Bad) keep_aside(backup_);
        values_.clear();
        log_.error("preferences: " + said + "; no usable last good copy" +
                   (backup == ReadResult::Bad ? " (" + why_backup + ")" : std::string()) +
                   ", starting from defaults");
    }
    dirty_ = true;  // put a sound file back in place at the first commit
}

// The stored type must match: a key saved as an int gives the fallback when read as a float or
// string, with no conversion. The other two getters follow the same rule.
std::int32_t PrefStore::get_int(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

float PrefStore::get_float(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PrefStore::get_string(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

// Writing an equal value does not dirty the store, so setting the same thing every frame costs no
// disk write. Equality includes the type: replacing the int 1 with the float 1 is a change.
void PrefStore::set(const std::string& key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

void PrefStore::set_int(const std::string& key, std::int32_t value) {
    set(key, value);
}
void PrefStore::set_float(const std::string& key, float value) {
    set(key, value);
}
void PrefStore::set_string(const std::string& key, const std::string& value) {
    set(key, value);
}

// Lets a caller tell an absent key from a stored value, which the getters with a fallback cannot.
std::optional<PrefStore::Value> PrefStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<PrefStore::Entry> PrefStore::entries() const {
    std::vector<Entry> out;
    for (const auto& [k, v] : values_) out.push_back({k, v});
    return out;
}

// The entries are copied before the map is emptied. The files keep the old keys until the next
// commit, and clearing an empty store causes none.
std::vector<PrefStore::Entry> PrefStore::clear() {
    auto out = entries();
    if (!values_.empty()) dirty_ = true;
    values_.clear();
    return out;
}

// Marks the store dirty first, so a commit is attempted even when nothing has changed.
bool PrefStore::flush() {
    dirty_ = true;
    return commit_pending();
}

// Having nothing to save counts as success. After a failure dirty_ stays set, which is what makes
// the next call retry.
bool PrefStore::commit_pending() {
    if (!dirty_) return true;
    const bool ok = commit();
    if (ok) {
        dirty_ = false;
        if (failures_ > 0)
            log_.info("preferences: saved again after " + std::to_string(failures_) +
                      " failed attempts");
        failures_ = 0;
        problem_.clear();
    }
    return ok;
}

bool PrefStore::commit() {
    // Counts and records a failure. The reason is compared with problem_ before being stored
    // there, or a changed reason would never be noticed. With one unchanging reason, failures 1,
    // 2, 4 and 8 are logged while 3, 5, 6 and 7 are silent.
    auto fail = [&](const std::string& what) {
        ++failures_;
        // Every frame retries: say the first failure, a changed reason, and then ever more
        // rarely (the 2nd, 4th, 8th ... in a row), so a full disk cannot flood the log.
        if (what != problem_ || power_of_two(failures_))
            log_.error("preferences: could not save to " + dir_.string() + ": " + what +
                       (failures_ > 1 ? " (" + std::to_string(failures_) + " failures in a row)"
                                      : std::string()));
        problem_ = what;
        return false;
    };
    if (mode_ == Mode::ReadOnly) return fail("another copy of the game owns the data folder");
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return fail(ec.message());

    // The backup is written before the main file. If the process stops between the two, prefs.txt
    // still holds the previous commit whole.
    std::string why;
    // The commit being replaced becomes the last good copy: a real copy, never a second name
    // of a file that someone may still be writing.
    if (!committed_.empty() && !replace_file(backup_, committed_, why)) return fail(why);
    std::string data = serialise(values_);
    if (!replace_file(file_, data, why)) return fail(why);
    // Updated before the folder is synced, because the rename has already put this text in
    // prefs.txt. If the sync fails, the retry must treat it as the commit being replaced.
    committed_ = std::move(data);
    if (!fsync_dir(dir_)) return fail(errno_text());
    return true;
}

// Strings come back raw, without the escapes serialise adds, so the result may contain tabs and
// line breaks.
std::string PrefStore::format_value(const Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return float_text(*f);
    return std::get<std::string>(v);
}

// These words are for display; the file itself marks the types with the letters i, f and s.
const char* PrefStore::type_name(const Value& v) {
    if (std::holds_alternative<std::int32_t>(v)) return "int";
    if (std::holds_alternative<float>(v)) return "float";
    return "string";
}

}  // namespace ondrivel
