#pragma once
// The garage's aeroplane catalogue: what each aeroplane number costs, which key records its
// ownership, which milestone grants it, and its speed, handling and brake bars. Plain constant
// data, no state; any thread. The keys are read and written through the wallet
// (progress/Wallet.h), never from here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "progress/Wallet.h"

namespace ondrivel::garage {

inline constexpr int kAeroplaneCount = Wallet::kAeroplaneCount;  // 0..9; 0 owned from the start
inline constexpr std::int32_t kPriceStep = 5000;
inline constexpr std::int32_t kVideosStep = 10;

// Fill fractions 0..1 of the three bars.
struct Bars {
    float speed = 0.0f;
    float handling = 0.0f;
    float brake = 0.0f;
};

// One aeroplane that can be bought or earned (numbers 1..9).
struct ForSale {
    int number = 0;
    std::int32_t price = 0;             // coins
    std::int32_t milestone_coins = 0;   // a balance of at least this grants it
    std::int32_t milestone_videos = 0;  // or at least this many counted videos
    std::string ownership_key;          // "buyCar" followed by number + 1
    const char* milestone_flag = nullptr;
    std::string price_label;  // what the price label shows while not owned
};

// Number 1..9: its price, key and milestone; nullopt for 0 (always owned) and anything else.
std::optional<ForSale> for_sale(int number);

// Bars of number 0..10 (10 applies only when an eleventh model is on show); nullopt otherwise.
std::optional<Bars> bars(int number);

// Price label of number 0, whether owned or not.
inline constexpr const char* kFreeLabel = "Free";
// Price label of an owned number 1..9.
inline constexpr const char* kOwnedLabel = "O";

}  // namespace ondrivel::garage
