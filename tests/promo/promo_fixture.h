#pragma once
// A headless engine with the real fetcher, the real disk cache in a temporary folder and a
// real HTTP server on loopback; the manager is made on demand with the test's settings.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/disk_files.h"
#include "net/curl_http.h"
#include "net/http_pump.h"
#include "promo/IAS_Manager.h"
#include "promo/http_server.h"
#include "promo/png_bytes.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {

class PromoTest : public EngineTest {
  protected:
    PromoTest() : files(dir / "data" / "files") {
        engine->set_service<Http>(&http);
        engine->set_service<Files>(&files);
        engine->register_scene(0, "Test", [](Engine&) {});
        engine->load_scene_now(0);
        ensure_http_pump(*engine);
    }
    ~PromoTest() override {
        engine->shutdown();
        engine->set_service<Http>(nullptr);
        engine->set_service<Files>(nullptr);
    }

    // A feed entry as JSON text.
    static std::string entry(const std::string& slotid, const std::string& package,
                             const std::string& img) {
        return R"({"slotid":")" + slotid + R"(","adurl":"market://details?id=)" + package +
               R"(","imgurl":")" + img + R"("})";
    }
    void serve_feed(const std::vector<std::string>& entries) {
        std::string body = R"({"slots":[)";
        for (std::size_t i = 0; i < entries.size(); ++i) body += (i ? "," : "") + entries[i];
        server.set("/ad/1.json", {body + "]}", "application/json"});
    }
    void serve_image(const std::string& path, std::uint8_t red = 200) {
        server.set(path, {png_bytes(8, 4, red), "image/png"});
    }

    IAS_Manager& make_manager(const std::function<void(IAS_Manager&)>& setup = {}) {
        GameObject& host = engine->create_object("IAS_Manager");
        host.set_active(false);
        IAS_Manager& m = host.add_component<IAS_Manager>();
        m.IAS_AdURL = server.url("/ad/1.json");
        m.Random.seed(7);
        m.PackageLister = [this](const std::string& prefix) {
            return prefix == "com.pellimor." ? installed : std::string();
        };
        if (setup) setup(m);
        host.set_active(true);
        return m;
    }

    // Runs frames (giving the server real time) until `done` or 10 s of wall time.
    bool pump_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            runner.run_frames(1);
            if (done()) return true;
            if (http.active() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool settle(IAS_Manager& m) {
        return pump_until([&] {
            return (m.Main_IASReady || m.MainBuildFailed) &&
                   (m.Backscreen_IASReady || m.BackscreenBuildFailed);
        });
    }
    int warnings_containing(const std::string& text) const {
        int n = 0;
        for (const auto& l : log_lines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string cache(const std::string& name) const {
        return (dir / "data" / "files" / name).string();
    }

    TestServer server;
    CurlHttp http;
    DiskFiles files;
    std::string installed;  // what the package lister answers for "com.pellimor."
};

}  // namespace ondrivel::test
