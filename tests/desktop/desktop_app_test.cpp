/*
 * Checks the parts of DesktopApp that work without a window: which links it hands to the opener it
 * was built with, and the flags it keeps for quitting and for keeping the screen awake. A link has
 * its scheme checked first and only then reaches the opener, whose answer becomes the result. The
 * captured log shows that a link which does not open leaves one line.
 */
#include "desktop/desktop_app.h"

#include <gtest/gtest.h>

namespace ondrivel {
namespace {

TEST(DesktopAppTest, OnlyHttpHttpsAndStoreLinksReachTheOpener) {
    std::vector<std::string> opened, lines;
    Log log;
    log.set_echo_to_stderr(false);
    log.set_capture(&lines);
    // The opener holds this by reference, so clearing it further down makes the same app meet a
    // failing opener.
    bool opener_works = true;
    DesktopApp app(&log, [&](const std::string& url) {
        opened.push_back(url);
        return opener_works;
    });
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=com.example.game", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"--help", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        lines.clear();
        EXPECT_EQ(app.open_url(c.url), c.allowed) << c.url;
        EXPECT_EQ(opened.size(), c.allowed ? 1u : 0u) << c.url;
        EXPECT_EQ(lines.size(), c.allowed ? 0u : 1u) << c.url;  // one line for a refusal
    }
    // An allowed link whose opener fails gives false and one log line, just as a refused link
    // does.
    opener_works = false;
    lines.clear();
    EXPECT_FALSE(app.open_url("https://example.org"));
    EXPECT_EQ(lines.size(), 1u);
}

TEST(DesktopAppTest, QuitAndScreenAwakeAreRememberedWithoutAWindow) {
    Log log;
    log.set_echo_to_stderr(false);
    DesktopApp app(&log, [](const std::string&) { return true; });
    EXPECT_FALSE(app.quit_requested());
    app.quit();
    EXPECT_TRUE(app.quit_requested());
    app.set_keep_screen_awake(true);
    EXPECT_TRUE(app.keep_screen_awake());
    app.set_keep_screen_awake(false);
    EXPECT_FALSE(app.keep_screen_awake());
    // Reachability is a quick look at the interfaces, steady between looks.
    const Reachability first = app.reachability();
    EXPECT_NE(first, Reachability::ViaCarrier);  // a desktop has no carrier
    EXPECT_EQ(app.reachability(), first);
}

}  // namespace
}  // namespace ondrivel
