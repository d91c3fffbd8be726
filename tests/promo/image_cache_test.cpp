/*
 * Runs the promotion image cache end to end: a feed and its images are served from a loopback
 * server or a local folder, a manager is built, and the tests then look at textures, request
 * counts, log lines and files on disk. An image is looked for in memory, then in a file named
 * after its address and stamp, then on the network. Feeds, images and prepared cache files must be
 * in place before the manager is made, because activating its object starts the loading. The tests
 * also hold the clean-up and the address rules to the cache folder and the feed's folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "promo/IAS_Manager.h"
#include "promo/promo_fixture.h"

namespace ondrivel::test {
namespace {

namespace fs = std::filesystem;

class ImageCacheTest : public PromoTest {
  protected:
    // One screen, one app, so each set loads exactly the one image.
    void serve_one(const std::string& imgurl) { serve_feed({entry("11", "p.a", imgurl)}); }
    // The caller's setup runs after the back-screen limit is set, so a test can override it, and
    // before the object is activated, so the settings are there when loading starts. The reference
    // is good until drop is called on it.
    IAS_Manager& ready_manager(const std::function<void(IAS_Manager&)>& setup = {}) {
        IAS_Manager& m = make_manager([&](IAS_Manager& m) {
            m.Backscreen_AdLimit = 1;
            if (setup) setup(m);
        });
        // Settled means that each set is either ready or failed, so tests that need a ready set
        // still check Main_IASReady themselves. This is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(settle(m));
        return m;
    }
    // Runs a frame after the destroy so the engine can deal with it before the next manager is
    // made. The reference must not be used afterwards.
    void drop(IAS_Manager& m) {
        engine->destroy(m.game_object());
        runner.run_frames(1);
    }
    // A null image reads as 0. The images served with a chosen red use values above 0, so 0 cannot
    // be mistaken for one of them.
    std::uint8_t red(const ImagePtr& image) { return image ? image->rgba().at(0) : 0; }
};

// The key is the address up to the first '?', and the stamp is the whole number right after it;
// "?v=2" and a number too large for an int both give 0. The file name is built from the last path
// segment with the stamp put before the extension: "a.b.jpeg" with -3 becomes "a.b_-3.jpeg".
// Characters such as '%', ';' and spaces are dropped, leading dots go, and a long extension is
// cut, so "2Fetc2Fpasswd" ends as "2Fetc2Fp".
TEST(ImageKey, StampAndFileNameTable) {
    struct Case {
        std::string imgurl, key;
        int stamp;
        std::string file;
    } cases[] = {
        {"http://h/promo/racer.png?12", "http://h/promo/racer.png", 12, "racer_12.png"},
        {"http://h/racer.png", "http://h/racer.png", 0, "racer_0.png"},
        {"http://h/racer.png?v=2", "http://h/racer.png", 0, "racer_0.png"},
        {"http://h/racer.png?12?x", "http://h/racer.png", 12, "racer_12.png"},
        {"http://h/racer?12", "http://h/racer", 12, "racer_12"},
        {"http://h/a.b.jpeg?-3", "http://h/a.b.jpeg", -3, "a.b_-3.jpeg"},
        {"http://h/x.png?99999999999", "http://h/x.png", 0, "x_0.png"},
        {"http://h/..", "http://h/..", 0, ""},
        {"http://h/..%2F..%2Fetc%2Fpasswd?1", "http://h/..%2F..%2Fetc%2Fpasswd", 1,
         "2F._1.2Fetc2Fp"},
        {"http://h/", "http://h/", 0, ""},
        {"http://h/.hidden.png", "http://h/.hidden.png", 0, "hidden_0.png"},
        {"http://h/a b;$(rm).p*g", "http://h/a b;$(rm).p*g", 0, "abrm_0.pg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imgurl);
        const IasImageKey k = ias_image_key(c.imgurl);
        EXPECT_EQ(k.key, c.key);
        EXPECT_EQ(k.stamp, c.stamp);
        const std::string name = ias_cache_file_name(k.key, k.stamp);
        if (!c.file.empty()) {
            EXPECT_EQ(name, c.file);
        } else {  // nothing usable left: a hash of the key
            EXPECT_EQ(name.rfind("ias", 0), 0u) << name;
        }
        // These hold for hashed names too: no separator that could lead to another folder, no
        // leading dot, and a bounded length.
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name[0], '.');
        EXPECT_LE(name.size(), 90u);
    }
    // The long segment has to be shortened, since 500 letters alone would pass the limit of 90.
    EXPECT_LE(ias_cache_file_name("http://h/" + std::string(500, 'a') + ".png", 1).size(), 90u);
}

TEST_F(ImageCacheTest, HostileImageUrlsStayInsideTheCacheFolder) {
    for (const std::string path : {"/..", "/..%2F..%2Fescape.png", "/img/"}) {
        SCOPED_TRACE(path);
        serve_one(server.url(path) + "?5");
        server.set(path, {png_bytes(2, 2, 9), "image/png"});
        IAS_Manager& m = ready_manager();
        EXPECT_TRUE(m.Main_IASReady);
        drop(m);
    }
    int written = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // The preferences are the one other place where files are expected; every other regular
        // file under the test folder must lie directly in the cache folder.
        if (!e.is_regular_file() || e.path().parent_path() == dir / "prefs") continue;
        EXPECT_EQ(e.path().parent_path(), dir / "data" / "files") << e.path();
        ++written;
    }
    // Without this the loop above would also pass when nothing had been written at all.
    EXPECT_GE(written, 1);
}

TEST_F(ImageCacheTest, MemoryThenFileThenNetworkByStamp) {
    serve_one("/img/a.png?3");
    serve_image("/img/a.png", 50);
    IAS_Manager& m = ready_manager();
    // Both sets want it in the same frame, so both fetch it (and write the same bytes).
    EXPECT_EQ(server.hits("/img/a.png"), 2);
    EXPECT_EQ(red(m.GetAdTexture(1, false)), 50);
    EXPECT_TRUE(files.exists(cache("a_3.png")));

    // A reset takes it from memory: no request, no file access.
    fs::remove(cache("a_3.png"));
    // The file was removed first, so memory is the one source left that needs no request. The file
    // staying absent shows that a memory hit does not write it back.
    m.ResetMainBanners();
    ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
    EXPECT_EQ(server.hits("/img/a.png"), 2);
    EXPECT_FALSE(files.exists(cache("a_3.png")));
    drop(m);

    // A new manager (the next launch) reads the file, even with the image gone from the server.
    serve_image("/img/a.png", 50);
    // This manager finds neither memory nor file, since a_3.png was removed above, so both sets
    // fetch again and the count goes from 2 to 4. That writes the file which the third manager
    // then reads with the server's copy gone.
    IAS_Manager& second = ready_manager();
    EXPECT_EQ(server.hits("/img/a.png"), 4);
    drop(second);
    server.remove("/img/a.png");
    IAS_Manager& third = ready_manager();
    EXPECT_TRUE(third.Main_IASReady);
    EXPECT_EQ(red(third.GetAdTexture(1, false)), 50);
    EXPECT_EQ(server.hits("/img/a.png"), 4);

    // A new stamp is fetched again and the maps hold it.
    serve_one("/img/a.png?4");
    serve_image("/img/a.png", 60);
    drop(third);
    IAS_Manager& fourth = ready_manager();
    EXPECT_EQ(server.hits("/img/a.png"), 6);
    EXPECT_EQ(red(fourth.GetAdTexture(1, false)), 60);
    // The map is keyed by the address without its stamp, so the stamp is the value and a newer one
    // replaces it.
    EXPECT_EQ(fourth.CachedURLs[server.url("/img/a.png")], 4);
    EXPECT_TRUE(files.exists(cache("a_4.png")));
    EXPECT_FALSE(fourth.NeedToDownload(server.url("/img/a.png"), 4));
    // Any difference in stamp calls for a download, not just a higher one: 4 is held, and asking
    // for 3 still answers true.
    EXPECT_TRUE(fourth.NeedToDownload(server.url("/img/a.png"), 3));
    EXPECT_TRUE(fourth.NeedToDownload(server.url("/img/b.png"), 4));
}

TEST_F(ImageCacheTest, CorruptCacheFileIsDeletedAndFetchedAgain) {
    serve_one("/img/a.png?1");
    serve_image("/img/a.png", 70);
    // The name matches the address and stamp in the feed, so the manager finds this file and tries
    // it before the network.
    files.write_all_bytes(cache("a_1.png"), {'n', 'o', 'p', 'e'});
    IAS_Manager& m = ready_manager();
    EXPECT_TRUE(m.Main_IASReady);
    EXPECT_EQ(red(m.GetAdTexture(1, false)), 70);
    EXPECT_EQ(server.hits("/img/a.png"), 2);
    // A PNG's signature alone takes 8 bytes, so a size above 4 means the bad bytes were replaced.
    EXPECT_GT(fs::file_size(cache("a_1.png")), 4u);
}

TEST_F(ImageCacheTest, CachingOffFetchesFromTheNetworkAndStillWritesFiles) {
    serve_one("/img/a.png?1");
    serve_image("/img/a.png", 80);
    files.write_all_bytes(cache("a_1.png"), {'o', 'l', 'd'});
    // UseCaching governs reading, not writing: each set makes its own request although a_1.png
    // exists, and the 3 bytes in that file are still replaced by the fetched image.
    IAS_Manager& m = ready_manager([](IAS_Manager& m) { m.UseCaching = false; });
    EXPECT_EQ(red(m.GetAdTexture(1, false)), 80);
    EXPECT_EQ(server.hits("/img/a.png"), 2);
    EXPECT_GT(fs::file_size(cache("a_1.png")), 3u);
}

TEST_F(ImageCacheTest, FailedImageFetchIsNotCachedAndShowsBlank) {
    serve_one("/img/missing.png?1");
    IAS_Manager& m = ready_manager();
    ASSERT_TRUE(m.Main_IASReady);
    ImagePtr blank = m.GetAdTexture(1, false);
    ASSERT_TRUE(blank);
    // The blank texture is 100 wide while serve_image makes pictures 8 wide, so the width tells
    // the two apart.
    EXPECT_EQ(blank->width, 100);
    EXPECT_FALSE(files.exists(cache("missing_1.png")));
    // A failed fetch leaves no stamp behind, in memory or on disk, yet the set still counts as
    // ready.
    EXPECT_TRUE(m.CachedURLs.empty());
    EXPECT_GE(warnings_containing("not loaded: HTTP 404"), 1);
}

TEST_F(ImageCacheTest, OnlyIncludedScreensGetImages) {
    // Listed from screen 3 down to 1 because the main set reads the feed from last to first.
    serve_feed({entry("31", "p.c", "/img/c.png"), entry("21", "p.b", "/img/b.png"),
                entry("11", "p.a", "/img/a.png")});
    for (const char* p : {"/img/a.png", "/img/b.png", "/img/c.png"}) serve_image(p, 90);
    IAS_Manager& m = ready_manager([](IAS_Manager& m) {
        m.includedScreenIDs = {1, 3};
        // With no back-screen images wanted, the request counts below speak for the main set
        // alone.
        m.Backscreen_AdLimit = 0;
    });
    ASSERT_TRUE(m.Main_IASReady);
    EXPECT_EQ(red(m.GetAdTexture(1, false)), 90);
    EXPECT_EQ(m.GetAdTexture(2, false)->width, 100);
    EXPECT_EQ(red(m.GetAdTexture(3, false)), 90);
    // Leaving a screen out skips its image but keeps its link: screen 2 shows the blank texture
    // and still has its address.
    EXPECT_EQ(m.GetAdURL(2, false), "market://details?id=p.b");
    EXPECT_EQ(server.hits("/img/b.png"), 0);
}

TEST_F(ImageCacheTest, CleanUpDeletesFilesUnusedForThirtyDays) {
    serve_one("/img/a.png?1");
    serve_image("/img/a.png");
    const auto now = Files::Clock::now();
    // The limit is inclusive: a file aged exactly 30 days goes, one of 29 days stays. Age alone is
    // not enough, as the name must be one the cache could have made. "racer_012.png" stays because
    // stamps are written without leading zeros, while "old_1.png.tmp-4242" counts as a temporary
    // file of the cache and goes.
    struct Case {
        std::string name;
        std::chrono::hours age;
        bool kept;
    } cases[] = {{"young_1.png", std::chrono::hours(24 * 29), true},
                 {"edge_1.png", std::chrono::hours(24 * 30), false},
                 {"old_1.png", std::chrono::hours(24 * 400), false},
                 {"a.b_-3.jpeg", std::chrono::hours(24 * 31), false},
                 {"racer_12", std::chrono::hours(24 * 31), false},
                 {"old_1.png.tmp-4242", std::chrono::hours(24 * 31), false},
                 // Not names the cache makes: the player's, however old.
                 {"notes.txt", std::chrono::hours(24 * 31), true},
                 {"racer_012.png", std::chrono::hours(24 * 31), true},
                 {".hidden_1.png", std::chrono::hours(24 * 31), true},
                 {"old_1.png.bak", std::chrono::hours(24 * 31), true}};
    for (const auto& c : cases) {
        files.write_all_bytes(cache(c.name), {'x'});
        // The time is set after the write, because writing would set it back to the present.
        files.set_last_write_time(cache(c.name), now - c.age);
    }
    fs::create_directories(dir / "data" / "files" / "sub");
    IAS_Manager& m = ready_manager();
    EXPECT_TRUE(m.CacheCleanedThisSession);
    for (const auto& c : cases) EXPECT_EQ(files.exists(cache(c.name)), c.kept) << c.name;
    EXPECT_TRUE(files.exists(cache("a_1.png")));
    EXPECT_TRUE(fs::is_directory(dir / "data" / "files" / "sub"));
}

// Ties the function that makes names to the one that recognises them. If they drifted apart, the
// clean-up would either leave the cache's own files for good or delete files that belong to the
// player.
TEST(CacheFileName, EveryNameTheCacheMakesIsKnownAsItsOwn) {
    for (const std::string& key : std::vector<std::string>{
             "http://h/promo/racer.png", "http://h/racer", "http://h/a.b.jpeg", "http://h/a_12.png",
             "http://h/..", "http://h/", "http://h/.hidden.png", "http://h/x.tar.gz_",
             "http://h/" + std::string(500, 'a') + ".png", "http://h/a b;$(rm).p*g",
             "http://h/ .tmp-ad1u63"})
        for (const int stamp : {0, 12, -3, 2147483647, -2147483647 - 1}) {
            const std::string name = ias_cache_file_name(key, stamp);
            EXPECT_TRUE(ias_is_cache_file_name(name)) << name;
            // The same name with ".tmp-" and digits is also the cache's own, so old temporary
            // files can be cleaned up.
            EXPECT_TRUE(ias_is_cache_file_name(name + ".tmp-123")) << name;
        }
    // Near misses: a stamp that is no number, a form an int is not printed in ("01", "-0"), one
    // beyond the int range, an empty stem, a leading dot, a temporary suffix without digits, and
    // an extension that is too long or contains a dot.
    for (const char* other :
         {"notes.txt", "a_b.png", "a_01.png", "a_-0.png", "_1.png", ".a_1.png", "a_1.png.tmp-",
          "a_1.png.tmp-x", "a_1.toolongext", "a_99999999999", "a_1.p.ng", "prefs.txt", ""})
        EXPECT_FALSE(ias_is_cache_file_name(other)) << other;
}

// The clean-up never follows a link: neither a linked cache folder nor a link at an old
// cache name takes it outside the data folder.
TEST_F(ImageCacheTest, CleanUpNeverFollowsALink) {
    serve_one("/img/a.png?1");
    serve_image("/img/a.png");
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const auto old = Files::Clock::now() - std::chrono::hours(24 * 400);
    // A second store rooted at the outside folder, used to write and age files there without going
    // through the cache's own store.
    DiskFiles outside(elsewhere);
    for (const char* name : {"old_1.png", "target_1.png"}) {
        outside.write_all_bytes((elsewhere / name).string(), {'x'});
        outside.set_last_write_time((elsewhere / name).string(), old);
    }
    fs::create_directories(dir / "data" / "files");
    // The link has a valid cache name and its target is 400 days old, so a clean-up that followed
    // links would have reason to delete the target.
    fs::create_symlink(elsewhere / "target_1.png", dir / "data" / "files" / "link_1.png");
    IAS_Manager& m = ready_manager();
    EXPECT_TRUE(m.CacheCleanedThisSession);
    EXPECT_TRUE(fs::exists(elsewhere / "target_1.png"));
    EXPECT_TRUE(fs::is_symlink(dir / "data" / "files" / "link_1.png"));
    drop(m);

    // The whole cache folder a link to elsewhere: nothing there is read, written or deleted,
    // and the sets that need a file end with one line.
    fs::remove_all(dir / "data" / "files");
    fs::create_directory_symlink(elsewhere, dir / "data" / "files");
    log_lines.clear();
    IAS_Manager& linked = ready_manager();
    EXPECT_TRUE(fs::exists(elsewhere / "old_1.png"));
    EXPECT_TRUE(fs::exists(elsewhere / "target_1.png"));
    EXPECT_FALSE(fs::exists(elsewhere / "a_1.png"));
    // A failed image fetch still ends in a ready set, but a cache folder that cannot be used makes
    // the set fail; settle accepts that outcome as well.
    EXPECT_FALSE(linked.Main_IASReady);
    EXPECT_GE(warnings_containing("is not a folder (a link or a file)"), 1);
}

// A link at a cache file's name (dangling, or to a file elsewhere) is neither read as the
// image nor written through: the image comes from the network and a real file takes the
// link's place.
TEST_F(ImageCacheTest, ALinkAtACacheNameIsReplacedNotFollowed) {
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        const fs::path target = dir / "outside" / "target.png";
        fs::remove_all(dir / "outside");
        fs::create_directories(target.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the manager runs.
        if (!dangling) std::ofstream(target) << "not an image";
        fs::remove_all(dir / "data" / "files");
        fs::create_directories(dir / "data" / "files");
        fs::create_symlink(target, cache("a_1.png"));
        serve_one("/img/a.png?1");
        serve_image("/img/a.png", 33);
        IAS_Manager& m = ready_manager();
        EXPECT_TRUE(m.Main_IASReady);
        EXPECT_EQ(red(m.GetAdTexture(1, false)), 33);
        // Checked apart from the next line because is_regular_file follows links and would also
        // accept a link to a regular file.
        EXPECT_FALSE(fs::is_symlink(cache("a_1.png")));
        EXPECT_TRUE(fs::is_regular_file(cache("a_1.png")));
        // A dangling target must still not exist, since writing through the link would have
        // created it; an existing target must keep its text.
        EXPECT_EQ(fs::exists(target), !dangling);
        if (!dangling) {
            std::ifstream in(target);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not an image");
        }
        drop(m);
    }
}

// A feed fetched over http may not name local files: the image is not loaded (the banner
// shows the blank texture, nothing is cached, one line says why) and the set is still ready.
// Neither a local picture nor a FIFO named there is opened, so nothing waits.
TEST_F(ImageCacheTest, AnHttpFeedCannotNameLocalFiles) {
    const fs::path local = dir / "local";
    fs::create_directories(local);
    const std::string png = png_bytes(2, 2, 77);
    std::ofstream(local / "picture.png", std::ios::binary) << png;
    // Opening a FIFO for reading blocks until someone writes to it, so an attempt to load this one
    // would hang rather than fail.
    ASSERT_EQ(mkfifo((local / "fifo.png").c_str(), 0600), 0);
    for (const char* name : {"picture.png", "fifo.png"}) {
        SCOPED_TRACE(name);
        log_lines.clear();
        serve_one(file_url((local / name).string()) + "?1");
        const auto started = std::chrono::steady_clock::now();
        IAS_Manager& m = ready_manager();
        // Tighter than the 10 seconds after which settle gives up, so a wait on the FIFO shows up
        // here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ASSERT_TRUE(m.Main_IASReady);
        ASSERT_TRUE(m.GetAdTexture(1, false));
        EXPECT_EQ(m.GetAdTexture(1, false)->width, 100);  // the blank one
        EXPECT_TRUE(m.CachedURLs.empty());
        EXPECT_GE(warnings_containing("may not name local files"), 1);
        drop(m);
    }
    EXPECT_FALSE(fs::exists(cache("picture_1.png")));
    EXPECT_FALSE(fs::exists(cache("fifo_1.png")));
}

// A local feed may name images inside its folder only; a FIFO there is refused at once.
TEST_F(ImageCacheTest, ALocalFeedNamesImagesInsideItsFolderOnly) {
    const fs::path promo = dir / "promo" / "ad";
    fs::create_directories(promo);
    const std::string png = png_bytes(2, 2, 44);
    std::ofstream(promo / "inside.png", std::ios::binary) << png;
    std::ofstream(dir / "promo" / "outside.png", std::ios::binary) << png;
    ASSERT_EQ(mkfifo((promo / "fifo.png").c_str(), 0600), 0);
    // "../outside.png" resolves to the parent of the feed's folder and is refused by its address.
    // "fifo.png" lies inside the folder, so its address passes and it is refused for the kind of
    // file it is.
    struct Case {
        const char* imgurl;
        bool loaded;
        const char* says;
    } cases[] = {{"inside.png?1", true, nullptr},
                 {"../outside.png?1", false, "inside the feed's folder"},
                 {"fifo.png?1", false, "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imgurl);
        log_lines.clear();
        std::ofstream(promo / "1.json") << R"({"slots":[)" << entry("11", "p.a", c.imgurl) << "]}";
        IAS_Manager& m = make_manager([&](IAS_Manager& m) {
            // Replaces the server address that make_manager sets before it calls this setup, so
            // the feed itself is read from disk.
            m.IAS_AdURL = file_url((promo / "1.json").string());
            m.Backscreen_AdLimit = 1;
        });
        ASSERT_TRUE(settle(m));
        ASSERT_TRUE(m.Main_IASReady);
        // An image that was refused leaves a texture whose first byte is 0, against 44 in the
        // picture.
        EXPECT_EQ(red(m.GetAdTexture(1, false)), c.loaded ? 44 : 0);
        if (c.says) {
            EXPECT_GE(warnings_containing(c.says), 1);
        }
        drop(m);
    }
}

TEST_F(ImageCacheTest, ReadingACacheFileRefreshesItsAge) {
    serve_one("/img/a.png?1");
    serve_image("/img/a.png");
    const std::string png = png_bytes(2, 2, 1);
    files.write_all_bytes(cache("a_1.png"), std::vector<std::uint8_t>(png.begin(), png.end()));
    // At 40 days the file is past the clean-up's limit, so it survives only if reading it renews
    // its time before the clean-up looks.
    files.set_last_write_time(cache("a_1.png"), Files::Clock::now() - std::chrono::hours(24 * 40));
    IAS_Manager& m = ready_manager();
    EXPECT_TRUE(m.Main_IASReady);
    // No request was made, so the image came from the file and the new time below is not from a
    // fresh download.
    EXPECT_EQ(server.hits("/img/a.png"), 0);
    ASSERT_TRUE(files.exists(cache("a_1.png")));  // refreshed before the clean-up ran
    EXPECT_GT(*files.last_write_time(cache("a_1.png")),
              Files::Clock::now() - std::chrono::hours(1));
}

}  // namespace
}  // namespace ondrivel::test
