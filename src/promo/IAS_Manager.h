#pragma once
// The cross-promotion manager: downloads the promotion feed, builds the main banner set (one
// banner per numbered screen, rotating through each screen's candidates at every rebuild) and
// the back-screen set (distinct apps in random order), leaving out installed apps, has the
// banner images loaded through a memory and file cache, and answers the banner widgets.
//
// Published in Instance (cleared when it goes). Its host object is made by the menu scene and
// kept across scene loads, so the menu and the gameplay scene reach the same manager; callers
// test Instance first. Builds are routines on the main thread, advanced by the frame loop; each
// pass over the feed runs within one frame. Feed and images come through the engine's Http
// service, cache files through its Files service (the files go directly in Files::data_path()).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/http.h"
#include "platform/render.h"
#include "platform/scheduler.h"
#include "promo/ias_feed.h"

namespace ondrivel {

class Files;

struct IAS_Grouping {
    int ScreenID = 0;
    std::vector<char> SlotIDs;
};

class IAS_Manager : public Behaviour<IAS_Manager> {
  public:
    IAS_Manager() : Behaviour(kUpdate) {}
    IAS_Manager(const IAS_Manager& o);

    static IAS_Manager* Instance;

    // ---- Configuration ----
    std::string IAS_AdURL;
    std::string IAS_AdURL_Backscreen;  // empty: the same as IAS_AdURL
    std::string BundleID = "com.Pellimor.Grendavale";
    int Backscreen_AdLimit = 3;
    bool UseCaching = true;
    bool DebugLogging = false;
    bool isAd1 = false, isAd2 = false, isAd3 = false, isAd4 = false, isAd5 = false;
    std::vector<int> includedScreenIDs;
    // Stands in for the Android package lister when set (the promo command's --installed).
    std::function<std::string(const std::string& searchString)> PackageLister;
    // The random source of the back-screen shuffle.
    std::mt19937 Random{std::random_device{}()};

    // ---- State ----
    bool Main_IASReady = false;
    bool Backscreen_IASReady = false;
    float MainLastUpdated = 0.0f;
    float BackscreenLastUpdated = 0.0f;
    std::vector<std::string> Main_BannerURLs, Main_BannerImageURLs;
    std::vector<ImagePtr> Main_BannerTextures;
    std::vector<std::string> Backscreen_BannerURLs, Backscreen_BannerImageURLs;
    std::vector<ImagePtr> Backscreen_BannerTextures;
    std::vector<std::string> InstalledApps;
    // Each set's feed as read, kept for its rebuilds (a rebuild never fetches it again).
    std::shared_ptr<const IasFeed> MainFeed, BackscreenFeed;
    std::map<std::string, int> CachedURLs;
    std::map<std::string, ImagePtr> CachedTextures;
    bool CacheCleanedThisSession = false;
    // Builds that ended for good (failed download, malformed feed, a file error); tests and
    // the promo command read them.
    bool MainBuildFailed = false;
    bool BackscreenBuildFailed = false;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void UpdateInstalledPackages();
    Routine FetchMainBanners(std::vector<bool> SkipInstalledCheck);
    Routine FetchBackscreenBanners(bool SkipInstalledCheck);
    void ResetMainBanners();
    void ResetBackscreenBanners();
    void OnIASComplete();

    // Banner lookups, bannerIndex 1-based; null / "" when out of range.
    ImagePtr GetAdTexture(int bannerIndex, bool isBackscreen);
    std::string GetAdURL(int bannerIndex, bool isBackscreen);

    bool NeedToDownload(const std::string& URL, int TimeStamp);
    void SetCachedTexture(const std::string& URL, int TimeStamp, ImagePtr DLTexture);
    void CleanOldCacheData();
    Routine ProcessRequest(std::string URL);
    void DebugLog(const std::string& Message);

    bool counts_as_installed(const std::string& adurl) const;

  private:
    // One image load's outcome: false when a file error ended the build.
    struct ImageStep {
        bool main = true;
        bool ok = true;
        ImagePtr texture;
    };
    // One banner image on its way in: where it is cached and where it is read from.
    struct ImageFetch {
        std::string key;
        int stamp = 0;
        Files* files = nullptr;
        std::string LocalName;
        bool FileExists = false;
        bool NeedToRewrite = false;  // fetched from the network: written to LocalName
        HttpRequestPtr request;
    };
    Routine DownloadFeed(bool main, bool& ok);
    // The main build's steps between its waits. An entry is left out for the bundle's own
    // app, or as installed where its screen does not take installed apps.
    bool main_entry_skipped(const IasFeedEntry& e,
                            const std::vector<bool>& SkipInstalledCheck) const;
    void main_screen_out_of_order(int screen);
    // Counting each screen's candidates and choosing its banner: false when the feed's screens
    // are out of order (the build ends, not ready).
    bool group_main_screens(const std::vector<IasFeedEntry>& entries,
                            const std::vector<bool>& SkipInstalledCheck,
                            std::vector<IAS_Grouping>& groupings);
    // Appends each screen's re-run flag; true when a screen was left without candidates.
    bool flag_empty_screens(const std::vector<IAS_Grouping>& groupings,
                            std::vector<bool>& SkipInstalledCheck);
    bool choose_main_banners(const std::vector<IasFeedEntry>& entries,
                             const std::vector<bool>& SkipInstalledCheck,
                             const std::vector<IAS_Grouping>& groupings);
    // The main banners' images; `ok` false when a file error ended the build.
    Routine LoadMainImages(bool& ok);
    Routine LoadBanner(std::string imgurl, ImageStep& step);
    // Takes the image from memory, or sends its request; false when there is nothing to wait
    // for (taken from memory, or not fetchable: step.ok false).
    bool start_image_fetch(const std::string& imgurl, ImageStep& step, ImageFetch& fetch);
    void report_cache_file(const std::string& name, const std::string& LocalName, bool main);
    // Caches what the finished request brought; false when its cache file was corrupt and is
    // gone, so the image must be loaded again.
    bool finish_image_fetch(const std::string& imgurl, const ImageFetch& fetch, ImageStep& step);
    void touch_cache_file(const ImageFetch& fetch, const std::string& set);
    // The set's kept feed, or null (and one log line) when it holds a fault.
    const IasFeed* read_feed(bool main);
    bool isAd(int screen) const;
    Files* files() const;
    void problem(const std::string& line);
};

}  // namespace ondrivel
