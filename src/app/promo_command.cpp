// ondrivel promo: builds both promotion banner sets from a feed as the game would (the stored
// rotation positions of the data folder read, never written) and prints them.

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <thread>

#include "app/cli.h"
#include "app/command_tables.h"
#include "engine/disk_files.h"
#include "engine/headless_app.h"
#include "engine/parse_number.h"
#include "engine/pref_store.h"
#include "net/curl_http.h"
#include "net/http_pump.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "promo/IAS_Manager.h"
#include "scenes/promo_host.h"

namespace ondrivel {

namespace {

// Reads the player's store, keeps this run's writes in memory.
class ScratchPrefs : public Prefs {
  public:
    // The base store is held by reference, so it must outlive this object; promo_command()
    // declares the store first for that reason.
    explicit ScratchPrefs(const Prefs& base) : base_(base) {}
    std::int32_t get_int(const std::string& key, std::int32_t fallback) const override {
        // A value set in this run wins over the stored one: after set_int("k", 3), get_int("k", 0)
        // gives 3 while the base store still holds what it held.
        auto it = ints_.find(key);
        return it != ints_.end() ? it->second : base_.get_int(key, fallback);
    }
    void set_int(const std::string& key, std::int32_t value) override { ints_[key] = value; }
    float get_float(const std::string& key, float fallback) const override {
        return base_.get_float(key, fallback);
    }
    // Float and string writes are dropped, so reading such a key back in the same run still gives
    // what the base store answers.
    void set_float(const std::string&, float) override {}
    std::string get_string(const std::string& key, const std::string& fallback) const override {
        return base_.get_string(key, fallback);
    }
    void set_string(const std::string&, const std::string&) override {}
    // Nothing is waiting to be written, so flush() and commit_pending() report success without
    // touching the base store.
    bool flush() override { return true; }
    bool commit_pending() override { return true; }

  private:
    const Prefs& base_;
    std::map<std::string, std::int32_t> ints_;
};

// A failed build counts as done just like a ready one, so a bad feed ends the wait in
// promo_command() at once instead of running to the deadline.
bool set_done(const IAS_Manager& m, bool main) {
    return main ? (m.Main_IASReady || m.MainBuildFailed)
                : (m.Backscreen_IASReady || m.BackscreenBuildFailed);
}

}  // namespace

// Returns 2 for a command line it cannot use, 0 when both sets became ready, and 1 when either
// failed or was still loading at the deadline.
int promo_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const auto args = std::make_shared<PromoArgs>();
    const OptionTable table = promo_table(args);
    const std::string usage = "usage: ondrivel " + table.usage_lines().front();
    std::string error;
    if (!table.parse(cl.args, error)) {
        err << "ondrivel promo: " << error << '\n' << usage << '\n';
        return 2;
    }
    if (args->feed.empty()) {
        err << "ondrivel promo: --feed URL is needed\n" << usage << '\n';
        return 2;
    }
    const std::string& feed = args->feed;
    const std::string& installed = args->installed;
    const std::uint32_t seed = args->seed;
    const bool have_seed = args->have_seed;

    std::vector<std::string> lines;
    Log log;
    log.set_echo_to_stderr(false);
    // The log's lines go into `lines` rather than to stderr, and the warnings and errors among
    // them are printed after the banners.
    log.set_capture(&lines);
    PrefStore store(cl.data_dir / "prefs", log);
    ScratchPrefs prefs(store);
    HeadlessApp app;
    CurlHttp http;
    DiskFiles files(cl.data_dir / "files");
    {
        // The engine lives in this inner block, so it is destroyed before the services, the prefs
        // and the log that were passed to it from outside.
        Engine engine(app, prefs, log);
        engine.set_service<Http>(&http);
        engine.set_service<Files>(&files);
        engine.register_scene(0, "Promo", [](Engine&) {});
        engine.load_scene_now(0);
        ensure_http_pump(engine);
        GameObject& host = engine.create_object("IAS_Manager");
        IAS_Manager& m = host.add_component<IAS_Manager>();
        configure_promo(m, feed);
        // The seed goes in before the first frame runs; without one, Random stays as the component
        // set it up.
        if (have_seed) m.Random.seed(seed);
        // The names given count as what the device's package lister reports.
        std::string list;
        // Splits at commas and drops empty names: "a,,b" becomes "a,b,". The last piece has no
        // comma, so its end is taken as the string's size, which makes `from` size + 1 and ends
        // the loop. An empty string passes once and adds nothing.
        for (std::size_t from = 0; from <= installed.size();) {
            auto comma = installed.find(',', from);
            if (comma == std::string::npos) comma = installed.size();
            const std::string name = installed.substr(from, comma - from);
            if (!name.empty()) list += name + ",";
            from = comma + 1;
        }
        // Given once, as the answer for the first package family.
        m.PackageLister = [list](const std::string& prefix) {
            return prefix == "com.pellimor." ? list : std::string();
        };
        // Curl's own timeouts bound every transfer; this bounds the whole run as well.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // Frames run one after another with a fixed step of 1/60 s, however long they really take.
        // The short sleep comes only while a transfer is active, to keep the wait from spinning.
        while (!(set_done(m, true) && set_done(m, false)) &&
               std::chrono::steady_clock::now() < deadline) {
            engine.frame(1.0 / 60.0);
            if (http.active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A set that is not ready prints no banner lines. Addresses and images are read by the
        // same index and numbered from 1.
        if (m.Main_IASReady)
            for (std::size_t i = 0; i < m.Main_BannerURLs.size(); ++i)
                out << "main " << i + 1 << ' ' << m.Main_BannerURLs[i] << ' '
                    << m.Main_BannerImageURLs[i] << '\n';
        if (m.Backscreen_IASReady)
            for (std::size_t i = 0; i < m.Backscreen_BannerURLs.size(); ++i)
                out << "back " << i + 1 << ' ' << m.Backscreen_BannerURLs[i] << ' '
                    << m.Backscreen_BannerImageURLs[i] << '\n';
        // Only lines that begin with one of the two levels are printed, without it: "warning: no
        // image" comes out as "no image".
        for (const auto& l : lines)
            for (const char* level : {"warning: ", "error: "})
                if (l.rfind(level, 0) == 0) out << l.substr(std::string(level).size()) << '\n';
        // Each transfer has its own time limit; past the run's, whatever is still loading is
        // said rather than left out without a word.
        for (const bool main : {true, false})
            if (!set_done(m, main))
                out << "Promotion " << (main ? "main" : "back-screen")
                    << " set not ready: still loading after 2 minutes\n";
        // Read before shutdown(), because `m` is a component of an object the engine owns.
        const bool ok = m.Main_IASReady && m.Backscreen_IASReady;
        engine.shutdown();
        engine.set_service<Http>(nullptr);
        engine.set_service<Files>(nullptr);
        return ok ? 0 : 1;
    }
}

}  // namespace ondrivel
