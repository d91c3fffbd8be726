#pragma once
// The engine log: one line per message, to standard error and to <data-dir>/logs/ondrivel.log.
// Owned by the engine (or by a command that runs without one); main thread only.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ondrivel {

class Log {
  public:
    Log() = default;
    // Appends to `file` as well (its folder is created on the first line); empty for none.
    explicit Log(std::filesystem::path file) : file_(std::move(file)) {}

    void info(const std::string& line);
    void warn(const std::string& line);
    void error(const std::string& line);

    void set_echo_to_stderr(bool on) { echo_ = on; }
    // Tests keep every line they see, as "<level>: <text>".
    void set_capture(std::vector<std::string>* lines) { capture_ = lines; }

  private:
    void write(const char* level, const std::string& line);
    std::filesystem::path file_;
    std::ofstream out_;
    bool opened_ = false;
    bool echo_ = true;
    std::vector<std::string>* capture_ = nullptr;
};

}  // namespace ondrivel
