/*
 * Builds two sets of promotion banners, main and back-screen, each in its own coroutine: fetch the
 * feed, filter and choose entries, load the images one after another, then raise a ready flag and
 * a time stamp that can be polled. Both builds share the list of installed apps, the textures held
 * in memory and the image files on disk. The installed list must be filled before a build starts,
 * since the filters read it. A set can be reset only once it is ready, which keeps a reset from
 * clearing lists that a running build is still filling.
 */
#include "promo/IAS_Manager.h"

#include <algorithm>
#include <cctype>

#include "platform/actions.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"
#include "promo/JarLoader.h"

namespace ondrivel {

IAS_Manager* IAS_Manager::Instance = nullptr;

namespace {

constexpr auto kCacheLifetime = std::chrono::hours(24 * 30);
constexpr int kBlankSide = 100;

// An empty part is found in every text, so a caller that wants a real match must pass a non-empty
// one.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Keeps empty pieces and returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece. Callers drop the empties they do not want.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const auto at = s.find(sep, from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// A 100 by 100 image with every byte zero, alpha included, so a banner without a picture draws
// nothing even when its widget is tinted opaque white.
ImagePtr blank_texture() {
    return Image::deferred("IAS blank", kBlankSide, kBlankSide, [](Image& image) {
        std::fill(image.rgba().begin(), image.rgba().end(), std::uint8_t{0});
    });
}

const char* true_false(bool b) {
    return b ? "True" : "False";
}

}  // namespace

// Copies the settings only. The feeds, banner lists, ready flags, failure flags and texture caches
// are left out, so a copy starts unbuilt and makes its own sets. A new setting must be added to
// this list or copies will silently lose it.
IAS_Manager::IAS_Manager(const IAS_Manager& o)
    : Behaviour(o),
      IAS_AdURL(o.IAS_AdURL),
      IAS_AdURL_Backscreen(o.IAS_AdURL_Backscreen),
      BundleID(o.BundleID),
      Backscreen_AdLimit(o.Backscreen_AdLimit),
      UseCaching(o.UseCaching),
      DebugLogging(o.DebugLogging),
      isAd1(o.isAd1),
      isAd2(o.isAd2),
      isAd3(o.isAd3),
      isAd4(o.isAd4),
      isAd5(o.isAd5),
      includedScreenIDs(o.includedScreenIDs),
      PackageLister(o.PackageLister),
      Random(o.Random) {}

// Drops the line, so text sent here reaches no log; whatever must be seen goes through problem()
// instead.
void IAS_Manager::DebugLog(const std::string&) {}

void IAS_Manager::problem(const std::string& line) {
    log().warn(line);
}

// May return null when the run has no file service; callers test it before asking for the data
// path.
Files* IAS_Manager::files() const {
    return engine().service<Files>();
}

// Tells whether a main screen's rotation position is saved when a banner is chosen. Screens
// outside 1 to 5 answer false, so theirs is never stored.
bool IAS_Manager::isAd(int screen) const {
    switch (screen) {
        case 1:
            return isAd1;
        case 2:
            return isAd2;
        case 3:
            return isAd3;
        case 4:
            return isAd4;
        case 5:
            return isAd5;
        default:
            return false;
    }
}

void IAS_Manager::awake() {
    Instance = this;
    DebugLog("IAS Manager is awake!");
}

void IAS_Manager::on_destroy() {
    // Cleared only by the current holder: if a second manager has woken since, destroying the
    // first must not take the second one's pointer away.
    if (Instance == this) Instance = nullptr;
}

void IAS_Manager::start() {
    // Comes before both builds because they compare the feed's links with InstalledApps.
    UpdateInstalledPackages();
    start_routine(FetchMainBanners({}));
    start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::update() {
    if (input().pressed(Action::ReloadBanners)) ResetMainBanners();
}

void IAS_Manager::UpdateInstalledPackages() {
    DebugLog("Updating Installed packages!");
    // Emptied first because the routine also runs after each finished set; without this, entries
    // would pile up and uninstalled apps would stay listed.
    InstalledApps.clear();
    auto list = [&](const std::string& prefix) {
        return PackageLister ? PackageLister(prefix) : JarLoader::GetPackageList(engine(), prefix);
    };
    const std::string a = list("com.pellimor.");
    const std::string b = list("com.zarnel.");
    if (a.empty() && b.empty()) {
        DebugLog("Installed package list was null or empty!");
        return;
    }
    for (const std::string* l : {&a, &b}) {
        if (l->empty()) continue;
        std::string t = ias_trim(*l);
        // The last character goes whatever it is, so the list has to end with its comma:
        // "a.b,c.d," becomes "a.b,c.d" and then two entries.
        if (!t.empty()) t.pop_back();  // the list ends with its separator
        std::vector<std::string> parts;
        for (auto& p : split(t, ','))
            if (!p.empty()) parts.push_back(p);
        if (parts.empty()) {
            problem("Installed package array length was 0");
            continue;
        }
        for (auto& p : parts) InstalledApps.push_back(ias_trim(p));
    }
}

// Matches by substring: an installed id found anywhere in the link counts, including one that is
// merely the beginning of a longer id.
bool IAS_Manager::counts_as_installed(const std::string& adurl) const {
    for (const auto& app : InstalledApps)
        if (contains(adurl, app)) return true;
    return false;
}

// Returns null both when no feed is kept and when the kept one carries an error; only the second
// case is reported here. The pointer is owned by the kept feed, not by the caller.
const IasFeed* IAS_Manager::read_feed(bool main) {
    const IasFeed* feed = (main ? MainFeed : BackscreenFeed).get();
    if (feed && !feed->ok()) {
        problem(feed->error);
        return nullptr;
    }
    return feed;
}

// Fetches a feed at most once per manager when it succeeds: later builds find it kept and return
// at once with ok true. The result goes to the caller's variable by reference, so the caller must
// await this routine before that variable leaves scope.
Routine IAS_Manager::DownloadFeed(bool main, bool& ok) {
    std::shared_ptr<const IasFeed>& kept = main ? MainFeed : BackscreenFeed;
    ok = true;
    if (kept) co_return;
    // The back-screen set falls back to the main address when it has none of its own, yet is still
    // fetched and kept separately, since parsing depends on which set it is for.
    std::string url = main || IAS_AdURL_Backscreen.empty() ? IAS_AdURL : IAS_AdURL_Backscreen;
    Http* http = engine().service<Http>();
    if (!http) {
        problem("Promotion feed not fetched: no network service in this run");
        ok = false;
        co_return;
    }
    HttpRequestPtr request = http->get(url, HttpKind::Text);
    co_await wait_for(request);
    if (!request->error().empty()) {
        problem("Promotion feed " + url + ": " + request->error());
        ok = false;
        co_return;
    }
    IasFeed feed = parse_ias_feed(request->text(), url, main);
    // Without parsed JSON nothing is kept. A feed that has JSON but also an error passes here and
    // is turned down later by read_feed.
    if (!feed.json) {
        problem(feed.error);
        ok = false;
        co_return;
    }
    // A feed with a faulty entry is kept too: every build of the set reports it.
    kept = std::make_shared<const IasFeed>(std::move(feed));
}

// The first pass gets an empty vector, and a re-run gets one flag per screen saying whether
// installed apps are let in. If screen 2 of 2 offers only installed apps, the first pass ends with
// {false, true} and starts a second build, in which just screen 2 accepts them. The vector is
// taken by value because it must live across the waits.
Routine IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    const bool rerun = !SkipInstalledCheck.empty();
    DebugLog(std::string("Fetching main banners..") +
             (rerun ? "(This is a re-run to include apps already installed)" : ""));
    bool ok = false;
    co_await DownloadFeed(true, ok);
    const IasFeed* feed = ok ? read_feed(true) : nullptr;
    if (!feed) {
        MainBuildFailed = true;
        co_return;
    }
    const std::vector<IasFeedEntry> entries = feed->entries;
    std::vector<IAS_Grouping> groupings;
    if (!group_main_screens(entries, SkipInstalledCheck, groupings)) co_return;
    if (flag_empty_screens(groupings, SkipInstalledCheck)) {
        // A screen still empty with installed apps let in would ask again for ever.
        if (rerun) {
            problem(
                "Promotion main set not ready: a screen has no usable entry even with "
                "installed apps");
            MainBuildFailed = true;
            co_return;
        }
        start_routine(FetchMainBanners(SkipInstalledCheck));
        co_return;
    }
    if (!choose_main_banners(entries, SkipInstalledCheck, groupings)) co_return;
    co_await LoadMainImages(ok);
    if (!ok) co_return;

    co_await WaitEndOfFrame{};
    // The lists are complete before the flag goes up, so a reader that tests it never sees a
    // half-built set. It must also be up before OnIASComplete, which tests both flags to decide on
    // the cache clean-up.
    Main_IASReady = true;
    MainLastUpdated = static_cast<float>(time().time());
    OnIASComplete();
    DebugLog("Main IAS marked as ready!");
}

bool IAS_Manager::main_entry_skipped(const IasFeedEntry& e,
                                     const std::vector<bool>& SkipInstalledCheck) const {
    // The game never advertises itself, not even in a re-run; only the installed-apps rule below
    // can be lifted.
    if (contains(e.adurl, BundleID)) return true;
    const std::size_t k = static_cast<std::size_t>(e.screen - 1);
    // The test for screen 1 or higher matters because k is unsigned: for screen 0, the subtraction
    // turns into a huge index. A screen with no flag yet is treated as not including installed
    // apps.
    const bool include_installed =
        e.screen >= 1 && k < SkipInstalledCheck.size() && SkipInstalledCheck[k];
    return !include_installed && counts_as_installed(e.adurl);
}

void IAS_Manager::main_screen_out_of_order(int screen) {
    problem("Promotion feed screen " + std::to_string(screen) +
            " is out of order (screens must run 1, 2, 3, ... from the end of the feed); "
            "main set not ready");
    MainBuildFailed = true;
}

// Opens a group whenever the screen number changes and refuses a number larger than the groups
// opened so far. Screens 1, 1, 2 give two groups, while a feed that starts with 2 fails because 2
// exceeds 1. The order 1, 2, 1 passes here but leaves a third group without slots, which
// flag_empty_screens then reports.
bool IAS_Manager::group_main_screens(const std::vector<IasFeedEntry>& entries,
                                     const std::vector<bool>& SkipInstalledCheck,
                                     std::vector<IAS_Grouping>& groupings) {
    int prev = 0;
    for (const IasFeedEntry& e : entries) {
        if (e.screen != prev) {
            groupings.emplace_back();
            if (e.screen < 1 || static_cast<std::size_t>(e.screen) > groupings.size()) {
                main_screen_out_of_order(e.screen);
                return false;
            }
            groupings[e.screen - 1].ScreenID = e.screen;
            prev = e.screen;
        }
        // Judged after the group is opened, so a screen whose entries are all skipped still has a
        // group and can be found empty.
        if (main_entry_skipped(e, SkipInstalledCheck)) continue;
        // Needed besides the check above: a feed beginning with screen 0 matches the initial prev,
        // opens no group and would index -1 below.
        if (e.screen < 1 || static_cast<std::size_t>(e.screen) > groupings.size()) {
            main_screen_out_of_order(e.screen);
            return false;
        }
        groupings[e.screen - 1].SlotIDs.push_back(e.slot);
    }
    return true;
}

bool IAS_Manager::flag_empty_screens(const std::vector<IAS_Grouping>& groupings,
                                     std::vector<bool>& SkipInstalledCheck) {
    bool any_empty = false;
    for (const auto& g : groupings) {
        // Appends, never overwrites. In a re-run the flags passed in stay at the front, where
        // main_entry_skipped looks them up by screen, so the filter gives the same answers before
        // and after this call.
        SkipInstalledCheck.push_back(g.SlotIDs.empty());
        if (g.SlotIDs.empty()) {
            any_empty = true;
            problem("All games in slot installed (Main) Screen ID: " + std::to_string(g.ScreenID));
        }
    }
    return any_empty;
}

// Walks the entries again with the same filter as the grouping and takes one banner per screen.
// The counter numbers a screen's usable entries from 0, and the one equal to the screen's position
// wins. This relies on every group having a slot; otherwise a screen would add no banner and later
// ones would shift down.
bool IAS_Manager::choose_main_banners(const std::vector<IasFeedEntry>& entries,
                                      const std::vector<bool>& SkipInstalledCheck,
                                      const std::vector<IAS_Grouping>& groupings) {
    std::vector<int> positions;
    int prev = 0;
    int counter = 0;
    for (const IasFeedEntry& e : entries) {
        if (main_entry_skipped(e, SkipInstalledCheck)) continue;
        if (e.screen == prev) {
            ++counter;
        } else {
            const int k = e.screen - 1;
            const std::string key = prefkeys::ias_ad_slot(k);
            // Held in 64 bits so that adding 1 to the largest 32-bit value cannot overflow.
            const std::int64_t stored = prefs().get_int(key, prefkeys::IasAdSlotDefault);
            const auto count = static_cast<std::int64_t>(groupings[k].SlotIDs.size());
            // A stored position outside the list (edited, or the feed shrank) starts over.
            const int position =
                stored + 1 >= 0 && stored + 1 < count ? static_cast<int>(stored + 1) : 0;
            positions.push_back(position);
            // A screen that is not saved computes the same position from the same stored value at
            // each build, so its banner does not rotate.
            if (isAd(e.screen)) prefs().set_int(key, position);
            prev = e.screen;
            counter = 0;
        }
        if (static_cast<std::size_t>(e.screen) > positions.size()) {
            main_screen_out_of_order(e.screen);
            return false;
        }
        if (counter == positions[e.screen - 1]) {
            // Both lists grow together, as index i must mean the same banner in each.
            Main_BannerURLs.push_back(e.adurl);
            Main_BannerImageURLs.push_back(e.imgurl);
        }
    }
    return true;
}

Routine IAS_Manager::LoadMainImages(bool& ok) {
    ok = true;
    // Banners outside includedScreenIDs keep a blank texture.
    Main_BannerTextures.assign(Main_BannerURLs.size(), nullptr);
    for (std::size_t i = 0; i < Main_BannerImageURLs.size(); ++i) {
        Main_BannerTextures[i] = blank_texture();
        // Index i stands for screen i + 1 because choosing added exactly one banner per screen, in
        // screen order.
        const int screen = static_cast<int>(i) + 1;
        if (!includedScreenIDs.empty() &&
            std::find(includedScreenIDs.begin(), includedScreenIDs.end(), screen) ==
                includedScreenIDs.end())
            continue;
        ImageStep step;
        step.main = true;
        // One image at a time. A null texture with ok still true leaves the blank one in place; ok
        // false gives up the whole set.
        co_await LoadBanner(Main_BannerImageURLs[i], step);
        if (!step.ok) {
            MainBuildFailed = true;
            ok = false;
            co_return;
        }
        if (step.texture && i < Main_BannerTextures.size()) Main_BannerTextures[i] = step.texture;
    }
}

// Collects distinct apps, leaving out installed ones at first. If that gives fewer than
// Backscreen_AdLimit, the routine starts itself once more with installed apps allowed. The lists
// are not cleared in between, so earlier picks stay and the duplicate test keeps them from being
// added twice.
Routine IAS_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
    DebugLog(std::string("Fetching backscreen banners..") +
             (SkipInstalledCheck ? "(This is a re-run to include apps already installed)" : ""));
    bool ok = false;
    co_await DownloadFeed(false, ok);
    const IasFeed* feed = ok ? read_feed(false) : nullptr;
    if (!feed) {
        BackscreenBuildFailed = true;
        co_return;
    }
    const std::vector<IasFeedEntry> entries = feed->entries;
    for (const IasFeedEntry& e : entries) {
        const bool installed = !SkipInstalledCheck && counts_as_installed(e.adurl);
        bool duplicate = false;
        for (const auto& u : Backscreen_BannerURLs) {
            const auto eq = u.find('=');
            if (eq == std::string::npos) {
                problem("Promotion back-screen link \"" + u +
                        "\" has no \"=\" before its package name; back-screen set not ready");
                BackscreenBuildFailed = true;
                co_return;
            }
            const auto next = u.find('=', eq + 1);
            // The package is the text between the first "=" and the next one, or the end: "id=a.b"
            // gives "a.b", while "id=a.b&ref=x" gives "a.b&ref". A new link containing that text
            // counts as the same app.
            const std::string package =
                u.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
            if (contains(e.adurl, package)) {
                duplicate = true;
                break;
            }
        }
        if (!installed && !duplicate) {
            Backscreen_BannerURLs.push_back(e.adurl);
            Backscreen_BannerImageURLs.push_back(e.imgurl);
        }
    }
    const int limit = Backscreen_AdLimit;
    // The flag is true in the second pass, so this cannot repeat; a set that is still short is
    // caught in the image loop below.
    if (!SkipInstalledCheck && static_cast<int>(Backscreen_BannerURLs.size()) < limit) {
        DebugLog("Less than " + std::to_string(limit) + " games in slot installed (Backscreen)");
        start_routine(FetchBackscreenBanners(true));
        co_return;
    }
    const std::size_t count = Backscreen_BannerURLs.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Draws j from i to count - 1, so each place is filled from those not yet used, and count
        // - i is at least 1. Both lists get the same swap to keep links and images paired.
        const std::size_t j = i + static_cast<std::size_t>(Random() % (count - i));
        std::swap(Backscreen_BannerURLs[i], Backscreen_BannerURLs[j]);
        std::swap(Backscreen_BannerImageURLs[i], Backscreen_BannerImageURLs[j]);
    }
    // Loads only the first limit banners of the shuffled order, so a longer list shows a random
    // selection. Textures are appended in that order and share their index with the links.
    for (int i = 0; i < limit; ++i) {
        if (static_cast<std::size_t>(i) >= Backscreen_BannerImageURLs.size()) {
            problem("Promotion back-screen set not ready: " +
                    std::to_string(Backscreen_BannerImageURLs.size()) + " distinct apps for " +
                    std::to_string(limit) + " banners");
            BackscreenBuildFailed = true;
            co_return;
        }
        ImageStep step;
        step.main = false;
        co_await LoadBanner(Backscreen_BannerImageURLs[i], step);
        if (!step.ok) {
            BackscreenBuildFailed = true;
            co_return;
        }
        Backscreen_BannerTextures.push_back(step.texture ? step.texture : blank_texture());
    }

    co_await WaitEndOfFrame{};
    // Set before OnIASComplete, as in the main build; whichever set finishes second triggers the
    // cache clean-up.
    Backscreen_IASReady = true;
    BackscreenLastUpdated = static_cast<float>(time().time());
    OnIASComplete();
    DebugLog("Backscreen IAS marked as ready!");
}

// Repeats only after a broken cached file was deleted; the next round then goes to the network,
// and a failure there ends the loop. The address is a copy that lives through the wait, while step
// belongs to the caller, who must await this routine.
Routine IAS_Manager::LoadBanner(std::string imgurl, ImageStep& step) {
    for (;;) {
        ImageFetch fetch;
        // Nothing to wait for when memory holds it or it cannot be fetched.
        if (!start_image_fetch(imgurl, step, fetch)) co_return;
        co_await wait_for(fetch.request);
        if (!finish_image_fetch(imgurl, fetch, step)) continue;
        co_return;
    }
}

// Returns true when a request is under way and must be awaited. False means the step is settled: a
// refused address leaves a null texture, a texture in memory is handed over, and a missing data
// directory or network service sets ok to false, which fails the set.
bool IAS_Manager::start_image_fetch(const std::string& imgurl, ImageStep& step, ImageFetch& fetch) {
    const bool main = step.main;
    // Where a feed may send the game is judged by where the feed came from: a refused image
    // is a failed one (the blank texture, nothing cached), the rest of the set goes on.
    const IasFeed* feed = (main ? MainFeed : BackscreenFeed).get();
    if (const std::string why = ias_image_address_problem(imgurl, feed ? feed->url : "");
        !why.empty()) {
        problem("Promotion image " + imgurl + " not loaded: " + why);
        step.texture = nullptr;
        return false;
    }
    const IasImageKey parts = ias_image_key(imgurl);
    fetch.key = parts.key;
    fetch.stamp = parts.stamp;
    if (!NeedToDownload(fetch.key, fetch.stamp)) {
        step.texture = CachedTextures[fetch.key];
        return false;
    }
    DebugLog(std::string(main ? "Re-downloading (main) " : "Re-downloading (backscreen) ") +
             fetch.key);
    Files* fs = fetch.files = files();
    const std::string dir = fs ? fs->data_path() : std::string();
    if (dir.empty()) {
        problem("Promotion images not loaded: no data directory in this run");
        step.ok = false;
        return false;
    }
    const std::string name = ias_cache_file_name(fetch.key, fetch.stamp);
    fetch.LocalName = dir + "/" + name;
    fetch.NeedToRewrite = false;
    fetch.FileExists = fs->exists(fetch.LocalName);
    report_cache_file(name, fetch.LocalName, main);
    Http* http = engine().service<Http>();
    if (!http) {
        problem("Promotion images not loaded: no network service in this run");
        step.ok = false;
        return false;
    }
    // The cached file is read through the same service as a download, so finish_image_fetch
    // handles both alike. NeedToRewrite tells them apart: it is true only for network bytes. With
    // caching off, an existing file is ignored and then overwritten.
    if (fetch.FileExists && UseCaching) {
        DebugLog(main ? "A local file was found and caching is enabled! (Main)"
                      : "A local file was found and caching is enabled!");
        fetch.request = http->get(file_url(fetch.LocalName), HttpKind::Image);
    } else {
        DebugLog((main ? "Re-downloading (main) banner from URL: "
                       : "Re-downloading banner from URL: ") +
                 imgurl);
        fetch.request = http->get(imgurl, HttpKind::Image);
        fetch.NeedToRewrite = true;
    }
    return true;
}

void IAS_Manager::report_cache_file(const std::string& name, const std::string& LocalName,
                                    bool main) {
    const auto dot = name.rfind('.');
    const auto us = name.rfind('_');
    const std::string base = name.substr(0, us);
    // The ending counts only when the last dot follows the last underscore: "cat_17.png" gives
    // "cat" and ".png", whereas "cat.png_17" gives "cat.png" and no ending.
    const std::string ext = dot != std::string::npos && dot > us ? name.substr(dot) : "";
    for (const std::string& line : {"Filename: " + base, "Filetype: " + ext,
                                    "FullFilename: " + name, "LocalName: " + LocalName}) {
        if (main)
            DebugLog(line);
        else
            log().info(line);
    }
}

// Returns true when the step is settled, whether by success or failure, and false when LoadBanner
// should ask again. It may use fetch.files without a test because start_image_fetch issues a
// request only after finding a data directory.
bool IAS_Manager::finish_image_fetch(const std::string& imgurl, const ImageFetch& fetch,
                                     ImageStep& step) {
    const bool main = step.main;
    const std::string set = main ? "Main" : "Backscreen";
    const HttpRequest& request = *fetch.request;
    Files* fs = fetch.files;
    if (!request.error().empty()) {
        DebugLog("IAS Image (" + set + ") Error: " + request.error());
        // The bytes came from the local file, so the address itself may still work. The file must
        // go first, or the next round would find and read it again.
        if (!fetch.NeedToRewrite) {
            DebugLog("IAS Image (" + set + ") is corrupt and will be deleted!");
            std::string why;
            if (!fs->remove(fetch.LocalName, &why)) {
                problem("Promotion image cache: " + why + "; " + (main ? "main" : "back-screen") +
                        " set not ready");
                step.ok = false;
                return true;
            }
            return false;  // the file is gone: this time from the network
        }
        // A failed fetch is kept out of both caches, so the next build asks again; the
        // banner shows the blank texture meanwhile.
        problem("Promotion image " + imgurl + " not loaded: " + request.error());
        step.texture = nullptr;
        return true;
    }
    if (fetch.NeedToRewrite) {
        DebugLog("IAS Image (" + set + ") WritingAllBytes!");
        std::string why;
        // Written to disk before the texture is published: if this fails, the set fails and
        // neither memory map gets an entry.
        if (!fs->write_all_bytes(fetch.LocalName, request.bytes(), &why)) {
            problem("Promotion image cache: " + why + "; " + (main ? "main" : "back-screen") +
                    " set not ready");
            step.ok = false;
            return true;
        }
    } else {
        DebugLog("IAS Image (" + set + ") SettingLastWriteTime!");
        touch_cache_file(fetch, set);
    }
    step.texture = request.image();
    SetCachedTexture(fetch.key, fetch.stamp, step.texture);
    return true;
}

// Renews the file's write time on each use from disk, so the clean-up measures age from the last
// such use rather than from the download. A failure is harmless to the build, since the image is
// already loaded.
void IAS_Manager::touch_cache_file(const ImageFetch& fetch, const std::string& set) {
    if (!fetch.FileExists) {
        DebugLog("IAS Image (" + set + ") File did not exist, could not set last write time!");
        return;
    }
    Files* fs = fetch.files;
    std::string why;
    if (!fs->set_last_write_time(fetch.LocalName, fs->now(), &why))
        DebugLog("IAS Image (" + set + ") File IO Exception with set last write time: " + why);
}

// Does nothing until the set is ready, so repeated presses during a rebuild have no effect. The
// lists must be emptied because choosing appends to them. The feed and the textures in memory are
// kept, so a rebuild mainly moves each saved screen on to its next banner.
void IAS_Manager::ResetMainBanners() {
    if (!Main_IASReady) return;
    DebugLog("Resetting main banners");
    Main_IASReady = false;
    Main_BannerURLs.clear();
    Main_BannerImageURLs.clear();
    Main_BannerTextures.clear();
    start_routine(FetchMainBanners({}));
}

void IAS_Manager::ResetBackscreenBanners() {
    if (!Backscreen_IASReady) return;
    DebugLog("Resetting backscreen banners");
    Backscreen_IASReady = false;
    Backscreen_BannerURLs.clear();
    Backscreen_BannerImageURLs.clear();
    Backscreen_BannerTextures.clear();
    start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::OnIASComplete() {
    DebugLog("A set of IAS ads has completed loading!");
    // Refreshed here so that the next build takes account of apps installed or removed since this
    // one began.
    UpdateInstalledPackages();
    // Waits for both sets because cached files they read get a new write time while loading;
    // cleaning earlier could delete an old file that the other set is about to use.
    if (Main_IASReady && Backscreen_IASReady && !CacheCleanedThisSession) CleanOldCacheData();
}

ImagePtr IAS_Manager::GetAdTexture(int bannerIndex, bool isBackscreen) {
    log().info("GetAdTexture requested! bannerIndex:" + std::to_string(bannerIndex) +
               ", isBackscreen:" + true_false(isBackscreen));
    const auto& list = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
    // Banner numbers start at 1. Testing for less than 1 first keeps a negative number from
    // becoming a huge unsigned one. The result can also be null for a slot whose image has not
    // been loaded yet, so callers must test it.
    if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) return nullptr;
    return list[bannerIndex - 1];
}

std::string IAS_Manager::GetAdURL(int bannerIndex, bool isBackscreen) {
    DebugLog("GetAdURL requested! bannerIndex:" + std::to_string(bannerIndex) +
             ", isBackscreen:" + true_false(isBackscreen));
    const auto& list = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
    // The range test also covers a set being rebuilt, when the list is empty or still growing; the
    // caller then gets an empty string.
    if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) return {};
    DebugLog("GetAdURL return URL: " + list[bannerIndex - 1]);
    return list[bannerIndex - 1];
}

bool IAS_Manager::NeedToDownload(const std::string& URL, int TimeStamp) {
    auto it = CachedURLs.find(URL);
    if (it == CachedURLs.end()) {
        DebugLog("We need to download " + URL + " because we haven't cached it yet!");
        return true;
    }
    // Stamps are compared for equality, not age: with 5 cached, both 4 and 6 ask for a new fetch.
    // False promises that CachedTextures holds the key, which start_image_fetch relies on.
    if (it->second == TimeStamp) {
        DebugLog("Don't need to re-download " + URL +
                 " because we have it stored in a list and the timestamp is up to date!");
        return false;
    }
    DebugLog("We need to re-download " + URL + " because it's out of date!");
    return true;
}

// The two maps must change together, since the stamp in one vouches for the texture in the other.
// There is one entry per key, so a new stamp replaces the old image.
void IAS_Manager::SetCachedTexture(const std::string& URL, int TimeStamp, ImagePtr DLTexture) {
    CachedTextures[URL] = std::move(DLTexture);
    CachedURLs[URL] = TimeStamp;
}

void IAS_Manager::CleanOldCacheData() {
    DebugLog("Cleaning old cache data!");
    // Set before anything can return early, so a missing folder or an empty listing is not tried
    // again by this manager.
    CacheCleanedThisSession = true;
    Files* fs = files();
    const std::string dir = fs ? fs->data_path() : std::string();
    if (dir.empty()) {
        DebugLog("Application data path was null or empty!");
        return;
    }
    const auto listed = fs->list_files(dir);
    if (listed.empty()) {
        DebugLog("No files found in data directory! (Probably a clean install)");
        return;
    }
    const auto now = fs->now();
    for (const auto& file : listed) {
        // Only what the cache itself wrote: the folder is the player's disk too.
        const auto slash = file.find_last_of('/');
        if (!ias_is_cache_file_name(slash == std::string::npos ? file : file.substr(slash + 1)))
            continue;
        const auto written = fs->last_write_time(file);
        // A file goes once 30 full days have passed since its last write time. One whose time
        // cannot be read is kept, and a failed deletion is ignored.
        if (written && *written + kCacheLifetime <= now) fs->remove(file, nullptr);
    }
}

// Sends the request and waits for it to end, then drops the answer and any error. Without a
// network service it finishes at once.
Routine IAS_Manager::ProcessRequest(std::string URL) {
    Http* http = engine().service<Http>();
    if (!http) co_return;
    HttpRequestPtr request = http->get(URL, HttpKind::Text);
    co_await wait_for(request);
}

}  // namespace ondrivel
