/*
 * Derives each aeroplane's price, milestones and keys from its number, and looks its bars up in a
 * fixed table.
 */
#include "frontend/GarageCatalogue.h"

#include "progress/PrefKeys.h"

namespace ondrivel::garage {

namespace {

constexpr std::array<Bars, 11> kBars = {{
    {0.2f, 0.4f, 0.2f},
    {0.45f, 0.3f, 0.4f},
    {0.65f, 0.45f, 0.7f},
    {0.4f, 0.55f, 0.6f},
    {0.65f, 0.73f, 0.4f},
    {0.7f, 0.85f, 0.5f},
    {0.8f, 0.85f, 0.7f},
    {0.85f, 0.9f, 0.75f},
    {0.7f, 0.8f, 0.9f},
    {0.85f, 0.95f, 0.7f},
    {0.98f, 0.75f, 0.93f},  // an eleventh model, if a scene ever holds one
}};

}  // namespace

std::optional<ForSale> for_sale(int number) {
    // Number 9 is the last one for sale, at 45000 coins or 90 videos.
    if (number < 1 || number >= kAeroplaneCount) return std::nullopt;
    ForSale f;
    f.number = number;
    f.price = kPriceStep * number;
    f.milestone_coins = kPriceStep * number;
    f.milestone_videos = kVideosStep * number;
    f.ownership_key = prefkeys::buy_car(number);
    // The flags start at aeroplane 1, hence the shift: number 3 reads index 2.
    f.milestone_flag = prefkeys::Milestones[static_cast<std::size_t>(number - 1)];
    f.price_label = std::to_string(f.price);
    return f;
}

std::optional<Bars> bars(int number) {
    // The limit is the table's size, not kAeroplaneCount, so number 10 passes here though
    // for_sale() refuses it.
    if (number < 0 || number >= static_cast<int>(kBars.size())) return std::nullopt;
    return kBars[static_cast<std::size_t>(number)];
}

}  // namespace ondrivel::garage
