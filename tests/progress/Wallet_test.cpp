#include "progress/Wallet.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

#include "engine/pref_store.h"
#include "progress/PrefKeys.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBottom = std::numeric_limits<std::int32_t>::min();

// A wallet over a real store in a fresh folder.
class WalletTest : public ::testing::Test {
  protected:
    WalletTest() : dir(test::make_temp_dir("ondrivel-wallet")) {
        log.set_echo_to_stderr(false);
        reopen();
    }
    ~WalletTest() override {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void reopen() {
        store.reset();
        store = std::make_unique<PrefStore>(dir, log);
    }
    Wallet wallet() { return Wallet(*store); }
    // The stored value, or nullopt while the key is absent.
    std::optional<std::int32_t> stored(const std::string& key) const {
        const auto v = store->get(key);
        if (!v) return std::nullopt;
        return std::get<std::int32_t>(*v);
    }
    void set(const std::string& key, std::optional<std::int32_t> value) {
        if (value) store->set_int(key, *value);
    }

    std::filesystem::path dir;
    Log log;
    std::unique_ptr<PrefStore> store;
};

TEST_F(WalletTest, AFreshInstallReadsEveryDefaultAndWritesNothing) {
    Wallet w = wallet();
    EXPECT_EQ(w.coins(), 0);
    EXPECT_EQ(w.coins_for_affordability(), 50);
    EXPECT_EQ(w.levels_unlocked(), 1);
    EXPECT_TRUE(w.level_unlocked(1));
    EXPECT_FALSE(w.level_unlocked(2));
    EXPECT_EQ(w.watched_videos(), 0);
    EXPECT_TRUE(w.owns(0));
    for (int n = 1; n < Wallet::kAeroplaneCount; ++n) EXPECT_FALSE(w.owns(n)) << n;
    for (int k = 1; k <= Wallet::kMilestoneCount; ++k) EXPECT_FALSE(w.milestone_granted(k)) << k;
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(w.best_stars(level), 0) << level;
    // The test sees 50 coins, the cheapest aeroplane costs 5000.
    EXPECT_FALSE(w.buy_aeroplane(1, 5000));
    EXPECT_TRUE(store->entries().empty());
}

// The two readings of "Coins" differ only while the key is absent.
TEST_F(WalletTest, TheTwoCoinDefaultsApplyOnlyToAnAbsentBalance) {
    const struct {
        std::optional<std::int32_t> stored;
        std::int32_t coins, for_affordability;
    } cases[] = {{std::nullopt, 0, 50}, {0, 0, 0}, {7, 7, 7}, {50, 50, 50}, {-3, -3, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-999));
        store->clear();
        set(prefkeys::Coins, c.stored);
        EXPECT_EQ(wallet().coins(), c.coins);
        EXPECT_EQ(wallet().coins_for_affordability(), c.for_affordability);
    }
}

TEST_F(WalletTest, AddingSaturatesAtTheLimitsAndNeverWraps) {
    const struct {
        std::optional<std::int32_t> stored;
        std::int32_t amount, after;
    } cases[] = {
        {std::nullopt, 600, 600},     // an absent balance adds from 0, not from 50
        {100, 600, 700},              //
        {kTop - 100, 300, kTop},      // stops at the top instead of turning into a debt
        {kTop, 1, kTop},              //
        {kTop, kTop, kTop},           //
        {-1000, 600, -400},           // a balance edited below zero is added to as stored
        {kBottom + 5, -10, kBottom},  // and the other way never wraps round either
        {kTop, -1, kTop - 1},         //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.value_or(-999)) + " + " + std::to_string(c.amount));
        store->clear();
        set(prefkeys::Coins, c.stored);
        wallet().add_coins(c.amount);
        EXPECT_EQ(stored(prefkeys::Coins), c.after);
    }
    store->clear();
    set(prefkeys::Coins, kTop - 299);
    wallet().add_reward_video_coins();
    EXPECT_EQ(stored(prefkeys::Coins), kTop);
    EXPECT_EQ(saturating_add(kTop, kTop), kTop);
    EXPECT_EQ(saturating_add(kBottom, kBottom), kBottom);
    EXPECT_EQ(saturating_add(-5, 3), -2);
}

// A purchase takes the price only when it is covered, so the balance never goes below zero.
TEST_F(WalletTest, BuyingPaysOnlyWhatTheBalanceCovers) {
    const struct {
        std::optional<std::int32_t> stored;
        int number;
        std::int32_t price;
        bool bought;
        std::optional<std::int32_t> after;
    } cases[] = {
        {5000, 1, 5000, true, 0},
        {4999, 1, 5000, false, 4999},
        {45000, 9, 45000, true, 0},
        {kTop, 9, 45000, true, kTop - 45000},
        {std::nullopt, 1, 5000, false, std::nullopt},
        {50, 2, 30, true, 20},
        // The test's 50 would pass here, but there is nothing stored to pay with.
        {std::nullopt, 2, 30, false, std::nullopt},
        {-10, 1, 5000, false, -10},
        // Aeroplane 0 and numbers outside the catalogue are not for sale.
        {90000, 0, 5000, false, 90000},
        {90000, 10, 5000, false, 90000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " for " + std::to_string(c.price) + " with " +
                     std::to_string(c.stored.value_or(-999)));
        store->clear();
        set(prefkeys::Coins, c.stored);
        EXPECT_EQ(wallet().buy_aeroplane(c.number, c.price), c.bought);
        EXPECT_EQ(stored(prefkeys::Coins), c.after);
        if (c.number >= 1 && c.number < Wallet::kAeroplaneCount) {
            EXPECT_EQ(stored(prefkeys::buy_car(c.number)),
                      c.bought ? std::optional<std::int32_t>(1) : std::nullopt);
        }
        EXPECT_EQ(store->entries().size(), (c.after ? 1u : 0u) + (c.bought ? 1u : 0u));
    }
}

TEST_F(WalletTest, BestStarsAreKeptOnlyWhenBeaten) {
    Wallet w = wallet();
    EXPECT_TRUE(w.record_stars(4, 2));
    EXPECT_EQ(stored("LevelStars4"), 2);
    EXPECT_FALSE(w.record_stars(4, 2));  // a draw writes nothing
    EXPECT_FALSE(w.record_stars(4, 1));
    EXPECT_EQ(w.best_stars(4), 2);
    EXPECT_TRUE(w.record_stars(4, 3));
    EXPECT_EQ(w.best_stars(4), 3);
    EXPECT_FALSE(w.record_stars(4, 1));
    EXPECT_EQ(stored("LevelStars4"), 3);
    // Other levels keep no key.
    EXPECT_EQ(stored("LevelStars3"), std::nullopt);
    EXPECT_EQ(stored("LevelStars5"), std::nullopt);
    EXPECT_FALSE(w.record_stars(7, 0));
    EXPECT_EQ(stored("LevelStars7"), std::nullopt);
}

TEST_F(WalletTest, AWinRaisesTheUnlockOnlyFromTheHighestOpenLevelOrAbove) {
    const struct {
        std::optional<std::int32_t> stored;
        int won;
        std::optional<std::int32_t> after;
    } cases[] = {
        {std::nullopt, 1, 2},  // level 1 on a fresh install
        {std::nullopt, 3, 4},  // above the default 1
        {5, 2, 5},             // an old level again: no change
        {5, 4, 5},             //
        {5, 5, 6},             // the highest open level
        {5, 9, 10},            // above it
        {20, 20, 21},          // the last level opens "21"
        {21, 20, 21},          // and flying it again changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.value_or(-999)) + " won " + std::to_string(c.won));
        store->clear();
        set(prefkeys::LevelUnlocked, c.stored);
        wallet().unlock_after(c.won);
        EXPECT_EQ(stored(prefkeys::LevelUnlocked), c.after);
        EXPECT_TRUE(wallet().level_unlocked(static_cast<int>(*c.after)));
        EXPECT_FALSE(wallet().level_unlocked(static_cast<int>(*c.after) + 1));
    }
}

// Spelled out rather than derived, so a slip in a key shows here.
TEST_F(WalletTest, OwnershipAndMilestonesUseTheirOwnKeys) {
    const struct {
        int number;
        const char* key;
        const char* flag;
    } cases[] = {
        {1, "buyCar2", "ONE"},   {2, "buyCar3", "two"},   {3, "buyCar4", "three"},
        {4, "buyCar5", "four"},  {5, "buyCar6", "five"},  {6, "buyCar7", "six"},
        {7, "buyCar8", "seven"}, {8, "buyCar9", "eight"}, {9, "buyCar10", "nine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        store->clear();
        Wallet w = wallet();
        w.grant_aeroplane(c.number);
        EXPECT_EQ(stored(c.key), 1);
        EXPECT_TRUE(w.owns(c.number));
        EXPECT_FALSE(w.milestone_granted(c.number));  // owning is not the milestone
        w.mark_milestone_granted(c.number);
        EXPECT_EQ(stored(c.flag), 1);
        EXPECT_TRUE(w.milestone_granted(c.number));
        EXPECT_EQ(store->entries().size(), 2u);
        // Only 1 means owned; any non-zero flag means granted.
        store->set_int(c.key, 2);
        store->set_int(c.flag, 2);
        EXPECT_FALSE(w.owns(c.number));
        EXPECT_TRUE(w.milestone_granted(c.number));
    }
    // Aeroplane 0 is owned without a key, and nothing else has one.
    store->clear();
    Wallet w = wallet();
    for (int n : {0, -1, 10, 11}) w.grant_aeroplane(n);
    for (int k : {0, 10}) w.mark_milestone_granted(k);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(w.owns(0));
    EXPECT_FALSE(w.owns(10));
    EXPECT_FALSE(w.owns(-1));
}

TEST_F(WalletTest, CountedVideosAddOneAndStopAtTheTop) {
    Wallet w = wallet();
    w.count_watched_video();
    w.count_watched_video();
    EXPECT_EQ(stored(prefkeys::TotalWatchedVideos), 2);
    store->set_int(prefkeys::TotalWatchedVideos, kTop);
    w.count_watched_video();
    EXPECT_EQ(w.watched_videos(), kTop);
}

// The wallet keeps nothing itself: what one wallet wrote, another reads, also from the disk.
TEST_F(WalletTest, TheStoreIsTheRecord) {
    Wallet first = wallet();
    first.add_coins(600);
    first.record_stars(1, 3);
    first.unlock_after(1);
    first.grant_aeroplane(3);
    EXPECT_EQ(wallet().coins(), 600);
    ASSERT_TRUE(store->flush());
    reopen();
    Wallet after = wallet();
    EXPECT_EQ(after.coins(), 600);
    EXPECT_EQ(after.coins_for_affordability(), 600);
    EXPECT_EQ(after.best_stars(1), 3);
    EXPECT_EQ(after.levels_unlocked(), 2);
    EXPECT_TRUE(after.owns(3));
    EXPECT_FALSE(after.owns(2));
}

}  // namespace
}  // namespace ondrivel
