/*
 * Checks the garage's price list and the display bars against literal tables. Both lookups take a
 * car number and return an empty result outside their range. The ranges differ: sales cover 1 to
 * 9, bars 0 to 10.
 */
#include "frontend/GarageCatalogue.h"

#include <gtest/gtest.h>

#include "progress/PrefKeys.h"

namespace ondrivel {
namespace {

// One expected row: the price also serves as the coin milestone.
struct SaleCase {
    int number;
    std::int32_t price;
    const char* key;
    const char* flag;
    std::int32_t videos;
};

// Spelled out rather than derived, so a slip in the rule shows here.
constexpr SaleCase kSales[] = {
    {1, 5000, "buyCar2", "ONE", 10},    {2, 10000, "buyCar3", "two", 20},
    {3, 15000, "buyCar4", "three", 30}, {4, 20000, "buyCar5", "four", 40},
    {5, 25000, "buyCar6", "five", 50},  {6, 30000, "buyCar7", "six", 60},
    {7, 35000, "buyCar8", "seven", 70}, {8, 40000, "buyCar9", "eight", 80},
    {9, 45000, "buyCar10", "nine", 90},
};

TEST(GarageCatalogue, PricesKeysAndMilestones) {
    for (const auto& c : kSales) {
        SCOPED_TRACE(c.number);
        const auto item = garage::for_sale(c.number);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->price, c.price);
        EXPECT_EQ(item->price_label, std::to_string(c.price));
        // The key counts one higher than the car number, so number 1 is stored under "buyCar2".
        EXPECT_EQ(item->ownership_key, c.key);
        EXPECT_EQ(prefkeys::buy_car(c.number), c.key);
        // Compares the text itself, including case: the first flag is upper case and the others
        // are not.
        EXPECT_STREQ(item->milestone_flag, c.flag);
        EXPECT_EQ(item->milestone_coins, c.price);
        EXPECT_EQ(item->milestone_videos, c.videos);
    }
}

TEST(GarageCatalogue, OnlyNumbersOneToNineAreForSale) {
    for (int n : {-1, 0, 10, 11, 1000}) EXPECT_FALSE(garage::for_sale(n)) << n;
}

TEST(GarageCatalogue, BarsCoverTheTenModelsAndAnEleventh) {
    struct BarCase {
        int number;
        float speed, handling, brake;
    };
    constexpr BarCase kBars[] = {{0, 0.2f, 0.4f, 0.2f},   {1, 0.45f, 0.3f, 0.4f},
                                 {4, 0.65f, 0.73f, 0.4f}, {8, 0.7f, 0.8f, 0.9f},
                                 {9, 0.85f, 0.95f, 0.7f}, {10, 0.98f, 0.75f, 0.93f}};
    for (const auto& c : kBars) {
        SCOPED_TRACE(c.number);
        // The table samples both ends of the range, 0 and 10, and the checks after the loop step
        // just outside them.
        const auto b = garage::bars(c.number);
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->speed, c.speed);
        EXPECT_FLOAT_EQ(b->handling, c.handling);
        EXPECT_FLOAT_EQ(b->brake, c.brake);
    }
    EXPECT_FALSE(garage::bars(-1));
    EXPECT_FALSE(garage::bars(11));
}

}  // namespace
}  // namespace ondrivel
