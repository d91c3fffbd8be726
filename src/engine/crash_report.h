#pragma once
// What a crash leaves behind: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the game writes the
// signal, its version, the GL renderer and a backtrace to its log file and to standard error,
// then ends with the signal as it would have without us (the default action, a core dump
// where the system keeps them). The handler uses only async-signal-safe calls and its own
// stack, so a stack overflow is reported too; everything it needs is prepared beforehand.
// Process-wide, as signals are; main thread to install.

#include <filesystem>
#include <string>

namespace ondrivel {

// Installs the handlers, reporting to `log_file` (opened at the crash as the log opens it:
// never through a link, only a regular file with one name). A later call moves the report to
// another file.
void install_crash_report(const std::filesystem::path& log_file);
// The GL renderer in use, said in the report ("none" until a window has one).
void set_crash_report_renderer(const std::string& renderer);

}  // namespace ondrivel
