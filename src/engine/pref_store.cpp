/*
 * Holds typed settings in a map in memory and keeps them in a checksummed text file, with the
 * previous commit as a backup. Construction runs load(), which reads the main file through
 * read_store() and parse(), falls back on the backup, and decides whether saving is allowed at
 * all. The setters change values_ and raise dirty_; commit_pending() then has commit() serialise
 * the whole map and replace the backup first, the main file second. Two fields tie loading to
 * saving: committed_, the text the next commit writes as the backup, and blocked_, a reason that
 * makes commits fail before they touch the disk.
 */
#include "engine/pref_store.h"

#include <dirent.h>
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

#include "engine/disk_io.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// parse() compares this together with its newline, so a first line that merely starts with it,
// such as one ending in 10, does not match.
constexpr const char* kHeader = "ondrivel-prefs 1";

// Table-driven CRC-32. The table is built once, on the first call. Empty data gives 0, so a store
// with no entries ends in "end", 0 and 00000000.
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

// Leaves no raw tab or line break in the result, which is what lets parse() cut the file at those
// bytes before it undoes the escapes. The backslash is doubled so that a real backslash followed
// by t is not read back as a tab.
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

// The inverse of escape(). On false, `out` holds the part decoded so far and must not be used.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps on to the character after the backslash; a text that ends in a lone backslash has
        // none.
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

// Gives one part more than there are tabs, and keeps empty parts: an entry with an empty string
// value still has three. A line with no tab comes back as one part.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // For the last part `tab` is npos, and the huge count that results is cut by substr() to
        // what is left.
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return parts;
}

// With no precision given, to_chars() writes the shortest text that reads back as the same float,
// and it does not depend on the locale, so a decimal comma cannot get into the file.
std::string float_text(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string errno_text() {
    return std::strerror(errno);
}

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, while 6 & 5 leaves 4. Zero has no bit to
// clear and needs its own test.
bool power_of_two(std::uint64_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

}  // namespace

// The map is walked in key order, so equal values give equal text. The checksum covers the entry
// lines alone; the header and the count are checked separately by parse().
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

// Works from the outside in: header, end line, checksum, and then the entries. One bad line
// refuses the whole text, so a caller never gets part of a store.
std::optional<std::map<std::string, PrefStore::Value>> PrefStore::parse(const std::string& text,
                                                                        std::string& error) {
    const std::string header = std::string(kHeader) + "\n";
    if (text.compare(0, header.size(), header) != 0) {
        error = text.empty() ? "the file is empty"
                             : "the first line is not \"" + std::string(kHeader) + "\"";
        return std::nullopt;
    }
    // Searches from the back, as a key may itself end in "end" and be followed by a tab. If a file
    // is cut after an entry for the key Weekend, the match falls inside that key; the byte before
    // it is k and not a line break, so the test below refuses it.
    const auto end_at = text.rfind("end\t");
    if (end_at == std::string::npos || end_at < header.size() ||
        (end_at != header.size() && text[end_at - 1] != '\n')) {
        error = "the end line is missing (the file is cut short)";
        return std::nullopt;
    }
    const std::string body = text.substr(header.size(), end_at - header.size());
    std::string tail = text.substr(end_at);
    // The final line break is the last byte written, so without it the tail may be incomplete.
    if (tail.empty() || tail.back() != '\n') {
        error = "the end line is cut short";
        return std::nullopt;
    }
    tail.pop_back();
    const auto tail_parts = split_tabs(tail);
    char want[16];
    std::snprintf(want, sizeof want, "%08x", crc32(body));
    // Compared as text, so the digits must be lower case and eight long, as written. Anything
    // after the end line also lands in the third part and fails here.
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
                auto r = std::from_chars(b, e, v);
                // The end pointer must be reached, or "12x" would pass as 12. A value outside 32
                // bits is reported through `ec`.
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
                // A key met twice simply overwrites its earlier value here; the count below
                // notices it.
                values[key] = text_value;
                break;
            default:
                error = "line " + std::to_string(number) + " has an unknown type";
                return std::nullopt;
        }
    }
    // Compares distinct keys with the written count: two lines for one key with a count of 2 leave
    // a map of size 1, and the text is refused.
    if (std::to_string(values.size()) != tail_parts[1]) {
        error = "the entry count does not match";
        return std::nullopt;
    }
    return values;
}

// The members are set in the order they are declared, so dir_ has taken over the moved path before
// file_ and backup_ are built from it. load() comes last because it uses all of them.
PrefStore::PrefStore(fs::path dir, Log& log, Mode mode)
    : dir_(std::move(dir)),
      file_(dir_ / "prefs.txt"),
      backup_(dir_ / "prefs.txt.bak"),
      log_(log),
      mode_(mode) {
    load();
}

// A failed save can only be logged from here, since its result has nowhere to go. A read-only
// store skips the attempt, which would fail and log an error.
PrefStore::~PrefStore() {
    if (mode_ == Mode::ReadWrite) commit_pending();
}

namespace {
// load() chooses by this what may happen to a file: Damaged lets it be renamed and replaced,
// Unreadable stops saving altogether.
enum class ReadResult {
    Missing,
    Good,
    Damaged,    // there, but not a store: set aside
    Unreadable  // perhaps a good store that cannot be read now: never written over
};

// `out` changes only on Good. `text` may hold a partial read on the other results, and `why` is
// set for Damaged and Unreadable but not for Missing.
ReadResult read_store(int dir, const std::string& name,
                      std::map<std::string, PrefStore::Value>& out, std::string& text,
                      std::string& why) {
    struct stat st {};
    // Looks at the name itself and not through a link, so a link fails the regular-file test below
    // and its target is never read.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = "it cannot be read (" + errno_text() + ")";
        return ReadResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return ReadResult::Damaged;
    }
    // Checked before reading: a huge file must not cost its size in memory at every launch.
    if (static_cast<std::uintmax_t>(st.st_size) > PrefStore::kMaxReadBytes) {
        why = "it is " + std::to_string(st.st_size) + " bytes, more than a store can hold";
        return ReadResult::Damaged;
    }
    // The name may have changed since the check above: O_NOFOLLOW refuses a link put there, and
    // O_NONBLOCK keeps a pipe with no writer from holding up the launch.
    const int fd = io::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "it cannot be read (" + errno_text() + ")";
        return errno == ELOOP || errno == ENXIO ? ReadResult::Damaged : ReadResult::Unreadable;
    }
    // Checked again on the open descriptor, which, unlike the name, cannot come to mean another
    // file.
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) {
        ::close(fd);
        why = "it is not a regular file";
        return ReadResult::Damaged;
    }
    text.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it got any bytes; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is taken before close(), which may change errno.
            why = "it cannot be read (" + errno_text() + ")";
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > PrefStore::kMaxReadBytes) {  // it grew while we read
            ::close(fd);
            why = "it is more than a store can hold";
            return ReadResult::Damaged;
        }
    }
    ::close(fd);
    auto parsed = PrefStore::parse(text, why);
    if (!parsed) return ReadResult::Damaged;
    out = std::move(*parsed);
    return ReadResult::Good;
}

// The store's folder for reading and writing at: never a link (the store would write beside
// whatever it points to). `missing` when it is not there yet.
int open_store_folder(const fs::path& dir, bool& missing, std::string& why) {
    missing = false;
    const int fd = io::open_folder(dir, why);
    // load() looks at errno again after this returns, so nothing that could change it belongs
    // between the failed open and the return.
    if (fd < 0 && errno == ENOENT) missing = true;
    return fd;
}

}  // namespace

// The stamp is in UTC and counts whole seconds. A second damaged file within one second gets "-1"
// after the stamp, the next "-2".
std::string PrefStore::keep_aside(int dir, const std::string& name) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::string aside;
    for (int n = 0;; ++n) {
        aside = name + ".damaged-" + stamp;
        if (n) aside += "-" + std::to_string(n);
        struct stat st {};
        // rename would silently replace an existing file, so a free name is looked for first. A
        // dangling link counts as taken, because links are not followed.
        if (::fstatat(dir, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;
    }
    return io::renameat(dir, name.c_str(), dir, aside.c_str()) == 0 ? aside : std::string();
}

// Temporary files are named <file>.tmp-<pid>. Only those of processes that no longer exist are
// removed: a live process's file is its own business.
void PrefStore::remove_dead_writers_temporaries(int dir) {
    // closedir() also closes the descriptor that fdopendir() was given, so the listing gets a copy
    // and the caller's stays open.
    const int listing = ::dup(dir);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        // fdopendir() takes the descriptor over only when it succeeds; after a failure it is still
        // ours to close.
        if (listing >= 0) ::close(listing);
        return;
    }
    const std::string base = file_.filename().string();
    // Names are gathered first and removed after the listing ends, so the folder does not change
    // while it is being read.
    std::vector<std::string> dead;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const auto at = name.rfind(".tmp-");
        // The backup's name begins with the main file's, so prefs.txt.bak.tmp-812 is matched as
        // well. Five is the length of ".tmp-", which leaves 812 as the digits.
        if (name.rfind(base, 0) != 0 || at == std::string::npos) continue;
        const std::string digits = name.substr(at + 5);
        int pid = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
            pid <= 0)
            continue;
        // Signal 0 sends nothing and only asks whether the process exists. A refusal for lack of
        // permission means it does, so only ESRCH counts as gone. Our own id counts as dead
        // because load() runs before this store has written anything: the file comes from an
        // earlier process with the same number.
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) dead.push_back(name);
    }
    ::closedir(d);
    for (const auto& name : dead) ::unlinkat(dir, name.c_str(), 0);
}

// A good main file ends the work at once and the backup is not even opened. Otherwise the order
// matters: both files are read before either is moved, and an unreadable one returns before
// keep_aside() can run.
void PrefStore::load() {
    const bool writable = mode_ == Mode::ReadWrite;
    const std::string name = file_.filename().string();
    const std::string backup_name = backup_.filename().string();
    bool missing = false;
    std::string why;
    const io::UniqueFd dir(open_store_folder(dir_, missing, why));
    if (dir.get() < 0) {
        if (missing) return;  // a fresh install
        // No folder there (a file or a link in its place) holds no store, and every commit
        // fails on it anyway; a folder that cannot be opened now may hold one.
        const bool no_folder = errno == ENOTDIR || errno == ELOOP;
        if (!no_folder) blocked_ = why + "; not saving over it";
        log_.error("preferences: " + why + "; starting from defaults");
        return;
    }
    if (writable) remove_dead_writers_temporaries(dir.get());

    std::string text;
    const ReadResult main = read_store(dir.get(), name, values_, text, why);
    if (main == ReadResult::Good) {
        // Kept byte for byte, as the next commit() writes this text out as the backup.
        committed_ = std::move(text);
        return;
    }
    values_.clear();
    std::string why_backup, backup_text;
    const ReadResult backup = read_store(dir.get(), backup_name, values_, backup_text, why_backup);
    if (backup != ReadResult::Good) values_.clear();
    if (!writable) {
        // Someone else owns the folder: show their last good commit, move nothing.
        if (main == ReadResult::Missing) values_.clear();
        if (main != ReadResult::Missing)
            log_.warn("preferences: " + file_.string() + " is damaged (" + why +
                      "); showing the last good copy, if any");
        return;
    }
    if (main == ReadResult::Missing && backup == ReadResult::Missing) return;  // a fresh install

    // A store that cannot be read now may hold the player's progress: nothing is written over
    // it or its backup, and every save says why.
    if (main == ReadResult::Unreadable || backup == ReadResult::Unreadable) {
        // When neither file can be read, the main one is named in the reason.
        const bool main_at_fault = main == ReadResult::Unreadable;
        blocked_ = (main_at_fault ? file_ : backup_).string() + ": " +
                   (main_at_fault ? why : why_backup) + "; not saving over it";
        log_.error("preferences: " + blocked_ +
                   (backup == ReadResult::Good ? "; showing the last good copy"
                                               : "; starting from defaults"));
        return;
    }

    std::string said;
    if (main == ReadResult::Damaged) {
        // Moved before any commit can write a new prefs.txt, so the damaged bytes stay available.
        const std::string aside = keep_aside(dir.get(), name);
        said = file_.string() + " is damaged (" + why + "); kept it as " +
               (aside.empty() ? std::string("(could not move it)") : aside);
    }
    if (said.empty()) said = file_.string() + " is missing";
    if (backup == ReadResult::Good) {
        log_.error("preferences: " + said + "; restored the last good copy " + backup_name);
    } else {
        if (backup == ReadResult::Damaged) keep_aside(dir.get(), backup_name);
        log_.error("preferences: " + said + "; no usable last good copy" +
                   (backup == ReadResult::Damaged ? " (" + why_backup + ")" : std::string()) +
                   ", starting from defaults");
    }
    // committed_ is still empty on this path, so that commit writes prefs.txt alone and leaves the
    // backup just restored from as it is.
    dirty_ = true;  // put a sound file back in place at the first commit
}

// Types are not converted: a key stored as a float or a string gives the fallback, just like a
// missing key. The other two typed getters work the same way.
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

// Storing an equal value again causes no save. The comparison includes the type, so int 5 over
// float 5 is a change and turns the key into an int. A NaN is unequal even to itself and marks the
// store dirty each time.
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

// Tells an absent key from one of another type, which the typed getters cannot.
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

std::vector<PrefStore::Entry> PrefStore::clear() {
    // Copied before the map is emptied, as this is what the caller gets back. Clearing an empty
    // store leaves dirty_ as it was.
    auto out = entries();
    if (!values_.empty()) dirty_ = true;
    values_.clear();
    return out;
}

// Saves even when nothing changed. After two successful flushes in a row, the backup holds the
// same values as the main file.
bool PrefStore::flush() {
    dirty_ = true;
    return commit_pending();
}

// dirty_ stays set after a failure, so the next call tries again. The failure count and reason are
// reset here and nowhere else.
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

// The checks that need no disk come first, so a read-only, blocked or oversized store does not
// even create the folder.
bool PrefStore::commit() {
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
    if (!blocked_.empty()) return fail(blocked_);
    std::string data = serialise(values_);
    // The cap holds for writing, so that every store the game made reads back.
    if (data.size() > kMaxFileBytes)
        return fail("the store would be " + std::to_string(data.size()) + " bytes, more than the " +
                    std::to_string(kMaxFileBytes) + " it may hold");
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return fail(ec.message());
    std::string why;
    bool missing = false;
    const io::UniqueFd dir(open_store_folder(dir_, missing, why));
    if (dir.get() < 0) return fail(why);

    // The commit being replaced becomes the last good copy: a real copy, never a second name
    // of a file that someone may still be writing.
    if (!committed_.empty() &&
        !io::replace_file_at(dir.get(), backup_.filename().string(), committed_, 0600, true, why))
        return fail(why);
    // The backup is in place by now, so a failure here still leaves the previous commit on disk in
    // a whole copy.
    if (!io::replace_file_at(dir.get(), file_.filename().string(), data, 0600, true, why))
        return fail(why);
    // Moved only after both writes worked. Any earlier, and a retry would write text that was
    // never committed as the last good copy.
    committed_ = std::move(data);
    return true;
}

// For showing to people: a string comes back unescaped, unlike in serialise(), so it may contain
// tabs and line breaks.
std::string PrefStore::format_value(const Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return float_text(*f);
    return std::get<std::string>(v);
}

const char* PrefStore::type_name(const Value& v) {
    if (std::holds_alternative<std::int32_t>(v)) return "int";
    if (std::holds_alternative<float>(v)) return "float";
    return "string";
}

}  // namespace ondrivel
