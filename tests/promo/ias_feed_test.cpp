/*
 * Checks parse_ias_feed, which turns the promotion feed's JSON into entries or a single error
 * line. The main flag picks the reading order, while the feed URL serves to resolve relative image
 * addresses and to name the feed in errors. One test covers a good feed read both ways; the other
 * runs a table of broken or empty feeds, where the error and the json flag are judged separately.
 */
#include "promo/ias_feed.h"

#include <gtest/gtest.h>

namespace ondrivel::test {
namespace {

const std::string kFeedUrl = "http://h/promo/ad/1.json?v=3";

TEST(IasFeed, MainReadsLastToFirstAndBackScreenInOrderWithImagesBesideTheFeed) {
    const std::string text = R"({"slots":[
        {"slotid":"21","adurl":"x=b","imgurl":"b.png?12"},
        {"slotid":12,"adurl":"x=a","imgurl":"/img/a.png"},
        {"slotid":"s3x","adurl":"x=c","imgurl":"https://cdn/c.png"}]})";
    struct Case {
        bool main;
        std::vector<std::string> adurls;
    } cases[] = {{true, {"x=c", "x=a", "x=b"}}, {false, {"x=b", "x=a", "x=c"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main);
        const IasFeed feed = parse_ias_feed(text, kFeedUrl, c.main);
        ASSERT_TRUE(feed.ok()) << feed.error;
        ASSERT_EQ(feed.entries.size(), 3u);
        std::vector<std::string> adurls;
        for (const auto& e : feed.entries) adurls.push_back(e.adurl);
        EXPECT_EQ(adurls, c.adurls);
    }
    // Read in feed order, so index 0 is the first slot in the text: "21" gives screen 2 and slot
    // '1'. Its bare "b.png?12" lands in the feed's own folder and keeps its stamp, while the
    // feed's ?v=3 is dropped.
    const IasFeed feed = parse_ias_feed(text, kFeedUrl, false);
    EXPECT_EQ(feed.entries[0].screen, 2);
    EXPECT_EQ(feed.entries[0].slot, '1');
    EXPECT_EQ(feed.entries[0].imgurl, "http://h/promo/ad/b.png?12");
    EXPECT_EQ(feed.entries[1].screen, 1);  // a number slot id reads as its digits
    // A leading slash replaces the feed's whole path and keeps only its host.
    EXPECT_EQ(feed.entries[1].imgurl, "http://h/img/a.png");
    EXPECT_EQ(feed.entries[2].screen, 3);
    EXPECT_EQ(feed.entries[2].slot, 'x');
    EXPECT_EQ(feed.entries[2].imgurl, "https://cdn/c.png");
}

TEST(IasFeed, FaultsAreOneLineAndOnlyNonJsonIsNotKept) {
    struct Case {
        std::string text;
        bool main;
        bool json;
        std::string error;  // empty: read, with no entries
    } cases[] = {
        {"", true, false, "Promotion feed " + kFeedUrl + " is not valid JSON"},
        {R"({"slots":[)", false, false, "is not valid JSON"},
        {"[1,2]", true, true, "Promotion feed is not a JSON object; main set not ready"},
        {R"({"slots":"x"})", false, true, "\"slots\" is not an array; back-screen set not ready"},
        {R"({"other":1})", true, true, ""},
        {R"({"slots":null})", false, true, ""},
        // Entries are named by their place in the feed, whichever way the set reads it.
        {R"({"slots":[7,{"slotid":"11","adurl":"a","imgurl":"i"}]})", true, true,
         "Promotion feed entry 1 needs \"slotid\", \"adurl\" and \"imgurl\""},
        {R"({"slots":[{"slotid":"11","adurl":"a","imgurl":"i"},{"slotid":"9","adurl":"a","imgurl":"i"}]})",
         true, true, "entry 2 has slotid \"9\" (expected a screen digit"},
        {R"({"slots":[{"slotid":"","adurl":"a","imgurl":"i"}]})", false, true, "has slotid \"\""},
        {R"({"slots":[{"slotid":"x1","adurl":"a","imgurl":"i"}]})", false, true, "has slotid"},
        {R"({"slots":[{"slotid":"11","adurl":null,"imgurl":"i"}]})", false, true, "needs"},
        // A slot id cannot start log lines of its own.
        {R"({"slots":[{"slotid":"a\nforged: x\n","adurl":"a","imgurl":"i"}]})", false, true,
         "has slotid \"a\\x0aforged: x\\x0a\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IasFeed feed = parse_ias_feed(c.text, kFeedUrl, c.main);
        // The flag says only that the text parsed: "[1,2]" sets it and still reports an error.
        EXPECT_EQ(feed.json, c.json);
        if (c.error.empty()) {
            EXPECT_TRUE(feed.ok()) << feed.error;
        } else {
            EXPECT_NE(feed.error.find(c.error), std::string::npos) << feed.error;
            EXPECT_EQ(feed.error.find('\n'), std::string::npos);
        }
        // An error also discards entries already read: with main set, the feed holding 7 and then
        // a good entry reads the good one first, fails on 7 and must end up with none.
        EXPECT_TRUE(feed.entries.empty());
    }
}

}  // namespace
}  // namespace ondrivel::test
