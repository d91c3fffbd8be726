#include "net/curl_http.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/lazy_library.h"
#include "promo/http_server.h"
#include "promo/png_bytes.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {
namespace {

HttpRequestPtr finish(CurlHttp& http, HttpRequestPtr r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->done() && std::chrono::steady_clock::now() < end) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r;
}

TEST(CurlHttp, TextImagesAndRefusals) {
    TestServer server;
    CurlHttp http;
    server.set("/feed", {"{\"slots\":[]}", "application/json"});
    server.set("/img", {png_bytes(3, 2, 10), "image/png"});
    server.set("/huge-img", {png_bytes(4097, 1, 10), "image/png"});
    server.set("/not-img", {"hello", "text/plain"});
    server.set("/big", {std::string(HttpLimits::kMaxTextBytes + 1, 'x'), "text/plain"});
    server.set("/to-file", {"", "", 302, "file:///etc/hostname"});
    server.set("/to-feed", {"", "", 302, server.url("/feed")});

    auto feed = finish(http, http.get(server.url("/feed"), HttpKind::Text));
    EXPECT_EQ(feed->error(), "");
    EXPECT_EQ(feed->text(), "{\"slots\":[]}");

    auto img = finish(http, http.get(server.url("/img"), HttpKind::Image));
    ASSERT_EQ(img->error(), "");
    ASSERT_TRUE(img->image());
    EXPECT_EQ(img->image()->width, 3);
    EXPECT_EQ(img->image()->rgba()[0], 10);

    struct Case {
        std::string url;
        HttpKind kind;
        std::string error_part;
    } refused[] = {
        {server.url("/missing"), HttpKind::Text, "HTTP 404"},
        {server.url("/huge-img"), HttpKind::Image, "4097 x 1 pixels refused"},
        {server.url("/not-img"), HttpKind::Image, "not an image"},
        {server.url("/big"), HttpKind::Text, "larger than"},
        {server.url("/to-file"), HttpKind::Text, "file"},
        {"ftp://127.0.0.1/x", HttpKind::Text, "scheme not allowed"},
        {"gopher://x", HttpKind::Text, "scheme not allowed"},
        {"http://127.0.0.1:1/x", HttpKind::Text, ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.url);
        auto r = finish(http, http.get(c.url, c.kind));
        ASSERT_TRUE(r->done());
        EXPECT_NE(r->error(), "");
        EXPECT_NE(r->error().find(c.error_part), std::string::npos) << r->error();
        EXPECT_EQ(r->image(), nullptr);
    }
    auto redirected = finish(http, http.get(server.url("/to-feed"), HttpKind::Text));
    EXPECT_EQ(redirected->error(), "");
    EXPECT_EQ(redirected->text(), "{\"slots\":[]}");
    EXPECT_EQ(http.active(), 0u);
}

bool libcurl_loaded() {
    void* h = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}
// Before any test has run: the program starts without libcurl.
const bool libcurl_at_start = libcurl_loaded();

// Linked as usual, libcurl is mapped at start, where the dynamic loader (and a package's
// dependency list) sees it. With ONDRIVEL_LAZY_LIBS it is loaded by the first request that
// needs it, not at start nor by making the fetcher: a run that fetches nothing never maps it
// and the libraries under it. (ctest runs each test in a process of its own; run all together,
// an earlier test may have loaded it.)
TEST(CurlHttp, LibcurlIsLoadedByTheFirstRequestThatNeedsIt) {
    if (lazy_curl.table == nullptr) {
        EXPECT_TRUE(libcurl_at_start);
    } else {
        EXPECT_FALSE(libcurl_at_start);
    }
    const bool earlier = libcurl_loaded();
    { CurlHttp unused; }
    const auto dir = make_temp_dir("ondrivel curl load");
    const auto file = dir / "a.txt";
    std::ofstream(file) << "local";
    CurlHttp http;
    auto refused = finish(http, http.get("gopher://x", HttpKind::Text));
    EXPECT_NE(refused->error().find("scheme not allowed"), std::string::npos) << refused->error();
    if (!earlier) {
        EXPECT_FALSE(libcurl_loaded()) << "loaded before any transfer was started";
    }
    auto r = finish(http, http.get(file_url(file.string()), HttpKind::Text));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "local");
    EXPECT_TRUE(libcurl_loaded());
    std::filesystem::remove_all(dir);
}

TEST(CurlHttp, ReadsFileUrlsWithAwkwardPaths) {
    const auto dir = make_temp_dir("ondrivel curl %#?");
    const auto file = dir / "a b#1.txt";
    std::ofstream(file) << "local";
    CurlHttp http;
    auto r = finish(http, http.get(file_url(file.string()), HttpKind::Text));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "local");
    auto missing = finish(http, http.get(file_url((dir / "none").string()), HttpKind::Text));
    EXPECT_NE(missing->error(), "");
    std::filesystem::remove_all(dir);
}

TEST(CurlHttp, DroppedRequestsAndTheFetcherGoingAwayAreSafe) {
    TestServer server;
    server.set("/feed", {"x", "text/plain"});
    auto http = std::make_unique<CurlHttp>();
    auto kept = http->get(server.url("/feed"), HttpKind::Text);
    http->get(server.url("/feed"), HttpKind::Text);  // dropped at once
    http->poll();
    http.reset();
    EXPECT_FALSE(kept->done());
}

}  // namespace
}  // namespace ondrivel::test
