/*
 * Checks the two line-by-line JSON records: analytics events passed on by the manager, and the ad
 * network's log of requests and shows. Both tests read the file back while its writer is still
 * alive, so an entry must have reached the file by the time the call that made it returns.
 */
#include <fstream>
#include <nlohmann/json.hpp>

#include "ad_fixture.h"
#include "adnetwork/analytics_sink.h"

namespace ondrivel::test {

TEST_F(AdTest, AnalyticsHandsOverKParametersInOrderDuplicatesKept) {
    AnalyticsSink sink(*engine, dir / "logs" / "analytics.jsonl");
    AdmobManager& m = launch();
    m.OneParamAnalyticsFunc("one", "a", "1");
    // The repeated name must come through as two entries, which is why the parameters are read
    // back as an array of name and value pairs. The descending names of the next event would
    // expose any sorting, and the empty last value of the eighth any dropping of blanks.
    m.TwoParamAnalyticsFunc("two", "a", "1", "a", "2");
    m.ThreeParamAnalyticsFunc("three", "c", "3", "b", "2", "a", "1");
    m.FourParamAnalyticsFunc("four", "p1", "v1", "p2", "v2", "p3", "v3", "p4", "v4");
    m.FiveParamAnalyticsFunc("five", "p1", "v1", "p2", "v2", "p3", "v3", "p4", "v4", "p5", "v5");
    m.SixParamAnalyticsFunc("six", "p1", "v1", "p2", "v2", "p3", "v3", "p4", "v4", "p5", "v5", "p6",
                            "v6");
    m.SevenParamAnalyticsFunc("seven", "p1", "v1", "p2", "v2", "p3", "v3", "p4", "v4", "p5", "v5",
                              "p6", "v6", "p7", "v7");
    m.EightParamAnalyticsFunc("eight", "p1", "v1", "p2", "v2", "p3", "v3", "p4", "v4", "p5", "v5",
                              "p6", "v6", "p7", "v7", "p8", "");
    std::ifstream in(dir / "logs" / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // Exactly eight lines also means that the launch sends no analytics event of its own.
    ASSERT_EQ(lines.size(), 8u);
    const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(lines[k]["event"], names[k]);
        EXPECT_EQ(lines[k]["params"].size(), k + 1) << names[k];
    }
    EXPECT_EQ(lines[1]["params"][0]["name"], "a");
    EXPECT_EQ(lines[1]["params"][1]["name"], "a");
    EXPECT_EQ(lines[1]["params"][1]["value"], "2");
    EXPECT_EQ(lines[2]["params"][0]["name"], "c");
    EXPECT_EQ(lines[2]["params"][2]["value"], "1");
    EXPECT_EQ(lines[7]["params"][7]["name"], "p8");
    EXPECT_EQ(lines[7]["params"][7]["value"], "");
}

TEST_F(AdTest, AdLogAppendsOneJsonLinePerRequestAndShow) {
    const auto file = dir / "ads.jsonl";
    // The fixture's network goes first. Plain assignment would build the new one while the old one
    // still existed on the same engine.
    net.reset();
    TestAdNetworkSettings quick;
    quick.latency = 0.1;
    net = std::make_unique<TestAdNetwork>(*engine, quick, file);
    AdmobManager& m = launch();
    m.ShowInterstitial();
    // The ad is shown 2 s after the call, so the run ends just after it and the show is the last
    // line.
    run_real(2.1);
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), net->history().size());
    EXPECT_EQ(lines[0]["op"], "request");
    // Without recorded consent no banner is asked for at start, so the first line is the
    // interstitial for slot 0.
    EXPECT_EQ(lines[0]["format"], "interstitial");
    EXPECT_EQ(lines[0]["unit"], settings.interstitial[0]);
    EXPECT_EQ(lines[0]["extras"]["npa"], "1");
    EXPECT_TRUE(lines[0]["t"].is_number());
    EXPECT_EQ(lines.back()["op"], "show");
    // A show carries no extras; only requests have them.
    EXPECT_TRUE(lines.back()["extras"].empty());
}

}  // namespace ondrivel::test
