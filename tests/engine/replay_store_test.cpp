/*
 * Exercises ReplayStore against a real temporary folder: which wins replace a level's best, and
 * what happens to files that are damaged, from another flight version or impossible to write. Each
 * test gets its own folder and a captured log. Several open a second store on the same folder
 * after the first has written, so that what is checked comes from the file and not from memory.
 * The constructor's last argument says whether the store owns the folder and may write there.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/replay_store.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// The smallest flight these tests need: one quiet frame and a winning result. Tests that want
// something else change the returned copy.
Replay won(int level, double seconds, int stars = 3) {
    Replay r;
    r.header.level = level;
    r.header.game_version = "test";
    r.result.outcome = ReplayResult::Outcome::Won;
    r.result.completed_at = seconds;
    r.result.stars = stars;
    r.frames.push_back({1.0 / 60.0, {}});
    return r;
}

class ReplayStoreTest : public ::testing::Test {
  protected:
    ReplayStoreTest() : dir(test::make_temp_dir("ondrivel-replays")) {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    // Runs after the test body has ended, so stores made there are already gone when the folder is
    // deleted.
    ~ReplayStoreTest() override { fs::remove_all(dir); }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // directory_iterator throws on a missing folder, so a store that has written nothing gives
        // an empty list instead.
        if (fs::exists(dir / "replays"))
            for (auto& e : fs::directory_iterator(dir / "replays"))
                out.push_back(e.path().filename().string());
        // The order of directory iteration is unspecified, so the names are sorted to make
        // comparisons stable.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
};

TEST_F(ReplayStoreTest, TheBestIsKeptOnlyWhenBeaten) {
    std::string problem;
    {
        ReplayStore store(dir / "replays", log, true);
        EXPECT_FALSE(store.best_time(4));
        EXPECT_TRUE(store.keep_if_best(won(4, 100.0), problem)) << problem;
        struct Try {
            const char* what;
            Replay flight;
            bool kept;
        };
        Replay lost = won(4, 50.0);
        lost.result.outcome = ReplayResult::Outcome::Lost;
        // The rows build on one another, so their order matters. 99.996 rounds to 10000
        // hundredths, the same as 100.0, and is not kept. 99.5 is kept despite its single star,
        // and 99.8 then loses to it although it beats the first 100.0.
        const Try tries[] = {
            {"slower", won(4, 100.5), false},
            {"as fast", won(4, 100.0), false},
            {"faster, but shown as the same time", won(4, 99.996), false},
            {"lost, however fast", lost, false},
            {"faster with fewer stars", won(4, 99.5, 1), true},
            {"slower again", won(4, 99.8), false},
        };
        for (const Try& t : tries) {
            EXPECT_EQ(store.keep_if_best(t.flight, problem), t.kept) << t.what;
            // Declining a flight that is not better is no error, so false comes back with an empty
            // problem.
            EXPECT_TRUE(problem.empty()) << problem;
        }
        EXPECT_DOUBLE_EQ(*store.best_time(4), 99.5);
        EXPECT_FALSE(store.best_time(5));  // other levels keep their own
    }
    // What a later run finds: the same best, read back from its file.
    ReplayStore later(dir / "replays", log, true);
    ASSERT_TRUE(later.best(4));
    EXPECT_DOUBLE_EQ(later.best(4)->result.completed_at, 99.5);
    EXPECT_EQ(later.best(4)->result.stars, 1);
    EXPECT_TRUE(later.beats_best(4, 99.49));
    // A tie does not beat the best: both times are 9950 hundredths, while 99.49 is 9949.
    EXPECT_FALSE(later.beats_best(4, 99.5));
    EXPECT_EQ(files(), std::vector<std::string>{"level04-best.odr"});  // no temporaries left
}

TEST_F(ReplayStoreTest, ADamagedBestIsSetAsideAndNeverShown) {
    {
        ReplayStore store(dir / "replays", log, true);
        std::string problem;
        ASSERT_TRUE(store.keep_if_best(won(2, 80.0), problem));
    }
    const fs::path file = dir / "replays" / "level02-best.odr";
    {
        // Opening for both reading and writing keeps the contents, so a single byte is overwritten
        // in place and the file's length stays the same.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('#');
    }
    ReplayStore store(dir / "replays", log, true);
    EXPECT_FALSE(store.best_time(2));
    EXPECT_FALSE(store.best(2));
    const auto names = files();
    ASSERT_EQ(names.size(), 1u);
    // The name is matched by its beginning, as what follows "damaged-" is not fixed here.
    EXPECT_EQ(names[0].rfind("level02-best.odr.damaged-", 0), 0u) << names[0];
    ASSERT_EQ(lines.size(), 1u);  // said once, with where it went
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(names[0]), std::string::npos) << lines[0];
    // Any win is the best now.
    std::string problem;
    // 200 seconds is slower than the 80 that was spoiled, so this is kept only if the damaged file
    // no longer counts.
    EXPECT_TRUE(store.keep_if_best(won(2, 200.0), problem));
}

TEST_F(ReplayStoreTest, ABestOfAnotherFlightStaysUnshownUntilAWinReplacesIt) {
    Replay old = won(9, 10.0);
    // The file is whole and its digest fits; the version alone sets it apart. That is why it is
    // left in place and not renamed as a damaged one is.
    old.header.flight_version = kFlightVersion + 1;
    std::string why;
    // The replays folder does not exist yet, so write_file has to create it.
    ASSERT_TRUE(
        ReplayStore::write_file(dir / "replays" / "level09-best.odr", write_replay(old), why));
    ReplayStore store(dir / "replays", log, true);
    EXPECT_FALSE(store.best_time(9));
    EXPECT_EQ(files(), std::vector<std::string>{"level09-best.odr"});  // left where it is
    // The stored 10 seconds do not count against a flight of this version, so even 500 beats it.
    EXPECT_TRUE(store.beats_best(9, 500.0));
    EXPECT_TRUE(store.keep_if_best(won(9, 500.0), why));
    ReplayStore later(dir / "replays", log, true);
    EXPECT_DOUBLE_EQ(*later.best_time(9), 500.0);
}

TEST_F(ReplayStoreTest, AStoreThatDoesNotOwnTheFolderWritesNothing) {
    ReplayStore store(dir / "replays", log, false);
    std::string problem;
    EXPECT_FALSE(store.keep_if_best(won(1, 10.0), problem));
    EXPECT_NE(problem.find("another copy"), std::string::npos);
    EXPECT_FALSE(store.keep_last(won(1, 10.0), problem));
    // Neither opening the store nor the two refused writes may create the folder.
    EXPECT_FALSE(fs::exists(dir / "replays"));
}

TEST_F(ReplayStoreTest, AFileThatCannotBeWrittenSaysWhy) {
    // The temporary stream is closed at the end of this statement, so a plain file already holds
    // the folder's name when the store opens.
    std::ofstream(dir / "replays") << "a file where the folder should be";
    ReplayStore store(dir / "replays", log, true);
    std::string problem;
    EXPECT_FALSE(store.keep_if_best(won(1, 10.0), problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(store.best_time(1));
}

}  // namespace
}  // namespace ondrivel
