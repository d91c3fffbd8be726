/*
 * Checks how parse_ias_feed turns the JSON text of a promotion feed into entries, and which image
 * addresses ias_image_address_problem allows. The main and back-screen sets read the same text in
 * opposite orders, and image addresses without a scheme are made absolute against the feed's own
 * address. The two functions work in sequence: the parser resolves an address, then the check
 * judges the absolute result against the address the feed came from. Both report trouble as text
 * instead of throwing.
 */
#include "promo/ias_feed.h"

#include <gtest/gtest.h>

namespace ondrivel::test {
namespace {

const std::string kFeedUrl = "http://h/promo/ad/1.json?v=3";

TEST(IasFeed, MainReadsLastToFirstAndBackScreenInOrderWithImagesBesideTheFeed) {
    // The slot ids cover three spellings: "21" is screen 2 slot '1', the bare number 12 reads as
    // "12", and "s3x" gives screen 3 slot 'x', so text before the screen digit can be accepted.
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
    // The indexing below relies on the loop above: its ASSERT_EQ leaves the test unless this same
    // text gave three entries.
    const IasFeed feed = parse_ias_feed(text, kFeedUrl, false);
    EXPECT_EQ(feed.entries[0].screen, 2);
    EXPECT_EQ(feed.entries[0].slot, '1');
    EXPECT_EQ(feed.entries[0].imgurl, "http://h/promo/ad/b.png?12");
    EXPECT_EQ(feed.entries[1].screen, 1);  // a number slot id reads as its digits
    // A leading slash resolves from the host, not from the feed's folder, so "promo/ad" is gone.
    EXPECT_EQ(feed.entries[1].imgurl, "http://h/img/a.png");
    EXPECT_EQ(feed.entries[2].screen, 3);
    EXPECT_EQ(feed.entries[2].slot, 'x');
    EXPECT_EQ(feed.entries[2].imgurl, "https://cdn/c.png");
}

// Where a feed's image may be fetched from is judged by where the feed came from.
TEST(IasFeed, ImageAddressesFollowTheFeedsScheme) {
    const std::string local = "file:///srv/promo/ad/1.json";
    // Schemes match in any letter case, and percent escapes count as what they decode to, so
    // "%2E%2E" is refused just as ".." is. The feed's folder itself is refused too, with or
    // without its trailing slash; an image has to be something below it.
    struct Case {
        std::string imgurl, feed;
        std::string problem;  // a part of it; empty: allowed
    } cases[] = {
        {"http://cdn/a.png", kFeedUrl, ""},
        {"HTTPS://cdn/a.png?3", kFeedUrl, ""},
        {"http://cdn/a.png", local, ""},
        {"file:///etc/passwd", kFeedUrl, "over the network may not name local files"},
        {"FILE:///srv/promo/ad/a.png", "https://h/ad/1.json", "may not name local files"},
        {"file:/dev/stdin", kFeedUrl, "may not name local files"},
        {"ftp://h/a.png", kFeedUrl, "only http, https"},
        {"data:image/png;base64,AAAA", local, "only http, https"},
        {"a.png", kFeedUrl, "only http, https"},  // never resolved: no scheme of its own
        {"file:///srv/promo/ad/a.png?1", local, ""},
        {"file://localhost/srv/promo/ad/img/a.png", local, ""},
        {"file:///srv/promo/ad/../secret.png", local, "inside the feed's folder"},
        {"file:///srv/promo/ad/%2E%2E/secret.png", local, "inside the feed's folder"},
        {"file:///srv/promo/other/a.png", local, "inside the feed's folder"},
        {"file:///srv/promo/ad", local, "inside the feed's folder"},
        {"file:///srv/promo/ad/", local, "inside the feed's folder"},
        {"file://elsewhere/srv/promo/ad/a.png", local, "not a local file address"},
        {"file:///srv/promo/ad/a%00.png", local, "not a local file address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imgurl + " from " + c.feed);
        const std::string problem = ias_image_address_problem(c.imgurl, c.feed);
        // Allowed cases need their own branch: searching for an empty string succeeds in any text,
        // so the find below would accept a refusal as well.
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
    // A relative address beside a local feed stays inside it.
    const IasFeed feed = parse_ias_feed(
        R"({"slots":[{"slotid":"11","adurl":"x=a","imgurl":"img/a.png?2"}]})", local, true);
    ASSERT_EQ(feed.entries.size(), 1u);
    EXPECT_EQ(ias_image_address_problem(feed.entries[0].imgurl, feed.url), "");
}

TEST(IasFeed, FaultsAreOneLineAndOnlyNonJsonIsNotKept) {
    // The json flag is false just for text that does not parse; "[1,2]" parses but has the wrong
    // shape, so it has json true and an error as well. A missing or null "slots" is no error.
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
        EXPECT_EQ(feed.json, c.json);
        if (c.error.empty()) {
            EXPECT_TRUE(feed.ok()) << feed.error;
        } else {
            EXPECT_NE(feed.error.find(c.error), std::string::npos) << feed.error;
            // The raw string holds a JSON escape, so the parsed slot id has a real line break; the
            // message must show it as "\x0a" to stay on one line.
            EXPECT_EQ(feed.error.find('\n'), std::string::npos);
        }
        // One bad entry drops the whole feed: with "11" good and "9" bad, the good one is not kept
        // either.
        EXPECT_TRUE(feed.entries.empty());
    }
}

}  // namespace
}  // namespace ondrivel::test
