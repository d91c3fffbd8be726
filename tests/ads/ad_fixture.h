#pragma once
// The ad manager on a real headless engine over the test ad network (its fill decisions set by
// each test), without a UI: shown ads close themselves as in a headless run, or when the test
// closes them as a player would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adnetwork/test_ad_network.h"
#include "ads/AdSettings.h"
#include "ads/AdmobManager.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {

class AdTest : public EngineTest {
  protected:
    AdTest() {
        net = std::make_unique<TestAdNetwork>(*engine, TestAdNetworkSettings{});
        net->settings().latency = 0.1;
        net->settings().auto_close_after = 1.0;
        engine->register_scene(0, "Ads", [this](Engine& e) {
            if (before_manager) before_manager(e);
            GameObject& o = e.create_object("AdmobManager");
            auto& m = o.add_component<AdmobManager>();
            configure(m, settings);
        });
        engine->register_scene(1, "Other", [](Engine& e) { e.create_object("Other"); });
    }
    ~AdTest() override {
        engine->shutdown();
        net.reset();
    }
    void fill(AdFormat f, double rate) { net->settings().fill_rate[static_cast<int>(f)] = rate; }
    // Builds the manager's scene and lets the start sequence's loads answer.
    AdmobManager& launch() {
        engine->load_scene_now(0);
        runner.run_frames(30);
        return *AdmobManager::instance;
    }
    void run_real(double seconds) { runner.run_frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    std::vector<AdLogEntry> requests(AdFormat f) const {
        std::vector<AdLogEntry> out;
        for (const auto& e : net->history())
            if (e.op == "request" && e.format == f) out.push_back(e);
        return out;
    }
    int shows(AdFormat f) const {
        int n = 0;
        for (const auto& e : net->history()) n += e.op == "show" && e.format == f;
        return n;
    }
    bool logged(const std::string& line) const {
        for (const auto& l : log_lines)
            if (l.find(line) != std::string::npos) return true;
        return false;
    }

    AdSettings settings;
    std::function<void(Engine&)> before_manager;
    std::unique_ptr<TestAdNetwork> net;
};

}  // namespace ondrivel::test
