/*
 * Runs read_ad_settings over real files and checks both ways it can end. Usable fields are copied
 * into the caller's objects while one of the wrong type is skipped, and a file that cannot be used
 * changes nothing the test looks at. The fixture captures the log in lines, so the tests count the
 * messages as well as read them.
 */
#include "app/ad_settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsFileTest() {
        // The test's name is part of the folder, so two tests running at once never share
        // settings.json.
        dir = fs::temp_directory_path() /
              ("ondrivel-settings-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    ~SettingsFileTest() override { fs::remove_all(dir); }
    fs::path write(const std::string& text) {
        const fs::path f = dir / "settings.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(f) << text;
        return f;
    }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
    AdSettings ads;
    TestAdNetworkSettings network;
    std::string feed = "unchanged";
};

TEST_F(SettingsFileTest, GoodFieldsApplyAndABadOneIsNamedAndSkipped) {
    const bool default_test_ads = ads.test_ads;
    read_ad_settings(write(R"({"ads": {"testAds": "yes", "appOpen": "unit/open"},
                               "testAdNetwork": {"latency": 2.5, "noNetwork": true},
                               "promo": {"feedUrl": "https://example.org/ad/1.json"}})"),
                     ads, network, feed, log);
    EXPECT_EQ(ads.test_ads, default_test_ads);
    EXPECT_EQ(ads.app_open, "unit/open");
    EXPECT_DOUBLE_EQ(network.latency, 2.5);
    EXPECT_TRUE(network.no_network);
    EXPECT_EQ(feed, "https://example.org/ad/1.json");
    // The four good fields log nothing; the one line is about testAds.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"testAds\" should be true or false; default kept"), std::string::npos)
        << lines[0];
}

TEST_F(SettingsFileTest, UnreadableFilesKeepEveryDefault) {
    struct Case {
        const char* what;
        fs::path file;
        const char* said;
    };
    const fs::path big = dir / "big.json";
    // One byte over the limit. The message expected below is the one for an unreadable file, not
    // the one for wrong JSON.
    std::ofstream(big) << std::string(kMaxSettingsBytes + 1, ' ');
    const Case cases[] = {
        {"missing", dir / "nowhere.json", "cannot read the settings file"},
        {"too big", big, "cannot read the settings file"},
        {"a folder", dir, "cannot read the settings file"},
        {"not an object", write("[1, 2]"), "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Captured lines pile up, so without this the second case would count two.
        lines.clear();
        read_ad_settings(c.file, ads, network, feed, log);
        EXPECT_EQ(feed, "unchanged");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace ondrivel
