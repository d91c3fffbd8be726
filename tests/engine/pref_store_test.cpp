#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "engine/disk_io.h"
#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "support/engine_fixture.h"
#include "support/fault_walk.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class PrefStoreTest : public ::testing::Test {
  protected:
    PrefStoreTest() : dir(test::make_temp_dir("ondrivel-prefs")) {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    ~PrefStoreTest() override { fs::remove_all(dir); }
    std::unique_ptr<PrefStore> open() { return std::make_unique<PrefStore>(dir, log); }
    void write_file(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // Two commits of "Coins": the first becomes the last good copy of the second.
    void commit_coins(int first, int second) {
        auto s = open();
        s->set_int("Coins", first);
        ASSERT_TRUE(s->flush());
        s->set_int("Coins", second);
        ASSERT_TRUE(s->flush());
    }
    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
};

TEST_F(PrefStoreTest, AbsentKeysGiveEachReadersDefault) {
    auto s = open();
    EXPECT_EQ(s->get_int("Coins", 0), 0);
    EXPECT_EQ(s->get_int("Coins", 50), 50);
    EXPECT_EQ(s->get_int("Player No", 1), 1);
    EXPECT_EQ(s->get_float("MinimapCameraHeight", 500.0f), 500.0f);
    s->set_float("F", 2.5f);
    EXPECT_EQ(s->get_int("F", 7), 7);  // another type reads as absent
    EXPECT_TRUE(lines.empty());
}

TEST_F(PrefStoreTest, ValuesRoundTripThroughTheFile) {
    {
        auto s = open();
        s->set_int("Coins", 600);
        // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, so
        // negating it directly would not be an int expression.
        s->set_int("Level_Unlocked", -2147483647 - 1);
        // 512.125 is exact in binary, so the round trip can be compared with plain equality.
        s->set_float("MinimapCameraHeight", 512.125f);
        // Tabs and line breaks also separate fields and records in the file, so both key and value
        // must be escaped to come back whole.
        s->set_string("odd\tkey\n", "line1\nline2\\ tab\t end");
        EXPECT_TRUE(s->commit_pending());
    }
    auto s = open();
    EXPECT_EQ(s->get_int("Coins", 0), 600);
    EXPECT_EQ(s->get_int("Level_Unlocked", 0), -2147483647 - 1);
    EXPECT_EQ(s->get_float("MinimapCameraHeight", 0), 512.125f);
    EXPECT_EQ(s->get_string("odd\tkey\n", ""), "line1\nline2\\ tab\t end");
    EXPECT_TRUE(lines.empty());
}

TEST_F(PrefStoreTest, EngineCommitsAtTheEndOfAFrameThatWrote) {
    HeadlessApp app;
    auto s = open();
    Engine engine(app, *s, log);
    s->set_int("Coins", 100);
    EXPECT_FALSE(fs::exists(dir / "prefs.txt"));
    engine.frame(1.0 / 60);
    PrefStore reader(dir, log);
    EXPECT_EQ(reader.get_int("Coins", 0), 100);
}

// A window shows a frame after it ends: there the frame's writes are saved once it is shown,
// and what is still unsaved when the window goes is saved then.
TEST_F(PrefStoreTest, AWindowsFrameIsSavedOnceShown) {
    HeadlessApp app;
    auto s = open();
    Engine engine(app, *s, log);
    engine.set_prefs_saved_once_shown(true);
    // Opens a fresh store for every question, because s itself would answer from memory whether or
    // not anything was saved.
    auto on_disk = [&] { return PrefStore(dir, log).get_int("Coins", 0); };
    s->set_int("Coins", 100);
    engine.frame(1.0 / 60);
    EXPECT_EQ(on_disk(), 0) << "not yet shown";
    engine.frame_shown();
    EXPECT_EQ(on_disk(), 100);
    s->set_int("Coins", 200);
    engine.frame(1.0 / 60);
    // Leaving this mode has to save at once: the last frame was never reported as shown, and no
    // later call would do it.
    engine.set_prefs_saved_once_shown(false);
    EXPECT_EQ(on_disk(), 200) << "the window gone";
    s->set_int("Coins", 300);
    engine.frame(1.0 / 60);
    EXPECT_EQ(on_disk(), 300) << "each frame's end again";
    engine.frame_shown();  // nothing pending: harmless
    EXPECT_EQ(on_disk(), 300);
}

// A damaged file of every kind gives the last good copy, one log line and the file kept aside.
TEST_F(PrefStoreTest, DamagedFileFallsBackToTheLastGoodCopy) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
        {"garbage", [](const std::string&) { return std::string("\x7f\x01garbage\xff\n"); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"one byte changed",
         [](const std::string& t) {
             std::string d = t;
             // Turns 600 into 900, which is still a well-formed number, so the damage cannot be
             // noticed from the value's syntax.
             d[d.find("600")] = '9';
             return d;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the directory itself as well, so the store opened next has to recreate it.
        fs::remove_all(dir);
        lines.clear();
        {
            auto s = open();
            s->set_int("Coins", 300);
            s->flush();  // becomes the last good copy
            s->set_int("Coins", 600);
            s->flush();
        }
        std::ifstream in(dir / "prefs.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        write_file(dir / "prefs.txt", c.damage(text));

        auto s = open();
        // 300 and not 600: the second flush made 600 current and left 300 as the copy to fall back
        // on.
        EXPECT_EQ(s->get_int("Coins", 0), 300);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("restored the last good copy"), std::string::npos) << lines[0];
        ASSERT_EQ(kept_aside().size(), 1u);
        // The next commit puts a sound file back.
        s->commit_pending();
        // Reopening finds a sound file, so the number of log lines stays at one.
        EXPECT_EQ(open()->get_int("Coins", 0), 300);
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(PrefStoreTest, NoGoodCopyStartsFromDefaultsAndSaysSo) {
    // Reads like a plausible setting but lacks the store's format, so the coins in it must not be
    // believed.
    write_file(dir / "prefs.txt", "Coins=999999\n");
    write_file(dir / "prefs.txt.bak", "also bad");
    auto s = open();
    EXPECT_EQ(s->get_int("Coins", 0), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("starting from defaults"), std::string::npos);
    EXPECT_EQ(kept_aside().size(), 2u);  // both are kept for whoever wants to look
}

TEST_F(PrefStoreTest, UnreadableFileIsKeptAsideNotFatal) {
    fs::create_directories(dir / "prefs.txt");  // a folder where the file should be
    auto s = open();
    EXPECT_EQ(s->get_int("Coins", 5), 5);
    EXPECT_EQ(lines.size(), 1u);
    s->set_int("Coins", 1);
    // For this to succeed, the folder must no longer occupy the file's name.
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(open()->get_int("Coins", 0), 1);
}

// The cap holds for writing: a save that would pass it fails like any failed save and keeps
// the last good commit, and the store saves again once it fits.
TEST_F(PrefStoreTest, ASaveOverTheCapFailsAndKeepsTheLastCommit) {
    auto s = open();
    s->set_int("Coins", 600);
    ASSERT_TRUE(s->flush());
    s->set_string("Notes", std::string(PrefStore::kMaxFileBytes, 'x'));
    s->set_int("Coins", 700);
    EXPECT_FALSE(s->flush());
    EXPECT_NE(s->save_problem().find("more than the 4194304"), std::string::npos)
        << s->save_problem();
    EXPECT_TRUE(s->pending());
    ASSERT_EQ(lines.size(), 1u);
    {
        auto on_disk = open();
        EXPECT_EQ(on_disk->get_int("Coins", 0), 600);
        EXPECT_FALSE(on_disk->get("Notes"));
    }
    s->set_string("Notes", "short");
    EXPECT_TRUE(s->commit_pending());
    EXPECT_EQ(open()->get_int("Coins", 0), 700);
    EXPECT_TRUE(kept_aside().empty());
}

// A store over the write cap (made by anything else) holds values: it is read, and so is a
// backup over it, rather than set aside for defaults.
TEST_F(PrefStoreTest, AStoreOverTheCapIsReadNotDiscarded) {
    std::map<std::string, PrefStore::Value> big{
        {"Coins", 600}, {"Notes", std::string(PrefStore::kMaxFileBytes + 10, 'x')}};
    write_file(dir / "prefs.txt", PrefStore::serialise(big));
    EXPECT_EQ(open()->get_int("Coins", 0), 600);
    EXPECT_TRUE(lines.empty()) << lines[0];

    // The case that lost every coin: the store damaged and its backup over the cap.
    write_file(dir / "prefs.txt", "ondrivel-prefs 1\ncut");
    write_file(dir / "prefs.txt.bak", PrefStore::serialise(big));
    auto s = open();
    EXPECT_EQ(s->get_int("Coins", 0), 600);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("restored the last good copy"), std::string::npos) << lines[0];
    EXPECT_EQ(kept_aside().size(), 1u);  // only the damaged one
}

// A store that is there but cannot be read now (here the open of prefs.txt fails) may hold
// the player's progress: the game shows the last good copy and saves nothing over either.
TEST_F(PrefStoreTest, AStoreThatCannotBeReadIsNeverWrittenOver) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    commit_coins(300, 600);
    auto bytes = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string main = bytes("prefs.txt"), backup = bytes("prefs.txt.bak");
    io::arm_fault(io::Op::Open, 2);  // the folder opens; the store does not
    auto s = open();
    io::disarm_faults();
    EXPECT_EQ(s->get_int("Coins", 0), 300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read (Permission denied)"), std::string::npos) << lines[0];
    s->set_int("Coins", 900);
    EXPECT_FALSE(s->flush());
    EXPECT_NE(s->save_problem().find("not saving over it"), std::string::npos);
    EXPECT_EQ(bytes("prefs.txt"), main);
    EXPECT_EQ(bytes("prefs.txt.bak"), backup);
    EXPECT_TRUE(kept_aside().empty());
}

// Every failure point of a save, one at a time (the backup's temporary, its write, its sync,
// its rename, the folder's sync, then the same for the store): the save says it failed or
// kept everything, what is on disk afterwards is the old commit or the new one whole, never a
// mix and never damaged, nothing is left beside it, and the next save keeps the new values.
TEST_F(PrefStoreTest, EveryFailurePointOfASaveKeepsWhatWasAcknowledged) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    std::unique_ptr<PrefStore> s;
    const int points = test::walk_failure_points(
        [&] {
            s.reset();
            fs::remove_all(dir);
            lines.clear();
            commit_coins(300, 600);
            s = open();
            s->set_int("Coins", 900);
            s->set_int("Level_Unlocked", 5);
        },
        [&] { return s->flush(); },
        [&](bool ok) {
            {
                std::vector<std::string> reopened;
                Log quiet;
                quiet.set_echo_to_stderr(false);
                quiet.set_capture(&reopened);
                PrefStore on_disk(dir, quiet);
                const int coins = on_disk.get_int("Coins", 0);
                EXPECT_TRUE(coins == 600 || coins == 900) << coins;
                EXPECT_EQ(on_disk.get_int("Level_Unlocked", 1), coins == 900 ? 5 : 1);
                if (ok) {
                    EXPECT_EQ(coins, 900);
                }
                EXPECT_TRUE(reopened.empty()) << reopened[0];
            }
            EXPECT_NE(ok, s->pending());
            for (const auto& e : fs::directory_iterator(dir))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                    << e.path();
            EXPECT_TRUE(kept_aside().empty());
            EXPECT_TRUE(s->commit_pending());
            EXPECT_EQ(open()->get_int("Coins", 0), 900);
        });
    // The folder opened, then for the backup and the store each: the temporary opened,
    // written, synced and renamed, and the folder synced.
    EXPECT_EQ(points, 11);
}

// Every failure point while the store loads: whatever could not be opened, a save afterwards
// either fails or keeps every stored value; it never writes defaults over a store it could
// not read.
TEST_F(PrefStoreTest, EveryFailurePointOfALoadLeavesTheStoredValues) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    commit_coins(300, 600);
    std::unique_ptr<PrefStore> s;
    const int points =
        test::walk_failure_points([&] { lines.clear(); },
                                  [&] {
                                      s = open();
                                      return true;
                                  },
                                  [&](bool) {
                                      s->set_int("Level_Unlocked", 7);
                                      const bool saved = s->flush();
                                      EXPECT_EQ(open()->get_int("Coins", 0), 600);
                                      if (saved) {
                                          EXPECT_EQ(open()->get_int("Level_Unlocked", 1), 7);
                                      }
                                  });
    EXPECT_EQ(points, 2);  // the folder, the store (the backup is not read when the store is)
}

// The store's folder is never reached through a link: the game starts from defaults, says so,
// and every save fails naming it, so nothing is written beside whatever the link points to.
TEST_F(PrefStoreTest, ALinkedStoreFolderIsNotFollowed) {
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    PrefStore s(dir / "linked", log);
    EXPECT_EQ(lines.size(), 1u);
    s.set_int("Coins", 5);
    EXPECT_FALSE(s.flush());
    EXPECT_NE(s.save_problem().find("not a folder"), std::string::npos) << s.save_problem();
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// A child writes and flushes in a loop and is killed at random moments; every reopen must see a
// whole store holding at least every value whose flush returned.
TEST_F(PrefStoreTest, KillAtAnyMomentLosesNoAcknowledgedWrite) {
    std::mt19937 rng(12345);
    int acknowledged_total = 0;
    for (int round = 0; round < 60; ++round) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never returns into the test framework. It ends by SIGKILL or _exit, neither of
        // which runs the fixture's destructor, which would delete the directory under test.
        if (pid == 0) {
            close(pipefd[0]);
            Log quiet;
            quiet.set_echo_to_stderr(false);
            PrefStore s(dir, quiet);
            // Counting resumes from the stored value, so n keeps growing across rounds.
            int n = s.get_int("n", 0);
            for (;;) {
                ++n;
                s.set_int("n", n);
                s.set_int("slot" + std::to_string(n % 7), n);
                s.set_string("text", std::string(static_cast<std::size_t>(n % 300), 'x'));
                if (!s.flush()) _exit(3);
                // Reported only after flush returned, which makes every number in the pipe an
                // acknowledged one. A kill between the two calls leaves the store one ahead of the
                // pipe, hence the check for at least last below.
                if (write(pipefd[1], &n, sizeof n) != sizeof n) _exit(4);
            }
        }
        // The parent must drop its own write end, or the read loop would wait forever instead of
        // reaching the end of the pipe.
        close(pipefd[1]);
        usleep(std::uniform_int_distribution<int>(500, 15000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing is still writing when the store is
        // reopened.
        waitpid(pid, &status, 0);
        int last = 0, v = 0;
        while (read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
        close(pipefd[0]);

        auto s = open();
        // lines[0] is evaluated only when the assertion fails, and then the list is not empty.
        ASSERT_TRUE(lines.empty()) << "round " << round << ": " << lines[0];
        const int n = s->get_int("n", 0);
        ASSERT_GE(n, last) << "round " << round;
        // Every key belongs to the same commit.
        for (int k = 0; k < 7 && n >= 7; ++k) {
            // The largest number up to n that leaves remainder k when divided by 7, which is the
            // last one written to that slot. With n = 10, slot 3 holds 10, slot 5 holds 5 and slot
            // 0 holds 7. From n = 7 on, all seven slots have been written.
            int expect = n - ((n - k) % 7 + 7) % 7;
            ASSERT_EQ(s->get_int("slot" + std::to_string(k), -1), expect);
        }
        // Killed before the first flush of all: nothing was promised, nothing is there.
        if (n == 0) {
            ASSERT_EQ(s->get_string("text", "?"), "?");
        } else {
            ASSERT_EQ(s->get_string("text", "?").size(), static_cast<std::size_t>(n % 300));
        }
        acknowledged_total += last;
    }
    // Guards against an empty success, where every child was killed before it acknowledged
    // anything.
    EXPECT_GT(acknowledged_total, 0);
}

TEST(PrefFormatTest, ParseNamesWhatIsWrong) {
    std::string why;
    std::map<std::string, PrefStore::Value> v{{"Coins", 600}};
    const std::string good = PrefStore::serialise(v);
    ASSERT_TRUE(PrefStore::parse(good, why));
    // says is a fragment expected in the message. In the last case 6x0 is no integer either, yet
    // the complaint names the checksum, so that is verified before the values are read.
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"hello\n", "first line"},
        {"ondrivel-prefs 1\ni\tCoins\t600\n", "end line"},
        {good.substr(0, good.size() - 3), "cut short"},
        {"ondrivel-prefs 1\ni\tCoins\t6x0\nend\t1\t00000000\n", "checksum"},
    };
    for (const auto& c : cases) {
        // Cleared so that the previous case's message cannot satisfy this one.
        why.clear();
        EXPECT_FALSE(PrefStore::parse(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace ondrivel
