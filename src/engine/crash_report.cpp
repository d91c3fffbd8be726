/*
 * Copies the log's path and the renderer's name into fixed buffers ahead of time, so that the
 * signal handler can report a crash without building strings on the heap. The handler takes the
 * backtrace once, writes the same report to the log and then to standard error, and raises the
 * signal again. Text is put together with small helpers that work on the caller's buffers.
 * Installing must come before the crash; the renderer may be set before or after that.
 */
#include "engine/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace ondrivel {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Deeper stacks are cut to the 64 innermost frames.
constexpr int kCrashFrames = 64;

// Filled before any crash, read only inside the handler: fixed buffers, no allocation. The
// one process-wide state here, as a signal handler needs.
struct Prepared {
    // Folder and name stay empty until installation, and open_crash_log takes an empty one to mean
    // there is no log.
    char folder[4096] = {};
    char name[256] = {};
    char renderer[256] = "none";
    bool installed = false;
};
Prepared crash_prepared;
alignas(16) char crash_handler_stack[64 * 1024];

// Cuts text that is too long and still ends it: 300 characters into a 256-byte buffer leave 255
// and the terminator. The size must be at least 1.
void crash_copy(char* to, std::size_t size, const std::string& from) {
    const std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Async-signal-safe output: write(2) of bytes put together by hand.
void crash_put(int fd, const char* text) {
    if (fd < 0) return;
    std::size_t left = std::strlen(text);
    // write may take only part of the text, so the rest is sent again from where it stopped. An
    // error gives up, as there is nobody to report it to.
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// `v` in decimal (at least `width` digits) into `out`, which holds 24.
void crash_number(char* out, unsigned long v, int width = 1) {
    char digits[24];
    int n = 0;
    // The digits come out last first and are turned round below. The body runs at least once so
    // that 0 prints as "0"; 7 with width 2 gathers '7', '0' and becomes "07".
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 23);
    while (n < width && n < 23) digits[n++] = '0';
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

// The log's "<UTC time> " prefix, from the clock by hand (gmtime is not safe here).
void crash_time_prefix(char* out) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long days = static_cast<long>(now.tv_sec / 86400);
    long secs = static_cast<long>(now.tv_sec % 86400);
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    days += 719468;
    // Years are counted from March, which puts the leap day last, in eras of 400 years or 146097
    // days. Day 0 of 1970 is 719468 after the shift: era 4, day 135080 of the era, year 369 of it,
    // day 306 of that year. Then mp is 10, which gives day 1, month 1 and year 369 + 1600 + 1 =
    // 1970.
    const long era = days / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1.
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const unsigned long parts[] = {static_cast<unsigned long>(year),
                                   static_cast<unsigned long>(month),
                                   static_cast<unsigned long>(day),
                                   static_cast<unsigned long>(secs / 3600),
                                   static_cast<unsigned long>(secs / 60 % 60),
                                   static_cast<unsigned long>(secs % 60)};
    const char* after[] = {"-", "-", "T", ":", ":", "Z "};
    // strcat needs a terminated string to start from; this also discards the line that the
    // caller's buffer held before.
    out[0] = '\0';
    for (int i = 0; i < 6; ++i) {
        char n[24];
        crash_number(n, parts[i], i == 0 ? 4 : 2);
        std::strcat(out, n);
        std::strcat(out, after[i]);
    }
}

const char* crash_signal_name(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV, a bad memory access";
        case SIGBUS:
            return "SIGBUS, a bad memory access";
        case SIGFPE:
            return "SIGFPE, an arithmetic fault";
        case SIGILL:
            return "SIGILL, an illegal instruction";
        case SIGABRT:
            return "SIGABRT, the program aborted";
        default:
            return "a signal";
    }
}

// The log, opened the way the log opens it; -1 when it cannot be.
int open_crash_log() {
    if (!crash_prepared.folder[0] || !crash_prepared.name[0]) return -1;
    // The log's folder is made with its first line; a crash may come first.
    ::mkdir(crash_prepared.folder, 0755);
    // The folder is opened first and the name looked up inside that descriptor, so both steps
    // refuse a link.
    const int dir = ::open(crash_prepared.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return -1;
    const int fd =
        ::openat(dir, crash_prepared.name,
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    ::close(dir);
    struct stat st {};
    // The checks are made on the open descriptor, not on the name, so they hold for the very file
    // that gets written.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void write_crash_report(int fd, int sig, const siginfo_t* info, void* const* frames, int count) {
    // With no log to write, the caller still goes on to standard error.
    if (fd < 0) return;
    char line[512];
    char n[24];
    crash_time_prefix(line);
    std::strcat(line, "error: the game crashed: signal ");
    crash_number(n, static_cast<unsigned long>(sig));
    std::strcat(line, n);
    std::strcat(line, " (");
    std::strcat(line, crash_signal_name(sig));
    std::strcat(line, ")");
    // A code of zero or less marks a signal sent by a process, where si_pid is filled in; a fault
    // raised by the kernel has an address instead. SIGABRT has no such address, so it gets neither
    // unless it was sent.
    if (info && info->si_code <= 0) {
        // Sent, not met: kill(2) or raise(3).
        std::strcat(line, " sent by process ");
        crash_number(n, static_cast<unsigned long>(info->si_pid));
        std::strcat(line, n);
    } else if (info && sig != SIGABRT) {
        std::strcat(line, " at 0x");
        char hex[20];
        auto v = reinterpret_cast<unsigned long>(info->si_addr);
        int h = 0;
        // Hex digits also arrive lowest first: 0x1f gives 'f', then '1', and is reversed into the
        // line.
        do {
            hex[h++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v > 0 && h < 19);
        char* end = line + std::strlen(line);
        for (int i = 0; i < h; ++i) end[i] = hex[h - 1 - i];
        end[h] = '\0';
    }
    std::strcat(line, "\n");
    crash_put(fd, line);
    crash_time_prefix(line);
    std::strcat(line, "error: ondrivel " ONDRIVEL_VERSION ", GL renderer ");
    crash_put(fd, line);
    // The renderer goes out straight from its own buffer, so its length does not count against the
    // line's 512 bytes.
    crash_put(fd, crash_prepared.renderer);
    crash_put(fd, "\n");
    crash_time_prefix(line);
    std::strcat(line, "error: backtrace:\n");
    crash_put(fd, line);
    // This variant writes to the descriptor directly, where backtrace_symbols would allocate its
    // result.
    backtrace_symbols_fd(frames, count, fd);
}

// The frames are taken before anything else and shared by both reports. The signal being handled
// is blocked meanwhile, so the one raised at the end takes effect when the handler returns.
void on_crash(int sig, siginfo_t* info, void*) {
    void* frames[kCrashFrames];
    const int count = backtrace(frames, kCrashFrames);
    const int fd = open_crash_log();
    write_crash_report(fd, sig, info, frames, count);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    crash_put(2, "ondrivel: the game crashed; the report is in the log\n");
    write_crash_report(2, sig, info, frames, count);
    // SA_RESETHAND put the default action back: the signal ends the process as it would have.
    ::raise(sig);
}

}  // namespace

void install_crash_report(const std::filesystem::path& log_file) {
    // A bare file name has no parent, so its folder is the current one.
    const std::filesystem::path folder = log_file.has_parent_path() ? log_file.parent_path() : ".";
    crash_copy(crash_prepared.folder, sizeof crash_prepared.folder, folder.string());
    crash_copy(crash_prepared.name, sizeof crash_prepared.name, log_file.filename().string());
    // The path is copied before this test, which is how a later call redirects the report without
    // installing the handlers again.
    if (crash_prepared.installed) return;
    crash_prepared.installed = true;
    // backtrace() loads its unwinder on first use, which is not safe inside a handler.
    void* warm[2];
    backtrace(warm, 2);
    stack_t stack{};
    // The alternate stack is used only by handlers with SA_ONSTACK, so this call and that flag
    // below need each other.
    stack.ss_sp = crash_handler_stack;
    stack.ss_size = sizeof crash_handler_stack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = on_crash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kCrashSignals) ::sigaction(sig, &sa, nullptr);
}

void set_crash_report_renderer(const std::string& renderer) {
    crash_copy(crash_prepared.renderer, sizeof crash_prepared.renderer, renderer);
}

}  // namespace ondrivel
