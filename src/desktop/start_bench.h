#pragma once
// `ondrivel play --bench-start`: how long the game takes from being started to showing its first
// frame. The command starts the game again a few times, each time as a separate process (so the
// dynamic loader, SDL, the GL driver and the scene build are all counted), and each run reports
// the time from its spawn to the return of its first buffer swap, then quits.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ondrivel {

// The clock both sides read: CLOCK_MONOTONIC, in nanoseconds.
std::int64_t monotonic_ns();

// Set in a measured run's environment: the monotonic time at which it was spawned.
inline constexpr const char* kStartClockVariable = "ONDRIVEL_START_CLOCK_NS";

// The spawn time when this process is a measured run, else nothing.
std::optional<std::int64_t> start_clock_from_environment();

// The line a measured run prints once its first frame is on screen, and reads back.
std::string first_frame_line(double seconds);
std::optional<double> parse_first_frame_line(const std::string& output);

// The command line of a measured run: `argv` without its --bench-start.
std::vector<std::string> measured_run_argv(const std::vector<std::string>& argv);

// A program started the same way and timed to its first frame.
struct StartProgram {
    std::string exe;
    std::vector<std::string> args;  // argv[0] included
};

// The bare window's command line for a measured game's: the same --size, if any.
std::vector<std::string> bare_window_argv(const std::string& exe,
                                          const std::vector<std::string>& game_argv);

// Starts `game` `runs` times, one after another, and prints each run's time to its first frame
// and their median. With a `bare` program (a window, a GL context, one clear and swap) it is
// started after each game run too, and the medians' ratio is printed: the game's start against
// the least a window takes on this machine now. A run that fails or never shows a frame ends
// the benchmark with its output on `err`. Returns the exit code.
int run_start_bench(const StartProgram& game, const StartProgram* bare, int runs, std::ostream& out,
                    std::ostream& err);

}  // namespace ondrivel
