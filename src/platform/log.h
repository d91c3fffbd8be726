#pragma once
// The engine log: one line per message, to <data-dir>/logs/ondrivel.log ("<UTC time> <level>:
// <text>") and, for warnings and errors (every line when verbose), to standard error: a
// player's terminal shows what went wrong, the file keeps the game's whole account. The file
// is written only when it is a regular file with one name, never reached through a symbolic
// link and never waited on; past kMaxFileBytes it moves to ondrivel.log.1 (replacing the one
// before) and starts again, and when it cannot move the log stops, with one line on standard
// error.
// Owned by the engine (or by a command that runs without one). Lines may come from any thread
// (the frame watchdog writes from its own); each is written whole. The setters are main thread
// only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ondrivel {

class Log {
  public:
    Log() = default;
    // Appends to `file` as well (its folder is created on the first line); empty for none.
    explicit Log(std::filesystem::path file) : file_(std::move(file)) {}
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    void info(const std::string& line);
    void warn(const std::string& line);
    void error(const std::string& line);

    void set_echo_to_stderr(bool on) { echo_ = on; }
    // Info lines on standard error too (--verbose), not only warnings and errors.
    void set_verbose(bool on) { verbose_ = on; }
    // Tests keep every line they see, as "<level>: <text>".
    void set_capture(std::vector<std::string>* lines) { capture_ = lines; }

  private:
    void write(const char* level, const std::string& line, bool to_terminal);
    void open_file();
    void rotate();
    std::filesystem::path file_;
    int fd_ = -1;
    int dir_fd_ = -1;  // the log's folder, opened once
    std::uintmax_t file_bytes_ = 0;
    bool opened_ = false;
    bool echo_ = true;
    bool verbose_ = false;
    std::vector<std::string>* capture_ = nullptr;
    std::mutex mutex_;
};

}  // namespace ondrivel
