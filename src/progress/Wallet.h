#pragma once
// The player's economy over the preference store: the coin balance, the best stars of each
// level, the highest unlocked level, which aeroplanes are owned, the garage's milestone flags
// and the count of rewarded aeroplane videos. Every read and write of those keys goes through
// here, so each key's default and the one saturating add live in one place.
//
// A Wallet holds no state of its own: it is a view of the store, cheap to make wherever it is
// needed, and two wallets over one store always agree. Main thread only, like the store.
// Every change is a read, an add and a write, with no lock (the store is the record).

#include <cstdint>

#include "platform/prefs.h"

namespace ondrivel {

// The one saturating add of the stored counters: stops at the 32-bit limits instead of
// wrapping round (a balance edited up to the top must not turn into a debt).
std::int32_t saturating_add(std::int32_t a, std::int32_t b);

class Wallet {
  public:
    // Aeroplane numbers 0..9; number 0 is owned from the start and has no key.
    static constexpr int kAeroplaneCount = 10;
    // The garage's milestone flags 1..9.
    static constexpr int kMilestoneCount = 9;
    // What a rewarded coins video pays.
    static constexpr std::int32_t kRewardVideoCoins = 300;

    explicit Wallet(Prefs& prefs) : prefs_(prefs) {}

    // The balance as it is shown and added to: 0 while nothing is stored.
    std::int32_t coins() const;
    // The balance as the garage's two affordability tests see it (a purchase, a coin
    // milestone): 50 while nothing is stored. A fresh install therefore "has" 50 coins there,
    // still short of the cheapest aeroplane.
    std::int32_t coins_for_affordability() const;
    // Adds to the balance (saturating).
    void add_coins(std::int32_t amount);
    // The payout of a rewarded coins video.
    void add_reward_video_coins() { add_coins(kRewardVideoCoins); }

    // Most stars won on a level (as stored, 0 while never won).
    std::int32_t best_stars(int level) const;
    // A win with `stars`: kept only when it beats the stored best. True when written.
    bool record_stars(int level, std::int32_t stars);

    // The highest level that may be started (1 on a fresh install; 21 once level 20 is won).
    std::int32_t levels_unlocked() const;
    bool level_unlocked(int level) const { return level <= levels_unlocked(); }
    // A won level: when it is at or above the highest unlocked one, the next one opens.
    // Nothing lowers the value.
    void unlock_after(int level);

    // Whether aeroplane `number` is owned: always for 0, by its key for 1..9, never otherwise.
    bool owns(int number) const;
    // Makes aeroplane `number` (1..9) owned; other numbers change nothing.
    void grant_aeroplane(int number);
    // A purchase: when the affordability balance covers `price`, aeroplane `number` (1..9)
    // becomes owned and the price is taken from the balance. False, and nothing written,
    // otherwise. It never leaves a debt, and it does not ask whether the aeroplane is owned
    // already (the garage offers only what is not).
    bool buy_aeroplane(int number, std::int32_t price);

    // Whether milestone `k` (1..9) has been granted; the garage grants each one once.
    bool milestone_granted(int k) const;
    void mark_milestone_granted(int k);

    // Rewarded aeroplane videos paid out and counted so far.
    std::int32_t watched_videos() const;
    void count_watched_video();

  private:
    Prefs& prefs_;
};

}  // namespace ondrivel
