/*
 * Times how long a program takes from being spawned to its first frame on screen. The parent puts
 * its monotonic clock reading into the child's environment; the child reads it with
 * start_clock_from_environment and prints first_frame_line, which the parent finds again in the
 * collected output. run_start_bench repeats this one run at a time, optionally pairing each with a
 * bare window, and prints medians. Writer and parser share one prefix text, so they have to change
 * together.
 */
#include "desktop/start_bench.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace ondrivel {

namespace {

constexpr const char* kFirstFrame = "ondrivel play: first frame shown ";

// What one run printed (standard output and error together) and how it ended.
struct RunResult {
    std::string output;
    // Stays -1 until waitpid fills it; it is a wait status, to be read with the WIFEXITED macros
    // and not as an exit code.
    int status = -1;
    std::string problem;  // set when it could not be started
};

// Blocks until the child has closed its output and ended. `args` includes the program's own name
// as its first entry, and `exe` is used as a path, with no search through PATH.
RunResult spawn_and_collect(const std::string& exe, const std::vector<std::string>& args,
                            const std::string& clock_entry) {
    RunResult r;
    int fds[2];
    if (pipe(fds) != 0) {
        r.problem = std::string("no pipe: ") + std::strerror(errno);
        return r;
    }
    // These pointers lead into `args`, which has to stay unchanged until the spawn; the casts only
    // satisfy the C signature.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The parent's environment, less any clock of its own, plus this run's.
    std::vector<char*> envp;
    // The "=" makes this match the exact variable and not a longer name that begins the same. Were
    // an old entry left in, the child could find it before the new one and measure from the wrong
    // start.
    const std::string prefix = std::string(kStartClockVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
    std::string entry = clock_entry;
    envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Output is already on descriptors 1 and 2, so the child drops both original pipe ends.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it is open, read would never
    // report the end of the output.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        // posix_spawn returns the error number itself, so errno is not consulted.
        r.problem = "cannot start " + exe + ": " + std::strerror(failed);
        return r;
    }
    char buffer[4096];
    for (;;) {
        // Reads to the end before waiting. The other way round, a child that printed more than the
        // pipe holds would block on its write while the parent waited for it.
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            r.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(fds[0]);
    // Repeats when a signal interrupts the wait, so the child is reaped and its status is filled
    // in.
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    return r;
}

std::string seconds_text(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

}  // namespace

// The monotonic clock is common to the processes of one machine and is not moved by setting the
// time of day, so a child can subtract its parent's reading from its own. The cast comes before
// the multiplication to keep it in 64 bits: 2 s and 5 ns give 2000000005.
std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::optional<std::int64_t> start_clock_from_environment() {
    const char* v = std::getenv(kStartClockVariable);
    if (!v || !*v) return std::nullopt;
    std::int64_t ns = 0;
    const char* end = v + std::strlen(v);
    const auto [at, ec] = std::from_chars(v, end, ns);
    // The number must fill the whole value, so "12ab" is refused. Zero is refused as well, since
    // started_at_ns uses it for a run that is not timed.
    if (ec != std::errc() || at != end || ns <= 0) return std::nullopt;
    return ns;
}

// 0.73216 becomes "ondrivel play: first frame shown 0.7322 s after start".
std::string first_frame_line(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%.4f s after start\n", kFirstFrame, seconds);
    return text;
}

std::optional<double> parse_first_frame_line(const std::string& output) {
    // Searches the whole text because standard output and error arrive mixed, with other messages
    // possibly before the line.
    const auto at = output.find(kFirstFrame);
    if (at == std::string::npos) return std::nullopt;
    const char* begin = output.c_str() + at + std::strlen(kFirstFrame);
    char* end = nullptr;
    const double s = std::strtod(begin, &end);
    // `end == begin` means no number followed the prefix; the negated comparison turns away NaN
    // along with negative values.
    if (end == begin || !(s >= 0.0)) return std::nullopt;
    return s;
}

// The child gets the same command line without the switch; with it, each child would start a
// benchmark of its own.
std::vector<std::string> measured_run_argv(const std::vector<std::string>& argv) {
    std::vector<std::string> out;
    for (const auto& a : argv)
        if (a != "--bench-start") out.push_back(a);
    return out;
}

// Passes on only the window size, so both windows are equally large. "--size 800x600" and
// "--size=800x600" both come out as two separate words; a last "--size" with no value is dropped.
std::vector<std::string> bare_window_argv(const std::string& exe,
                                          const std::vector<std::string>& game_argv) {
    std::vector<std::string> out{exe};
    for (std::size_t i = 0; i < game_argv.size(); ++i) {
        const std::string& a = game_argv[i];
        if (a == "--size" && i + 1 < game_argv.size()) {
            out.insert(out.end(), {"--size", game_argv[i + 1]});
            ++i;
        } else if (a.rfind("--size=", 0) == 0) {
            out.insert(out.end(), {"--size", a.substr(7)});
        }
    }
    return out;
}

namespace {

// Needs at least one value. Five values give the third in order, four the mean of the second and
// third.
double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// One timed start; the seconds to its first frame, or nothing with the reason on `err`.
std::optional<double> time_start(const StartProgram& p, int run, std::ostream& err) {
    // The clock is read before the pipe and environment are set up, so that small cost and the
    // spawn itself are part of the measured time.
    const std::string clock =
        std::string(kStartClockVariable) + "=" + std::to_string(monotonic_ns());
    const RunResult r = spawn_and_collect(p.exe, p.args, clock);
    if (!r.problem.empty()) {
        err << "ondrivel play --bench-start: " << r.problem << '\n';
        return std::nullopt;
    }
    const auto s = parse_first_frame_line(r.output);
    // Death by a signal counts as a failure. The exit code alone is not enough either: a timed
    // game that shows nothing in its time limit still returns 0, but prints no line.
    const bool exited_fine = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    if (!s || !exited_fine) {
        err << "ondrivel play --bench-start: run " << run << " of " << p.exe
            << (s ? " failed after its first frame" : " showed no frame") << "; it said:\n"
            << r.output;
        return std::nullopt;
    }
    return s;
}

}  // namespace

// `runs` must be at least 1, as the summary takes a median and the two extremes. One failed start
// ends the whole benchmark with 1, so a median never rests on fewer runs than asked for.
int run_start_bench(const StartProgram& game, const StartProgram* bare, int runs, std::ostream& out,
                    std::ostream& err) {
    std::vector<double> times, bare_times;
    for (int i = 0; i < runs; ++i) {
        const auto s = time_start(game, i + 1, err);
        if (!s) return 1;
        times.push_back(*s);
        out << "  run " << (i + 1) << ": " << seconds_text(*s) << " s";
        if (bare) {
            // Right after, so both see the machine as it is now.
            const auto b = time_start(*bare, i + 1, err);
            if (!b) return 1;
            bare_times.push_back(*b);
            out << ", a bare window " << seconds_text(*b) << " s";
        }
        out << '\n';
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = median_of(times);
    out << "ondrivel play --bench-start: first frame " << seconds_text(median)
        << " s after start (median of " << sorted.size() << ", from "
        << seconds_text(sorted.front()) << " to " << seconds_text(sorted.back()) << " s)\n";
    if (bare) {
        const double bare_median = median_of(bare_times);
        char ratio[32];
        // Medians of 0.9 s and 0.3 s print as 3.00; a bare median of zero prints 0.00 instead of
        // dividing by it.
        std::snprintf(ratio, sizeof ratio, "%.2f", bare_median > 0 ? median / bare_median : 0.0);
        out << "a bare SDL window with a GL 3.3 context: first frame " << seconds_text(bare_median)
            << " s; the game takes " << ratio << " times as long\n";
    }
    return 0;
}

}  // namespace ondrivel
