/*
 * Writes through real Log objects into a scratch folder, then checks both the files on disk and
 * what reached standard error. Each test lets its Log go out of scope before reading the results,
 * so nothing depends on when lines are flushed. The later tests put something awkward in the log's
 * place, such as a link, a FIFO or a folder blocking rotation, and check that the log gives up
 * without harming it.
 */
#include "platform/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
  protected:
    LogFileTest() {
        // The test's name is part of the path, so tests run in parallel processes do not share a
        // folder.
        dir = fs::temp_directory_path() /
              ("ondrivel-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run under the same name may have left.
        fs::remove_all(dir);
        fs::create_directories(dir / "logs");
    }
    ~LogFileTest() override { fs::remove_all(dir); }
    // A file that cannot be opened reads as an empty string, so a missing log fails the content
    // checks rather than throwing.
    static std::string read(const fs::path& f) {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(LogFileTest, LinesCarryTheTimeAndLevel) {
    {
        Log log(dir / "logs" / "ondrivel.log");
        log.set_echo_to_stderr(false);
        log.info("hello");
        log.warn("careful");
    }
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (info|warning): (hello|careful)\n)");
    // The match results point into this string, so it has to be a named value that outlives them.
    const std::string text = read(dir / "logs" / "ondrivel.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, line)) << text;
    // The search returns the leftmost match, so this also checks that the info line comes first.
    EXPECT_EQ(m[1], "info");
    EXPECT_NE(text.find("Z warning: careful\n"), std::string::npos) << text;
}

// The terminal gets warnings and errors, every line only when verbose; the file always all.
TEST_F(LogFileTest, TheTerminalShowsInfoLinesOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "plain");
        const fs::path file = dir / "logs" / (verbose ? "verbose.log" : "plain.log");
        std::stringstream terminal;
        // Diverts only what is written through std::cerr. The old buffer must be put back before
        // terminal is destroyed, or cerr would be left with a dangling one.
        std::streambuf* const saved = std::cerr.rdbuf(terminal.rdbuf());
        {
            Log log(file);
            log.set_verbose(verbose);
            log.info("<color=red>Request: </color> 0");
            log.warn("careful");
            log.error("broken");
        }
        std::cerr.rdbuf(saved);
        const std::string shown = terminal.str();
        EXPECT_EQ(shown.find("Request") != std::string::npos, verbose) << shown;
        EXPECT_NE(shown.find("ondrivel: careful\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("ondrivel: broken\n"), std::string::npos) << shown;
        const std::string kept = read(file);
        // The file keeps markup in a message exactly as given, and labels lines by level where the
        // terminal has only the program's prefix.
        for (const char* line : {"Z info: <color=red>Request: </color> 0\n", "Z warning: careful\n",
                                 "Z error: broken\n"})
            EXPECT_NE(kept.find(line), std::string::npos) << line << " in " << kept;
    }
}

TEST_F(LogFileTest, NeverWritesThroughASymbolicLink) {
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "keep\n";
    fs::create_symlink(outside, dir / "logs" / "ondrivel.log");
    fs::create_directories(dir / "real");
    // The second case: the file name is ordinary, but the folder holding it is a link.
    fs::create_directory_symlink(dir / "real", dir / "linked-logs");
    {
        Log log(dir / "logs" / "ondrivel.log");
        log.set_echo_to_stderr(false);
        log.error("not through the link");
        Log in_linked_folder(dir / "linked-logs" / "ondrivel.log");
        in_linked_folder.set_echo_to_stderr(false);
        in_linked_folder.error("not into the linked folder");
    }
    EXPECT_EQ(read(outside), "keep\n");
    EXPECT_FALSE(fs::exists(dir / "real" / "ondrivel.log"));
}

TEST_F(LogFileTest, PastTheCapTheLogMovesAsideOnce) {
    const fs::path file = dir / "logs" / "ondrivel.log";
    const std::string line(1000, 'x');
    {
        Log log(file);
        log.set_echo_to_stderr(false);
        // The messages alone add up to more than two caps, and each line also carries its time and
        // level. The log and its ".1" cannot hold all that, so an older ".1" has to be replaced,
        // not pushed on to ".2".
        for (std::uintmax_t written = 0; written < 2 * Log::kMaxFileBytes + 1000; written += 1000)
            log.info(line);
    }
    ASSERT_TRUE(fs::exists(fs::path(file.string() + ".1")));
    EXPECT_LE(fs::file_size(file), Log::kMaxFileBytes);
    EXPECT_LE(fs::file_size(file.string() + ".1"), Log::kMaxFileBytes);
    // What was moved aside is a well-filled log, not one rotated far too early.
    EXPECT_GT(fs::file_size(file.string() + ".1"), Log::kMaxFileBytes / 2);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".2")));
}

// Neither a FIFO (read or not) nor a second name of another file is written, nor waited on:
// the log is left alone with one line on standard error, and the game goes on.
TEST_F(LogFileTest, OnlyARegularFileWithOneNameIsWritten) {
    const fs::path file = dir / "logs" / "ondrivel.log";
    struct Case {
        const char* name;
        std::function<int()> make;  // a descriptor to close afterwards, or -1
        const char* says;
    } cases[] = {
        {"a FIFO nobody reads",
         [&] {
             // With no reader, a plain open for writing would block here for good, so a hang is
             // also a failure.
             EXPECT_EQ(mkfifo(file.c_str(), 0600), 0);
             return -1;
         },
         "not a regular file"},
        {"a FIFO with a reader",
         [&] {
             EXPECT_EQ(mkfifo(file.c_str(), 0600), 0);
             // Non-blocking, because opening a FIFO to read otherwise waits for a writer. With
             // this reader present an open for writing succeeds, so only a check of the file's
             // type can turn it down.
             return ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
         },
         "not a regular file"},
        {"a second name of another file",
         [&] {
             std::ofstream(dir / "other.txt") << "keep\n";
             // This is a regular file in every respect except its link count of 2.
             fs::create_hard_link(dir / "other.txt", file);
             return -1;
         },
         "2 names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes only this name, and does nothing in the first round, when there is no file yet.
        fs::remove(file);
        const int reader = c.make();
        testing::internal::CaptureStderr();
        {
            Log log(file);
            log.set_echo_to_stderr(false);
            log.error("first");
            log.error("second");
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // Closed only after the Log is gone, so the FIFO has a reader for the whole case.
        if (reader >= 0) ::close(reader);
        // Two errors were logged but only one line appears: the complaint is made once, and
        // echoing is off.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    }
    EXPECT_EQ(read(dir / "other.txt"), "keep\n");
}

// A rotation that cannot move the log aside (a folder has the old log's name) stops the log,
// once said, instead of letting it grow without bound.
TEST_F(LogFileTest, ARotationThatCannotRenameStopsTheLog) {
    const fs::path file = dir / "logs" / "ondrivel.log";
    // A file cannot be renamed over a folder, and the inner folder keeps this one from being
    // removed as an empty one.
    fs::create_directories(file.string() + ".1" + "/inside");
    const std::string line(1000, 'x');
    testing::internal::CaptureStderr();
    {
        Log log(file);
        log.set_echo_to_stderr(false);
        // Three caps' worth of messages goes on well past the failed rotation, so a log that kept
        // writing or complaining would be noticed.
        for (std::uintmax_t written = 0; written < 3 * Log::kMaxFileBytes; written += 1000)
            log.info(line);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("not logging to a file any more"), std::string::npos) << said;
    EXPECT_LE(fs::file_size(file), Log::kMaxFileBytes);
    // The lines written before the stop are kept; the file is not emptied to make room.
    EXPECT_GT(fs::file_size(file), Log::kMaxFileBytes / 2);
    EXPECT_TRUE(fs::is_directory(file.string() + ".1/inside"));
}

}  // namespace
}  // namespace ondrivel
