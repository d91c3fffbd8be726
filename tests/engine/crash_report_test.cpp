#include "engine/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/engine_fixture.h"
#include "support/loopback.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A child about to crash on purpose: no core file, nothing on the test's output.
void quiet_child() {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
}

int frame_lines(const std::string& log) {
    const auto at = log.find("backtrace:\n");
    if (at == std::string::npos) return 0;
    const std::string frames = log.substr(at);
    return static_cast<int>(std::count(frames.begin(), frames.end(), '['));
}

// A real fault in a child that installed the report: the log gets the signal, the address,
// the version, the renderer and a backtrace, and the child still ends by the signal.
TEST(CrashReport, ARealFaultIsReportedAndEndsTheProcessByItsSignal) {
    const fs::path dir = test::make_temp_dir("ondrivel-crash");
    const fs::path log = dir / "logs" / "ondrivel.log";
    // A page that may be read only: a fault of the hardware's, which the sanitizers of a
    // checked build do not catch first (a store through null they would).
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        quiet_child();
        install_crash_report(log);
        set_crash_report_renderer("TestGL 1.0, OpenGL 3.3");
        *static_cast<volatile int*>(page) = 1;
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string text = test::file_text(log);
    char where[32];
    std::snprintf(where, sizeof where, "at %p\n", page);
    EXPECT_NE(text.find("error: the game crashed: signal 11 (SIGSEGV, a bad memory access) " +
                        std::string(where)),
              std::string::npos)
        << text;
    munmap(page, 4096);
    EXPECT_NE(
        text.find("error: ondrivel " ONDRIVEL_VERSION ", GL renderer TestGL 1.0, OpenGL 3.3\n"),
        std::string::npos)
        << text;
    EXPECT_GE(frame_lines(text), 3) << text;
    fs::remove_all(dir);
}

// The game itself, sent each of the signals while it runs (a promo run waiting on a server
// that never answers): each is reported in the data folder's log and ends the game by it.
TEST(CrashReport, TheGameReportsEachFatalSignal) {
    int port = 0;
    const int listener = test::listen_on_loopback(port);
    ASSERT_GE(listener, 0);
    const std::string feed = test::loopback_url(port, "/ad/1.json");
    const fs::path dir = test::make_temp_dir("ondrivel-crash-game");
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path data = dir / std::to_string(sig);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            quiet_child();
            execl(ONDRIVEL_BINARY, ONDRIVEL_BINARY, "--data-dir", data.c_str(), "promo", "--feed",
                  feed.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        // Started once its lock is taken; the handlers are in place just after.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(data / "ondrivel.lock") && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string text = test::file_text(data / "logs" / "ondrivel.log");
        EXPECT_NE(text.find("error: the game crashed: signal " + std::to_string(sig) + " ("),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(" sent by process "), std::string::npos) << text;
        EXPECT_NE(text.find("error: ondrivel " ONDRIVEL_VERSION ", GL renderer none\n"),
                  std::string::npos)
            << text;
        EXPECT_GE(frame_lines(text), 3) << text;
    }
    ::close(listener);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
