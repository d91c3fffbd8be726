/*
 * Turns each question or change of the economy into direct reads and writes of preference keys,
 * keeping nothing between calls. Getters supply the default of an absent key, and the adding
 * methods read through them, so a first addition counts from that default. Aeroplane and milestone
 * numbers are range-checked before a key is looked up.
 */
#include "progress/Wallet.h"

#include <algorithm>
#include <limits>

#include "progress/PrefKeys.h"

namespace ondrivel {

namespace {
// What each key reads as while absent. "Coins" has two: the game's garage tests affordability
// against 50 where every other reader sees 0.
constexpr std::int32_t kCoinsDefault = 0;
constexpr std::int32_t kCoinsAffordabilityDefault = 50;
constexpr std::int32_t kLevelStarsDefault = 0;
constexpr std::int32_t kLevelUnlockedDefault = 1;
constexpr std::int32_t kOwnedDefault = 0;
constexpr std::int32_t kMilestoneDefault = 0;
constexpr std::int32_t kWatchedVideosDefault = 0;

// Passes 1 to 9; 0 and 10 fail, so no key is touched for them.
bool for_sale(int number) {
    return number >= 1 && number < Wallet::kAeroplaneCount;
}
}  // namespace

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 is
    // clamped back to 2147483647.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Wallet::coins() const {
    return prefs_.get_int(prefkeys::Coins, kCoinsDefault);
}

std::int32_t Wallet::coins_for_affordability() const {
    return prefs_.get_int(prefkeys::Coins, kCoinsAffordabilityDefault);
}

void Wallet::add_coins(std::int32_t amount) {
    prefs_.set_int(prefkeys::Coins, saturating_add(coins(), amount));
}

std::int32_t Wallet::best_stars(int level) const {
    return prefs_.get_int(prefkeys::level_stars(level), kLevelStarsDefault);
}

bool Wallet::record_stars(int level, std::int32_t stars) {
    // An equal count is not written: with 2 stored, 2 returns false and 3 is stored.
    if (stars <= best_stars(level)) return false;
    prefs_.set_int(prefkeys::level_stars(level), stars);
    return true;
}

std::int32_t Wallet::levels_unlocked() const {
    return prefs_.get_int(prefkeys::LevelUnlocked, kLevelUnlockedDefault);
}

void Wallet::unlock_after(int level) {
    // Winning level 3 with 3 unlocked stores 4; replaying level 2 afterwards changes nothing.
    if (level >= levels_unlocked())
        prefs_.set_int(prefkeys::LevelUnlocked, saturating_add(level, 1));
}

bool Wallet::owns(int number) const {
    if (number == 0) return true;
    return for_sale(number) && prefs_.get_int(prefkeys::buy_car(number), kOwnedDefault) == 1;
}

void Wallet::grant_aeroplane(int number) {
    if (for_sale(number)) prefs_.set_int(prefkeys::buy_car(number), 1);
}

bool Wallet::buy_aeroplane(int number, std::int32_t price) {
    // With no balance stored and a price of 40, this test passes on 50 and the next one refuses on
    // 0.
    if (!for_sale(number) || coins_for_affordability() < price) return false;
    // With a balance stored both readings agree; with none, the test's 50 must not buy
    // anything on credit (no aeroplane costs that little, but the wallet does not rely on it).
    if (coins() < price) return false;
    grant_aeroplane(number);
    add_coins(-price);
    return true;
}

bool Wallet::milestone_granted(int k) const {
    // Flag k sits at index k - 1, so 0 and 10 must be kept out of the nine-entry array.
    if (k < 1 || k > kMilestoneCount) return false;
    return prefs_.get_int(prefkeys::Milestones[static_cast<std::size_t>(k - 1)],
                          kMilestoneDefault) != 0;
}

void Wallet::mark_milestone_granted(int k) {
    if (k >= 1 && k <= kMilestoneCount)
        prefs_.set_int(prefkeys::Milestones[static_cast<std::size_t>(k - 1)], 1);
}

std::int32_t Wallet::watched_videos() const {
    return prefs_.get_int(prefkeys::TotalWatchedVideos, kWatchedVideosDefault);
}

void Wallet::count_watched_video() {
    prefs_.set_int(prefkeys::TotalWatchedVideos, saturating_add(watched_videos(), 1));
}

}  // namespace ondrivel
