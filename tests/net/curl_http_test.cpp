#include "net/curl_http.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/lazy_library.h"
#include "net/image_decode.h"
#include "promo/http_server.h"
#include "promo/png_bytes.h"
#include "support/engine_fixture.h"
#include "support/loopback.h"

namespace ondrivel::test {
namespace {

// Polls until the request is done or ten seconds have passed and returns it either way, so after a
// time-out done() is still false. The steady clock keeps the limit right if the system time is
// changed.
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
    // One side that is too long is enough for a refusal, although the picture has only 4097 pixels
    // in all.
    server.set("/huge-img", {png_bytes(4097, 1, 10), "image/png"});
    server.set("/not-img", {"hello", "text/plain"});
    // One byte over the limit, the smallest text that has to be refused.
    server.set("/big", {std::string(HttpLimits::kMaxTextBytes + 1, 'x'), "text/plain"});
    // A file URL is accepted when asked for directly, but a web reply must not be able to send the
    // fetcher to one.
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
        // Tells a request that ran out of time from one that was refused.
        ASSERT_TRUE(r->done());
        EXPECT_NE(r->error(), "");
        EXPECT_NE(r->error().find(c.error_part), std::string::npos) << r->error();
        EXPECT_EQ(r->image(), nullptr);
    }
    // A redirect to another http address is followed, so the refusal above is about where it leads
    // and not about redirects as such.
    auto redirected = finish(http, http.get(server.url("/to-feed"), HttpKind::Text));
    EXPECT_EQ(redirected->error(), "");
    EXPECT_EQ(redirected->text(), "{\"slots\":[]}");
    // The finished requests are still held here, yet none counts as active, the refused ones
    // included.
    EXPECT_EQ(http.active(), 0u);
}

bool libcurl_loaded() {
    // RTLD_NOLOAD gives a handle only if the library is already mapped, so asking does not load
    // it. A handle obtained this way adds a reference, which dlclose gives back.
    void* h = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}
// Before any test has run: the program starts without libcurl.
const bool libcurl_at_start = libcurl_loaded();

// Linked as usual, libcurl is mapped at start, where the dynamic loader (and a package's
// dependency list) sees it. With ONDRIVEL_LAZY_LIBS it is loaded by the first request that
// needs it, not at start nor by making the fetcher, nor by a local file (read without it): a
// run that fetches nothing from the network never maps it and the libraries under it. (ctest
// runs each test in a process of its own; run all together, an earlier test may have loaded
// it.)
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
    TestServer server;  // outlives the fetcher, which may keep its connection open
    server.set("/x", {"net", "text/plain"});
    CurlHttp http;
    auto refused = finish(http, http.get("gopher://x", HttpKind::Text));
    EXPECT_NE(refused->error().find("scheme not allowed"), std::string::npos) << refused->error();
    auto r = finish(http, http.get(file_url(file.string()), HttpKind::Text));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "local");
    if (!earlier) {
        EXPECT_FALSE(libcurl_loaded()) << "loaded before any network transfer was started";
    }
    auto net = finish(http, http.get(server.url("/x"), HttpKind::Text));
    EXPECT_EQ(net->text(), "net");
    EXPECT_TRUE(libcurl_loaded());
    std::filesystem::remove_all(dir);
}

// A file: URL is read only when it names a regular file: a FIFO (read or not), a link or a
// folder is refused at once, so nothing waits inside the frame; a file over the cap is
// refused by its size.
TEST(CurlHttp, FileUrlsReadOnlyRegularFilesAndNeverWait) {
    const auto dir = make_temp_dir("ondrivel curl local");
    std::ofstream(dir / "real.txt") << "real";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_EQ(mkfifo((dir / "lonely-fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
    std::filesystem::create_directories(dir / "folder");
    std::ofstream(dir / "big.png").close();
    std::filesystem::resize_file(dir / "big.png", HttpLimits::kMaxImageBytes + 1);
    CurlHttp http;
    struct Case {
        std::string file;
        HttpKind kind;
        std::string error_part;  // empty: read
    } cases[] = {
        {"real.txt", HttpKind::Text, ""},
        {"fifo", HttpKind::Text, "not a regular file"},
        {"lonely-fifo", HttpKind::Image, "not a regular file"},
        {"link.txt", HttpKind::Text, "symbolic link"},
        {"folder", HttpKind::Text, "not a regular file"},
        {"big.png", HttpKind::Image, "larger than"},
        {"missing", HttpKind::Text, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto started = std::chrono::steady_clock::now();
        auto r = http.get(file_url((dir / c.file).string()), c.kind);
        EXPECT_TRUE(r->done()) << "read at once";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        if (c.error_part.empty()) {
            EXPECT_EQ(r->error(), "");
            EXPECT_EQ(r->text(), "real");
        } else {
            EXPECT_NE(r->error().find(c.error_part), std::string::npos) << r->error();
            EXPECT_TRUE(r->bytes().empty());
        }
    }
    for (const char* odd :
         {"file://elsewhere/etc/hostname", "file:relative.txt", "file:///a%00b", "file:///a%zz"}) {
        auto r = http.get(odd, HttpKind::Text);
        EXPECT_NE(r->error().find("not a local file address"), std::string::npos) << odd;
    }
    ::close(reader);
    std::filesystem::remove_all(dir);
}

// A body that trickles in faster than the low-speed limit still ends at the transfer's time
// limit, with a reason, instead of running on until whoever waits gives up.
TEST(CurlHttp, ATricklingBodyEndsAtItsTimeLimit) {
    int port = 0;
    const int listener = listen_on_loopback(port);
    ASSERT_GE(listener, 0);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
        ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
        // 200 bytes a second, well above a 64 B/s low-speed limit.
        while (!stop && ::send(c, "xx", 2, MSG_NOSIGNAL) == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(c);
    });
    CurlTimeouts timeouts;
    timeouts.text_seconds = 1;
    CurlHttp http(timeouts);
    const auto started = std::chrono::steady_clock::now();
    auto r = finish(http, http.get(loopback_url(port, "/"), HttpKind::Text));
    stop = true;
    server.join();
    ::close(listener);
    EXPECT_TRUE(r->done());
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(CurlHttp, ReadsFileUrlsWithAwkwardPaths) {
    // In a URL, % starts an escape, ? a query and # a fragment, so file_url must encode them for
    // the path to arrive whole.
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

// An image's own bytes quoted in the decoder's reason (an unknown PNG chunk named with a
// line break) come out escaped: the reason is one plain line of the log.
TEST(ImageDecode, AReasonQuotingTheImageIsOnePlainLine) {
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x14\x00\x00"
        "\x00\x01\x08\x02\x00\x00\x00\x51\xf0\x47\x49\x00\x00\x00\x00\x01\x0d\x0a\x1a\x0a\x00\x00"
        "\x00",
        45);
    std::string error;
    EXPECT_FALSE(decode_image({png.begin(), png.end()}, "x.png", HttpLimits::kMaxImageSide, error));
    EXPECT_NE(error.find("\\x0d\\x0a"), std::string::npos) << error;
    for (unsigned char c : error) EXPECT_GE(c, 0x20) << error;
}

// A chunk that claims more bytes than the file holds is refused before the decoder sizes its
// buffer by it (the fuzzer's 87-byte PNG made it ask for 2 GiB); whole files still decode.
TEST(ImageDecode, AChunkLongerThanTheFileIsRefusedUnread) {
    const std::string good = png_bytes(3, 2, 10);
    std::string error;
    EXPECT_TRUE(decode_image({good.begin(), good.end()}, "good.png", 64, error)) << error;
    std::string lying = good;
    const std::size_t idat = lying.find("IDAT") - 4;
    for (int i = 0; i < 4; ++i) lying[idat + i] = "\x49\x44\x41\x54"[i];  // 1.2 GB
    EXPECT_FALSE(decode_image({lying.begin(), lying.end()}, "lying.png", 64, error));
    EXPECT_NE(error.find("chunk runs past the end"), std::string::npos) << error;
}

TEST(CurlHttp, ImagesAreDecodedOffTheMainThreadAndHandedOverByPoll) {
    TestServer server;
    server.set("/banner", {png_bytes(1024, 512, 77), "image/png"});
    CurlHttp http;
    std::mutex m;
    std::vector<std::thread::id> decoded_on;
    http.on_decode = [&] {
        std::lock_guard lock(m);
        decoded_on.push_back(std::this_thread::get_id());
    };
    auto r = http.get(server.url("/banner"), HttpKind::Image);
    EXPECT_EQ(http.active(), 1u);
    // The worker fetches and decodes while this thread does nothing with the fetcher...
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard lock(m);
            if (!decoded_on.empty()) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "never decoded";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard lock(m);
        ASSERT_EQ(decoded_on.size(), 1u);
        EXPECT_NE(decoded_on[0], std::this_thread::get_id());
    }
    // ...and the request ends only in a poll on this thread, decoded.
    EXPECT_FALSE(r->done());
    finish(http, r);
    ASSERT_TRUE(r->done());
    ASSERT_EQ(r->error(), "");
    ASSERT_TRUE(r->image());
    EXPECT_EQ(r->image()->width, 1024);
    EXPECT_EQ(r->image()->rgba()[0], 77);
    EXPECT_EQ(http.active(), 0u);
}

TEST(CurlHttp, DroppedRequestsAndTheFetcherGoingAwayAreSafe) {
    TestServer server;
    server.set("/feed", {"x", "text/plain"});
    auto http = std::make_unique<CurlHttp>();
    auto kept = http->get(server.url("/feed"), HttpKind::Text);
    http->get(server.url("/feed"), HttpKind::Text);  // dropped at once
    http->poll();
    // The fetcher goes away with requests outstanding. The kept handle can still be read but never
    // becomes done, so a caller that waits on it needs a limit of its own, as finish has.
    http.reset();
    EXPECT_FALSE(kept->done());
}

}  // namespace
}  // namespace ondrivel::test
