#include "engine/append_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// The ad log and the analytics file append to a regular file of one name only: a link, a
// FIFO (read or not) or a second name of another file refuses every line, quickly and with a
// reason, and the other file keeps what it had.
TEST(AppendFile, OnlyARegularFileWithOneNameIsAppendedTo) {
    const fs::path dir = test::make_temp_dir("ondrivel-append");
    std::ofstream(dir / "other.txt") << "keep\n";
    int reader = -1;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;  // empty: appended
    } cases[] = {
        {"a new file", [](const fs::path&) {}, ""},
        {"a link", [&](const fs::path& f) { fs::create_symlink(dir / "other.txt", f); },
         "symbolic link"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
         "not a regular file"},
        {"a FIFO with a reader",
         [&](const fs::path& f) {
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
             reader = ::open(f.c_str(), O_RDONLY | O_NONBLOCK);
         },
         "not a regular file"},
        {"a second name", [&](const fs::path& f) { fs::create_hard_link(dir / "other.txt", f); },
         "2 names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "logs" / "ads.jsonl";
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make(file);
        AppendFile out(file);
        const bool first = out.append_line("one");
        const bool second = out.append_line("two");
        if (std::string(c.says).empty()) {
            EXPECT_TRUE(first && second) << out.problem();
            EXPECT_EQ(test::file_text(file), "one\ntwo\n");
        } else {
            EXPECT_FALSE(first);
            EXPECT_FALSE(second);
            EXPECT_NE(out.problem().find(c.says), std::string::npos) << out.problem();
        }
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    EXPECT_EQ(test::file_text(dir / "other.txt"), "keep\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
