/*
 * Checks that the store address is built from a host and a fixed path, with a trailing slash on
 * the host not doubled.
 */
#include "frontend/StorePage.h"

#include <gtest/gtest.h>

namespace ondrivel {
namespace {

TEST(StorePage, AddressIsTheDetailsPageOfThePackageOnTheGivenHost) {
    struct Case {
        const char* host;
        const char* url;
    };
    constexpr Case kCases[] = {
        {"https://play.google.com",
         "https://play.google.com/store/apps/details?id=com.Korvane.Ondrivel"},
        {"https://store.example.org/",
         "https://store.example.org/store/apps/details?id=com.Korvane.Ondrivel"},
        {"http://127.0.0.1:8080",
         "http://127.0.0.1:8080/store/apps/details?id=com.Korvane.Ondrivel"},
    };
    for (const auto& c : kCases) EXPECT_EQ(store_page_url(c.host), c.url);
    // With no host given, and in a default setting, the address must equal the first row's.
    EXPECT_EQ(store_page_url(), kCases[0].url);
    EXPECT_EQ(StorePageSetting{}.url, kCases[0].url);
}

}  // namespace
}  // namespace ondrivel
