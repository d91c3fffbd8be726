/*
 * Turns a recorded flight into line-based text and back, and finds the pose at a given time along
 * its path. write_replay() puts out a header of keyed lines, the frames with quiet ones folded
 * into runs, the path samples, and a digest of everything before it. Reader goes through the same
 * sections in the same order, with next_ as its place in the text, and stops at the first line
 * that does not fit. The frame tokens are spelled in length_token() and event_token() and read in
 * Reader::frames() and Reader::event(), so a change to one side needs the same change on the
 * other.
 */
#include "engine/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "engine/binding_file.h"
#include "platform/json.h"
#include "platform/keys.h"
#include "platform/trace.h"

namespace ondrivel {

namespace {
// Named apart, as this file is compiled in one batch with others of the engine.
namespace replay_text {

constexpr const char* kMagic = "ondrivel-replay";

// ---- writing -------------------------------------------------------------------------------

template <class T>
std::string number(T v) {
    // Without a precision, to_chars() gives the shortest text that from_chars() turns back into
    // the same value, so numbers written this way lose nothing. 0.1f is written as 0.1.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// For the path samples, where rounding is accepted to keep lines short; what must read back
// exactly goes through number().
std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // "-0.0" and "0.0" are one value; the shorter text keeps files alike.
    std::string s = buf;
    // A text made up of nothing but these characters is a zero: -0.04 with one decimal prints as
    // "-0.0" and becomes "0.0", while "-0.1" has a 1 in it and keeps its sign.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

// Padded to 16 digits whatever the value, as the reader checks the length of a digest before its
// digits.
std::string hex16(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// The frame length as the shorter of two exact spellings: a window's frames are whole
// nanoseconds of a steady clock, which "n16712345" gives back bit for bit.
std::string length_token(double seconds) {
    if (seconds > 0.0 && seconds < 10.0) {
        const long long ns = std::llround(seconds * 1e9);
        // Tries the same division the reader will do, and uses whole nanoseconds only if it gives
        // back this very value. 0.016712345 passes and becomes n16712345. A sixtieth of a second
        // does not, and is written as d0.016666666666666666.
        if (static_cast<double>(ns) / 1e9 == seconds) return "n" + std::to_string(ns);
    }
    return "d" + number(seconds);
}

// Apart from a click's quoted name, a token has no spaces in it, since the reader splits a frame's
// line at spaces. Reader::event() refuses the "?" at the end.
std::string event_token(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    const std::string sign = e.on ? "+" : "-";
    switch (e.kind) {
        case K::Key:
            return "k" + sign + std::to_string(e.index);
        case K::PadButton:
            return "b" + sign + std::to_string(e.index);
        case K::PadAxis:
            return "a" + std::to_string(e.index) + ":" + number(e.x);
        case K::PadReleased:
            return "r";
        case K::Touch: {
            // The second character carries the phase: a finger 0 that begins at 12.5, 40 is
            // written t+0:12.5,40.
            const char* p = e.phase == TouchPhase::Began   ? "t+"
                            : e.phase == TouchPhase::Moved ? "t~"
                            : e.phase == TouchPhase::Ended ? "t-"
                                                           : "tx";
            return p + std::to_string(e.index) + ":" + number(e.x) + "," + number(e.y);
        }
        case K::Control:
            return "v" + std::to_string(e.index) + ":" + number(e.x);
        case K::PilotTakes:
            return "X";
        case K::PilotWrite:
            return "w" + std::to_string(e.index) + ":" + number(e.x);
        case K::Click:
            return "c" + trace_quoted(e.name);
        case K::AppPaused:
            return "P" + sign;
        case K::ClockHeld:
            return "H" + sign;
        case K::InputTaken:
            return "T" + sign;
        case K::LoadingAdvert:
            return "L" + sign;
        case K::Screen:
            return "S" + number(e.x) + "x" + number(e.y);
    }
    return "?";
}

// dump() without an indent keeps the object on one line, which the file needs, as a line break
// would end the entry.
std::string bindings_line(const Bindings& b) {
    Json j = Json::object();
    j["keys"] = key_bindings_json(b);
    j["pad"] = pad_bindings_json(b);
    j["padAxes"] = pad_axis_bindings_json(b);
    return j.dump();
}

// ---- reading -------------------------------------------------------------------------------

// Words of a line, with "quoted text" (escaped as trace_quoted() writes it) as one word.
struct Cursor {
    // A reference and not a copy, so the line must outlive the cursor.
    const std::string& s;
    std::size_t at = 0;
    bool end() const { return at >= s.size(); }
    void skip_spaces() {
        while (at < s.size() && s[at] == ' ') ++at;
    }
    // Gives an empty string at the end of the line. read_number() refuses an empty text, so a
    // missing field fails without a check of its own.
    std::string word() {
        skip_spaces();
        const std::size_t from = at;
        while (at < s.size() && s[at] != ' ') ++at;
        return s.substr(from, at - from);
    }
    // On success the cursor is just past the closing quote. A text whose quote never closes is
    // refused, and the cursor is then of no further use.
    bool quoted(std::string& out) {
        skip_spaces();
        if (at >= s.size() || s[at] != '"') return false;
        ++at;
        out.clear();
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            if (c == '\\') {
                if (at >= s.size()) return false;
                const char e = s[at++];
                // Any other character stands for itself at first; the next line lets that pass
                // only for the quote and the backslash.
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                if (e != 'n' && e != 't' && e != 'r' && e != '"' && e != '\\') return false;
            }
            out += c;
        }
        if (at >= s.size()) return false;
        ++at;
        return true;
    }
};

// The text must be the number and nothing else, and a floating value must be finite. `out` is
// written only on success. The view is used only during the call, so a temporary word may be
// passed.
template <class T>
bool read_number(std::string_view text, T& out) {
    if (text.empty()) return false;
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// "3:0.5" into 3 and 0.5.
bool index_value(std::string_view text, int& index, float& value) {
    const auto colon = text.find(':');
    return colon != std::string_view::npos && read_number(text.substr(0, colon), index) &&
           read_number(text.substr(colon + 1), value);
}

// Cuts at the first `between`, so "1920x1080" with x gives 1920 and 1080. `a` may already be set
// when `b` fails.
bool pair_of(std::string_view text, char between, float& a, float& b) {
    const auto at = text.find(between);
    return at != std::string_view::npos && read_number(text.substr(0, at), a) &&
           read_number(text.substr(at + 1), b);
}

// Good for a single read: the lines are views into the caller's text and the problem is a
// reference, so both must outlive the reader.
class Reader {
  public:
    Reader(const std::string& text, ReplayProblem& problem) : text_(text), problem_(problem) {}

    // The order decides which message the player gets. The format comes before the digest, so that
    // a file in another format is named as such and not called damaged. The flight version can be
    // compared only once the header has been read, and this is done for header-only reads too.
    std::optional<Replay> read(bool header_only) {
        if (!split()) return std::nullopt;
        if (!magic()) return std::nullopt;
        // A header-only text stops at the frames line and has no end line to check.
        if (!header_only && !digest()) return std::nullopt;
        Replay r;
        if (!header(r)) return std::nullopt;
        if (r.header.flight_version != kFlightVersion) {
            problem_.kind = ReplayProblem::Kind::OtherFlight;
            problem_.message =
                "flown by flight version " + std::to_string(r.header.flight_version) +
                " (ondrivel " + r.header.game_version + "); this game flies version " +
                std::to_string(kFlightVersion) + ", where the same inputs would fly another flight";
            return std::nullopt;
        }
        if (header_only) return r;
        if (!frames(r) || !path(r)) return std::nullopt;
        // After the path, the one line left must be the end line that digest() has already read.
        if (next_ != lines_.size() - 1) {
            fail(next_, "more lines than the replay holds");
            return std::nullopt;
        }
        return r;
    }

  private:
    // Takes an index from 0 and reports a line number from 1. It returns false so that a caller
    // can fail and return in one statement.
    bool fail(std::size_t line, const std::string& why) {
        problem_.kind = ReplayProblem::Kind::Damaged;
        problem_.message = "line " + std::to_string(line + 1) + ": " + why;
        return false;
    }

    // Cuts the text into lines without their line breaks; empty lines are kept. The start offsets
    // are stored alongside because digest() needs to know where the last line begins.
    bool split() {
        std::size_t from = 0;
        while (from < text_.size()) {
            const std::size_t nl = text_.find('\n', from);
            // The writer ends its last line with a line break too, so text left over after the
            // final one means a piece is gone.
            if (nl == std::string::npos) {
                problem_.message = "it does not end with a whole line (cut short?)";
                return false;
            }
            starts_.push_back(from);
            lines_.push_back(std::string_view(text_).substr(from, nl - from));
            from = nl + 1;
        }
        if (lines_.empty()) {
            problem_.message = "it is empty";
            return false;
        }
        return true;
    }

    bool magic() {
        const std::string first(lines_[0]);
        const std::string want = std::string(kMagic) + " ";
        int format = 0;
        // rfind() from position 0 is a test for the beginning of the line. The space is part of
        // it, so a longer first word does not match.
        if (first.rfind(want, 0) != 0 || !read_number(first.substr(want.size()), format)) {
            problem_.message = "it is not a replay (no \"ondrivel-replay\" line first)";
            return false;
        }
        if (format != kReplayFormat) {
            problem_.kind = ReplayProblem::Kind::OtherFormat;
            problem_.message = "written in replay format " + std::to_string(format) +
                               "; this game reads format " + std::to_string(kReplayFormat);
            return false;
        }
        next_ = 1;
        return true;
    }

    bool digest() {
        const std::string_view last = lines_.back();
        std::uint64_t want = 0;
        // Four characters for "end " and sixteen digits make 20.
        if (last.rfind("end ", 0) != 0 || last.size() != 20) {
            problem_.message = "it has no end line (cut short?)";
            return false;
        }
        const auto r = std::from_chars(last.data() + 4, last.data() + last.size(), want, 16);
        if (r.ec != std::errc() || r.ptr != last.data() + last.size()) {
            problem_.message = "its end line does not read";
            return false;
        }
        // Covers everything up to the start of the end line, the line break before it included,
        // which is exactly what write_replay() had put out when it took the digest.
        const std::uint64_t got = replay_digest(std::string_view(text_).substr(0, starts_.back()));
        if (got != want) {
            problem_.message = "its digest does not match what it holds (damaged or edited)";
            return false;
        }
        return true;
    }

    // The next line's key and the rest; false at the end.
    bool take(std::string_view& key, std::string& rest) {
        // Looks at the line without moving on: the caller advances next_, which lets header() see
        // the frames line and leave it for frames().
        if (next_ >= lines_.size()) return false;
        const std::string_view line = lines_[next_];
        const auto space = line.find(' ');
        key = line.substr(0, space);
        // A line that is just its key, such as start-keys when none were held, has an empty rest.
        rest =
            space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1));
        return true;
    }

    // The lines may come in any order up to the frames line, but an unknown key, a repeated one
    // other than pref, and a missing required one are all refused.
    bool header(Replay& r) {
        ReplayHeader& h = r.header;
        std::map<std::string, int> seen;
        // pref is left out, since a replay may carry none.
        static const std::vector<std::string> kRequired = {
            "flight",    "game",       "level",          "plane",       "flown-by", "clock",
            "screen",    "hud",        "sticks",         "bindings",    "help",     "start-keys",
            "start-pad", "start-pads", "start-controls", "start-taken", "result",   "transcript"};
        std::string_view key;
        std::string rest;
        while (take(key, rest) && key != "frames") {
            const std::size_t at = next_++;
            const std::string k(key);
            // The count is 0 at first sight and is raised by the test itself. The same map answers
            // for the required keys below. pref never gets into it, because the first half of the
            // condition already fails.
            if (k != "pref" && seen[k]++) return fail(at, "\"" + k + "\" twice");
            Cursor c{rest};
            bool ok = true;
            // Makes sure that nothing follows the last field; without it extra words would go
            // unnoticed.
            auto words_end = [&] {
                c.skip_spaces();
                return c.end();
            };
            if (k == "flight") {
                ok = read_number(c.word(), h.flight_version) && words_end();
            } else if (k == "game") {
                h.game_version = rest;
                ok = !rest.empty();
            } else if (k == "level") {
                ok = read_number(c.word(), h.level) && words_end() && h.level >= 1 && h.level <= 20;
            } else if (k == "plane") {
                ok = read_number(c.word(), h.plane) && words_end() && h.plane >= 0 && h.plane <= 9;
            } else if (k == "flown-by") {
                h.flown_by = rest;
            } else if (k == "clock") {
                int held = 0;
                // && works from left to right, so the words are taken in the order write_replay()
                // puts them and reading stops at the first bad one.
                ok = read_number(c.word(), h.time) && read_number(c.word(), h.real_time) &&
                     read_number(c.word(), h.frame_count) &&
                     read_number(c.word(), h.physics_accumulator) &&
                     read_number(c.word(), h.time_scale) && read_number(c.word(), held) &&
                     words_end();
                // The flags are written as 0 and 1; any other whole number but 0 also reads as
                // true.
                h.clock_held = held != 0;
            } else if (k == "screen") {
                ok = read_number(c.word(), h.screen_width) &&
                     read_number(c.word(), h.screen_height) && words_end() && h.screen_width > 0 &&
                     h.screen_height > 0;
            } else if (k == "hud") {
                ok = read_number(c.word(), h.hud_scale) && words_end();
            } else if (k == "sticks") {
                int invert = 0;
                ok = read_number(c.word(), h.dead_zone) &&
                     read_number(c.word(), h.stick_sensitivity) && read_number(c.word(), invert) &&
                     words_end();
                h.invert_pitch = invert != 0;
            } else if (k == "bindings") {
                ok = bindings(rest, h.bindings);
            } else if (k == "help") {
                int help = 0;
                ok = read_number(c.word(), help) && words_end();
                h.help_on_first_flight = help != 0;
            } else if (k == "start-keys") {
                // An empty word means the end of the line, so a line without keys is fine and
                // leaves the list empty. A place out of range is still added, but the whole replay
                // is then refused.
                for (std::string w = c.word(); ok && !w.empty(); w = c.word()) {
                    int place = 0;
                    ok = read_number(w, place) && place > 0 && place < kKeyCount;
                    h.held_keys.push_back(static_cast<Key>(place));
                }
            } else if (k == "start-pad") {
                for (std::string w = c.word(); ok && !w.empty(); w = c.word()) {
                    int button = 0;
                    // "3:2" is button 3 with a count of 2. The count goes through a float because
                    // index_value() reads its second half as one.
                    float count = 0;
                    ok = index_value(w, button, count) && button >= 0 && button < kPadButtonCount &&
                         count >= 1;
                    h.held_pad.emplace_back(static_cast<PadButton>(button),
                                            static_cast<int>(count));
                }
            } else if (k == "start-pads") {
                // Takes exactly as many numbers as the array holds. Too few fail on an empty word,
                // too many on the check after the loop.
                for (float& a : h.pad_axes) ok = ok && read_number(c.word(), a);
                ok = ok && words_end();
            } else if (k == "start-controls") {
                for (float& v : h.controls) ok = ok && read_number(c.word(), v);
                ok = ok && words_end();
            } else if (k == "start-taken") {
                int taken = 0;
                ok = read_number(c.word(), taken) && words_end();
                h.input_taken = taken != 0;
            } else if (k == "pref") {
                h.prefs.push_back(rest);
            } else if (k == "result") {
                ok = result(c, r.result);
            } else if (k == "transcript") {
                // The two are set one after the other, so the line count is taken before the
                // digest.
                const std::string lines = c.word(), digest = c.word();
                std::uint64_t d = 0;
                const auto got =
                    std::from_chars(digest.data(), digest.data() + digest.size(), d, 16);
                ok = read_number(lines, r.result.transcript_lines) && digest.size() == 16 &&
                     got.ec == std::errc() && got.ptr == digest.data() + digest.size() &&
                     words_end();
                r.result.transcript_digest = d;
            } else {
                return fail(at, "\"" + k + "\" is not a replay's line");
            }
            if (!ok) return fail(at, "\"" + k + "\" does not read");
        }
        // The loop also ends when the text runs out, and then there is no frames line for frames()
        // to start from.
        if (next_ >= lines_.size()) return fail(next_ - 1, "no frames");
        for (const auto& k : kRequired)
            if (!seen.count(k)) return fail(next_, "no \"" + k + "\" line before the frames");
        return true;
    }

    bool bindings(const std::string& text, Bindings& b) {
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, which
        // the next test catches. The contains() checks must also come first, as [] on a constant
        // object needs the key to be there.
        const Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("keys") || !j.contains("pad") ||
            !j.contains("padAxes"))
            return false;
        bool ok = true;
        BindingProblems problems;
        // Both callbacks only clear `ok`, so a mere note refuses the replay as surely as an error.
        problems.bad = [&](const std::string&, const std::string&, const std::string&) {
            ok = false;
        };
        problems.note = [&](const std::string&, const std::string&) { ok = false; };
        b = default_bindings();
        read_key_bindings(j["keys"], b, problems);
        read_pad_bindings(j["pad"], b, problems);
        read_pad_axis_bindings(j["padAxes"], b, problems);
        return ok;
    }

    // Reads the words of outcome_name() and then time, stars, coins and the quoted cause, as in:
    // won 83.5 3 120 "". The cause needs its quotes even when it is empty.
    static bool result(Cursor& c, ReplayResult& r) {
        const std::string outcome = c.word();
        if (outcome == "won")
            r.outcome = ReplayResult::Outcome::Won;
        else if (outcome == "lost")
            r.outcome = ReplayResult::Outcome::Lost;
        else if (outcome == "unfinished")
            r.outcome = ReplayResult::Outcome::Unfinished;
        else if (outcome == "timeout")
            r.outcome = ReplayResult::Outcome::TimedOut;
        else
            return false;
        if (!read_number(c.word(), r.completed_at) || !read_number(c.word(), r.stars) ||
            !read_number(c.word(), r.coins) || !c.quoted(r.cause))
            return false;
        c.skip_spaces();
        return c.end();
    }

    // A frame without a length of its own takes the last one given. With a count of 4, the lines
    // "n16000000", "*2" and "k+5" give four frames of 0.016 s, the last of them with a key event.
    bool frames(Replay& r) {
        std::size_t count = 0;
        {
            std::string_view key;
            std::string rest;
            // header() stopped at this line and saw that it is there, so the result needs no test.
            take(key, rest);
            if (!read_number(rest, count)) return fail(next_, "the frame count does not read");
            ++next_;
        }
        // Checked before reserve(), so that a wrong count cannot ask for a huge block of memory.
        if (count > kMaxReplayFrames) return fail(next_ - 1, "more frames than a replay holds");
        r.frames.reserve(count);
        // Negative means that no length has been given yet; a real one is zero or more.
        double length = -1.0;
        while (r.frames.size() < count) {
            if (next_ >= lines_.size()) return fail(next_ - 1, "fewer frames than it says");
            const std::size_t at = next_++;
            const std::string line(lines_[at]);
            // The path has begun, so the count was too high. Caught here, the message says that
            // instead of complaining about an unknown record.
            if (line.rfind("path ", 0) == 0) return fail(at, "fewer frames than it says");
            if (!line.empty() && line[0] == '*') {
                std::size_t quiet = 0;
                // A run must have at least one frame, fit into what is left of the count, and come
                // after some length it can repeat. The loop condition keeps the subtraction above
                // zero.
                if (!read_number(std::string_view(line).substr(1), quiet) || quiet == 0 ||
                    quiet > count - r.frames.size() || length < 0.0)
                    return fail(at, "a run of frames does not read");
                r.frames.insert(r.frames.end(), quiet, ReplayFrame{length, {}});
                continue;
            }
            ReplayFrame f;
            Cursor c{line};
            while (true) {
                c.skip_spaces();
                if (c.end()) break;
                // Clicks are handled before the line is split into words, because a name may
                // contain spaces.
                if (line[c.at] == 'c') {
                    ++c.at;
                    ReplayEvent e;
                    e.kind = ReplayEvent::Kind::Click;
                    if (!c.quoted(e.name)) return fail(at, "a click's name does not read");
                    f.events.push_back(std::move(e));
                    continue;
                }
                // Never empty, as the spaces were skipped and the end was ruled out just above;
                // w[0] relies on that.
                const std::string w = c.word();
                if (w[0] == 'd' || w[0] == 'n') {
                    double seconds = 0.0;
                    long long ns = 0;
                    const bool ok = w[0] == 'd'
                                        ? read_number(std::string_view(w).substr(1), seconds)
                                        : read_number(std::string_view(w).substr(1), ns);
                    // The same division as in length_token(), which is what makes the length come
                    // back exactly.
                    if (w[0] == 'n') seconds = static_cast<double>(ns) / 1e9;
                    if (!ok || seconds < 0.0) return fail(at, "a frame length does not read");
                    length = seconds;
                    continue;
                }
                ReplayEvent e;
                if (!event(w, e)) return fail(at, "\"" + w + "\" is not a frame's record");
                f.events.push_back(std::move(e));
            }
            if (length < 0.0) return fail(at, "the first frame has no length");
            f.seconds = length;
            r.frames.push_back(std::move(f));
        }
        return true;
    }

    // Reads one token other than a length or a click; `w` must not be empty. A false return drops
    // the whole replay, so it does not matter that `e` may be half filled.
    static bool event(const std::string& w, ReplayEvent& e) {
        using K = ReplayEvent::Kind;
        const std::string_view rest = std::string_view(w).substr(1);
        auto sign = [&](std::string_view s) {
            if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
            e.on = s[0] == '+';
            return true;
        };
        // For the records that are just a letter and a sign, such as P+ or H-.
        auto flag = [&](K kind) {
            e.kind = kind;
            return rest.size() == 1 && sign(rest);
        };
        switch (w[0]) {
            case 'k':
                e.kind = K::Key;
                // sign() comes first because it also proves that `rest` is not empty, without
                // which substr(1) would throw.
                return sign(rest) && read_number(rest.substr(1), e.index) && e.index > 0 &&
                       e.index < kKeyCount;
            case 'b':
                e.kind = K::PadButton;
                return sign(rest) && read_number(rest.substr(1), e.index) && e.index >= 0 &&
                       e.index < kPadButtonCount;
            case 'a':
                e.kind = K::PadAxis;
                return index_value(rest, e.index, e.x) && e.index >= 0 && e.index < kPadAxisCount;
            case 'r':
                e.kind = K::PadReleased;
                return rest.empty();
            case 't': {
                e.kind = K::Touch;
                if (rest.empty()) return false;
                switch (rest[0]) {
                    case '+':
                        e.phase = TouchPhase::Began;
                        break;
                    case '~':
                        e.phase = TouchPhase::Moved;
                        break;
                    case '-':
                        e.phase = TouchPhase::Ended;
                        break;
                    case 'x':
                        e.phase = TouchPhase::Canceled;
                        break;
                    default:
                        return false;
                }
                const auto colon = rest.find(':');
                return colon != std::string_view::npos &&
                       read_number(rest.substr(1, colon - 1), e.index) &&
                       pair_of(rest.substr(colon + 1), ',', e.x, e.y);
            }
            case 'v':
            case 'w':
                // The two records share one form and differ in their letter alone; the index must
                // name one of kReplayControls.
                e.kind = w[0] == 'v' ? K::Control : K::PilotWrite;
                return index_value(rest, e.index, e.x) && e.index >= 0 &&
                       e.index < static_cast<int>(kReplayControls.size());
            case 'X':
                e.kind = K::PilotTakes;
                return rest.empty();
            case 'P':
                return flag(K::AppPaused);
            case 'H':
                return flag(K::ClockHeld);
            case 'T':
                return flag(K::InputTaken);
            case 'L':
                return flag(K::LoadingAdvert);
            case 'S':
                e.kind = K::Screen;
                // A screen without a width or a height is refused, as in the header's screen line.
                return pair_of(rest, 'x', e.x, e.y) && e.x > 0.0f && e.y > 0.0f;
            default:
                return false;
        }
    }

    bool path(Replay& r) {
        std::string_view key;
        std::string rest;
        std::size_t count = 0;
        if (!take(key, rest) || key != "path" || !read_number(rest, count))
            return fail(next_, "no path line after the frames");
        ++next_;
        // A sample is a line of its own: a count past the file's size is no count.
        if (count > text_.size()) return fail(next_ - 1, "more samples than the file could hold");
        r.path.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The last line is the end line and can never be a sample.
            if (next_ >= lines_.size() - 1) return fail(next_, "fewer path samples than it says");
            const std::size_t at = next_++;
            const std::string line(lines_[at]);
            Cursor c{line};
            PoseSample s;
            bool ok = read_number(c.word(), s.t);
            // Once `ok` is false no more words are taken, and the test after the loops refuses the
            // line.
            for (int k = 0; k < 3; ++k) ok = ok && read_number(c.word(), s.position[k]);
            float q[4] = {};
            for (float& v : q) ok = ok && read_number(c.word(), v);
            c.skip_spaces();
            if (!ok || !c.end()) return fail(at, "a path sample does not read");
            // The file holds x, y, z, w, but the constructor takes w first.
            s.rotation = Quat(q[3], q[0], q[1], q[2]);
            r.path.push_back(s);
        }
        return true;
    }

    const std::string& text_;
    ReplayProblem& problem_;
    std::vector<std::string_view> lines_;
    // The offset in text_ of the line with the same index in lines_.
    std::vector<std::size_t> starts_;
    // Index of the next line to read. Each section leaves it on the first line it did not use.
    std::size_t next_ = 0;
};

}  // namespace replay_text
}  // namespace

// FNV-1a in 64 bits: the byte goes in before the multiplication, which wraps around by design.
// Empty input returns the seed, and passing one result as the next seed gives the digest of the
// pieces joined. Any change here makes existing replays fail their check.
std::uint64_t replay_digest(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// These words are part of the file format and must match those in Reader::result(). A value
// outside the enumeration also comes out as unfinished.
const char* outcome_name(ReplayResult::Outcome o) {
    switch (o) {
        case ReplayResult::Outcome::Won:
            return "won";
        case ReplayResult::Outcome::Lost:
            return "lost";
        case ReplayResult::Outcome::TimedOut:
            return "timeout";
        case ReplayResult::Outcome::Unfinished:
            break;
    }
    return "unfinished";
}

// Texts such as the version, flown_by and the prefs are written as they are, so they must not
// contain a line break.
std::string write_replay(const Replay& replay) {
    const ReplayHeader& h = replay.header;
    const ReplayResult& res = replay.result;
    std::string out;
    // Just an estimate to save regrowing; a wrong guess costs time and nothing else.
    out.reserve(64 + replay.frames.size() * 12 + replay.path.size() * 48);
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
    };
    line(std::string(replay_text::kMagic) + " " + std::to_string(kReplayFormat));
    line("flight " + std::to_string(h.flight_version));
    // The reader refuses an empty version, so a placeholder takes its place.
    line("game " + (h.game_version.empty() ? std::string("?") : h.game_version));
    line("level " + std::to_string(h.level));
    line("plane " + std::to_string(h.plane));
    line("flown-by " + h.flown_by);
    line("clock " + replay_text::number(h.time) + " " + replay_text::number(h.real_time) + " " +
         std::to_string(h.frame_count) + " " + replay_text::number(h.physics_accumulator) + " " +
         replay_text::number(h.time_scale) + " " + (h.clock_held ? "1" : "0"));
    line("screen " + std::to_string(h.screen_width) + " " + std::to_string(h.screen_height));
    line("hud " + replay_text::number(h.hud_scale));
    line("sticks " + replay_text::number(h.dead_zone) + " " +
         replay_text::number(h.stick_sensitivity) + " " + (h.invert_pitch ? "1" : "0"));
    line("bindings " + replay_text::bindings_line(h.bindings));
    line(std::string("help ") + (h.help_on_first_flight ? "1" : "0"));
    // Written even when no key is held, since the reader requires the line. The same goes for the
    // pad below.
    std::string keys = "start-keys";
    for (Key k : h.held_keys) keys += " " + std::to_string(static_cast<int>(k));
    line(keys);
    std::string pad = "start-pad";
    for (const auto& [button, count] : h.held_pad)
        pad += " " + std::to_string(static_cast<int>(button)) + ":" + std::to_string(count);
    line(pad);
    std::string axes = "start-pads";
    for (float a : h.pad_axes) axes += " " + replay_text::number(a);
    line(axes);
    std::string controls = "start-controls";
    for (float v : h.controls) controls += " " + replay_text::number(v);
    line(controls);
    line(std::string("start-taken ") + (h.input_taken ? "1" : "0"));
    for (const auto& p : h.prefs) line("pref " + p);
    line(std::string("result ") + outcome_name(res.outcome) + " " +
         replay_text::number(res.completed_at) + " " + std::to_string(res.stars) + " " +
         std::to_string(res.coins) + " " + trace_quoted(res.cause));
    line("transcript " + std::to_string(res.transcript_lines) + " " +
         replay_text::hex16(res.transcript_digest));

    line("frames " + std::to_string(replay.frames.size()));
    // No real length is negative, so the first frame always writes its own and a run can never
    // come before a length.
    double length = -1.0;
    std::size_t quiet = 0;
    // Has to run before any frame with tokens and once more after the loop; otherwise the quiet
    // frames would move behind later ones or be lost at the end.
    auto flush_quiet = [&] {
        if (quiet) line("*" + std::to_string(quiet));
        quiet = 0;
    };
    for (const ReplayFrame& f : replay.frames) {
        std::string tokens;
        // An exact comparison on purpose: lengths that differ in the last bit are different inputs
        // to the flight.
        if (f.seconds != length) {
            tokens = replay_text::length_token(f.seconds);
            length = f.seconds;
        }
        for (const ReplayEvent& e : f.events) {
            if (!tokens.empty()) tokens += ' ';
            tokens += replay_text::event_token(e);
        }
        if (tokens.empty()) {
            ++quiet;
            continue;
        }
        flush_quiet();
        line(tokens);
    }
    flush_quiet();

    // Time gets two decimals, positions one and rotations three, so unlike the frames a path does
    // not read back bit for bit.
    line("path " + std::to_string(replay.path.size()));
    for (const PoseSample& s : replay.path)
        line(replay_text::fixed(s.t, 2) + " " + replay_text::fixed(s.position.x, 1) + " " +
             replay_text::fixed(s.position.y, 1) + " " + replay_text::fixed(s.position.z, 1) + " " +
             replay_text::fixed(s.rotation.x, 3) + " " + replay_text::fixed(s.rotation.y, 3) + " " +
             replay_text::fixed(s.rotation.z, 3) + " " + replay_text::fixed(s.rotation.w, 3));
    // The argument is worked out before line() adds to `out`, so the digest covers everything up
    // to this line and not the line itself.
    line("end " + replay_text::hex16(replay_digest(out)));
    return out;
}

std::optional<Replay> read_replay(const std::string& text, ReplayProblem& problem) {
    problem = {};
    return replay_text::Reader(text, problem).read(false);
}

// Fills the header and also the result, whose lines stand before the frames; frames and path stay
// empty. The digest is not checked, so damage further down goes unnoticed here.
std::optional<Replay> read_replay_header(const std::string& text, ReplayProblem& problem) {
    problem = {};
    // Up to the frames only: the rest need not even be there.
    const auto frames = text.find("\nframes ");
    // Starts one past the match, which itself begins with a line break, and so finds the end of
    // the frames line.
    const auto nl = frames == std::string::npos ? std::string::npos : text.find('\n', frames + 1);
    if (nl == std::string::npos) {
        problem.message = "no frames";
        return std::nullopt;
    }
    // Keeps that line's own line break, without which split() would take the text for one cut
    // short.
    const std::string head = text.substr(0, nl + 1);
    return replay_text::Reader(head, problem).read(true);
}

// Outside the path's time range the first or last pose is used. An empty path returns false and
// leaves both outputs alone. The samples must be in order of time, as the search below depends on
// it.
bool pose_at(const std::vector<PoseSample>& path, float t, Vec3& position, Quat& rotation) {
    if (path.empty()) return false;
    if (t <= path.front().t || path.size() == 1) {
        position = path.front().position;
        rotation = path.front().rotation;
        return true;
    }
    if (t >= path.back().t) {
        position = path.back().position;
        rotation = path.back().rotation;
        return true;
    }
    // Finds the first sample later than t. The two returns above have ruled out both ends, so
    // there is always a sample before it and `after` is never the end.
    const auto after = std::upper_bound(path.begin(), path.end(), t,
                                        [](float v, const PoseSample& s) { return v < s.t; });
    const std::size_t i1 = static_cast<std::size_t>(after - path.begin());
    const std::size_t i0 = i1 - 1;
    // At either end of the path the missing outer neighbour is replaced by the end sample itself.
    const std::size_t im = i0 == 0 ? 0 : i0 - 1;
    const std::size_t i2 = std::min(i1 + 1, path.size() - 1);
    const PoseSample &a = path[i0], &b = path[i1];
    const float span = b.t - a.t;
    // How far t lies between the two samples: with samples at 2.0 and 2.5, a t of 2.1 gives 0.2.
    const float u = span > 0.0f ? (t - a.t) / span : 0.0f;
    // Catmull-Rom through the samples either side: no corner at each sample.
    const Vec3 p0 = path[im].position, p1 = a.position, p2 = b.position, p3 = path[i2].position;
    const float u2 = u * u, u3 = u2 * u;
    // At u = 0 this comes to p1 and at u = 1 to p2, so the curve passes through the samples; p0
    // and p3 only shape it in between.
    position =
        0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
    // The stored parts are rounded to three decimals and no longer have unit length exactly, which
    // normalize() puts right.
    rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, u));
    return true;
}

// Rounds to the nearest hundredth, with halves going away from zero: 83.456 s gives 8346.
long long flight_time_hundredths(double seconds) {
    return std::llround(seconds * 100.0);
}

}  // namespace ondrivel
