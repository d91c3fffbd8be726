// Two copies of the game on one data folder, and the store's files while they run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/data_lock.h"
#include "engine/pref_store.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the real binary with `args` after --data-dir, capturing both streams.
Result run_binary(const fs::path& dir, const std::string& args) {
    const fs::path err_file =
        dir.string() + ".stderr-" + std::to_string(::getpid()) + "-" +
        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    const std::string cmd = std::string(ONDRIVEL_BINARY) + " --data-dir '" + dir.string() + "' " +
                            args + " 2>'" + err_file.string() + "'";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream e(err_file);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove(err_file);
    return r;
}

class DataFolderTest : public ::testing::Test {
  protected:
    DataFolderTest() : dir(test::make_temp_dir("ondrivel-folder")) {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    ~DataFolderTest() override { fs::remove_all(dir); }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
};

// Two `prefs set` loops on one folder: every key whose command said it was stored is there at
// the end (without the lock, they tore the file and lost about a third).
TEST_F(DataFolderTest, TwoWritersLoseNoAcknowledgedKey) {
    constexpr int kEach = 25;
    std::set<std::string> acknowledged[2];
    auto loop = [&](int who) {
        for (int i = 0; i < kEach; ++i) {
            const std::string key = "w" + std::to_string(who) + "_" + std::to_string(i);
            if (run_binary(dir, "prefs set " + key + " " + std::to_string(i)).code == 0)
                acknowledged[who].insert(key);
        }
    };
    std::thread a(loop, 0), b(loop, 1);
    a.join();
    b.join();
    PrefStore store(dir / "prefs", log);
    int lost = 0;
    for (const auto& keys : acknowledged)
        for (const auto& k : keys) lost += store.get(k) ? 0 : 1;
    EXPECT_EQ(lost, 0);
    // The second writer waits for a short command rather than being turned away.
    EXPECT_EQ(acknowledged[0].size() + acknowledged[1].size(), 2u * kEach);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// While one process owns the folder, a second game is refused in one line and a reader sees
// the owner's last commit without writing anything.
TEST_F(DataFolderTest, SecondCopyIsRefusedAndReadersSeeTheLastCommit) {
    {
        PrefStore s(dir / "prefs", log);
        s.set_int("Coins", 600);
        ASSERT_TRUE(s.flush());
    }
    DataFolderLock owner(dir);
    ASSERT_TRUE(owner.held());

    const Result sim = run_binary(dir, "sim --level 1 --seconds 1");
    EXPECT_EQ(sim.code, 1);
    EXPECT_EQ(std::count(sim.err.begin(), sim.err.end(), '\n'), 1) << sim.err;
    EXPECT_NE(sim.err.find("in use by another copy of the game"), std::string::npos) << sim.err;
    EXPECT_EQ(sim.out, "");

    const auto before = fs::last_write_time(dir / "prefs" / "prefs.txt");
    const Result get = run_binary(dir, "prefs get Coins");
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "600\n");
    const Result list = run_binary(dir, "prefs list");
    EXPECT_EQ(list.out, "Coins = 600 (int)\n");
    EXPECT_EQ(fs::last_write_time(dir / "prefs" / "prefs.txt"), before);
    EXPECT_FALSE(fs::exists(dir / "logs"));  // the owner's log is left alone
}

TEST_F(DataFolderTest, LockIsTheFoldersOnly) {
    DataFolderLock first(dir);
    EXPECT_TRUE(first.held());
    DataFolderLock second(dir);
    EXPECT_EQ(second.state(), DataFolderLock::State::Busy);
    EXPECT_NE(second.problem().find(dir.string()), std::string::npos);
    const auto other = test::make_temp_dir("ondrivel-folder");
    EXPECT_TRUE(DataFolderLock(other).held());
    fs::remove_all(other);
}

// Temporary files carry their writer's process id: a live writer's file is never touched, a
// dead one's is cleared away, and the backup is a file of its own.
TEST_F(DataFolderTest, TemporariesAndBackupBelongToTheirWriter) {
    const fs::path prefs = dir / "prefs";
    fs::create_directories(prefs);
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const fs::path live_tmp = prefs / ("prefs.txt.tmp-" + std::to_string(getppid()));
    const fs::path dead_tmp = prefs / ("prefs.txt.tmp-" + std::to_string(dead));
    std::ofstream(live_tmp) << "someone's half-written commit";
    std::ofstream(dead_tmp) << "left by a crash";
    {
        PrefStore s(prefs, log);
        s.set_int("Coins", 100);
        ASSERT_TRUE(s.flush());
        s.set_int("Coins", 200);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_TRUE(fs::exists(live_tmp));
    EXPECT_FALSE(fs::exists(dead_tmp));
    struct stat main_st {
    }, bak_st{};
    ASSERT_EQ(stat((prefs / "prefs.txt").c_str(), &main_st), 0);
    ASSERT_EQ(stat((prefs / "prefs.txt.bak").c_str(), &bak_st), 0);
    EXPECT_NE(main_st.st_ino, bak_st.st_ino);
    EXPECT_EQ(bak_st.st_nlink, 1u);
    std::ifstream in(prefs / "prefs.txt.bak");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    auto previous = PrefStore::parse(text, why);
    ASSERT_TRUE(previous) << why;
    EXPECT_EQ(std::get<std::int32_t>(previous->at("Coins")), 100);
    // Nothing of ours is left behind.
    for (const auto& e : fs::directory_iterator(prefs)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) {
            EXPECT_EQ(e.path(), live_tmp);
        }
    }
}

// A store file far larger than any store is set aside by its size alone (a sparse file: no
// disk is spent), and the game starts from the last good copy.
TEST_F(DataFolderTest, HugeStoreIsSetAsideUnread) {
    const fs::path prefs = dir / "prefs";
    {
        PrefStore s(prefs, log);
        s.set_int("Coins", 300);
        ASSERT_TRUE(s.flush());
        s.set_int("Coins", 400);
        ASSERT_TRUE(s.flush());
    }
    fs::resize_file(prefs / "prefs.txt", std::uintmax_t{2} << 30);
    PrefStore s(prefs, log);
    EXPECT_EQ(s.get_int("Coins", 0), 300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("2147483648 bytes"), std::string::npos) << lines[0];
    int aside = 0;
    for (const auto& e : fs::directory_iterator(prefs))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace ondrivel
