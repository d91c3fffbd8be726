#pragma once
// A real headless engine over a real preference store in a fresh temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/pref_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace ondrivel::test {

inline std::filesystem::path make_temp_dir(const std::string& stem) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               (stem + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The whole of a file as it is on disk; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class EngineTest : public ::testing::Test {
  protected:
    EngineTest()
        : dir(make_temp_dir("ondrivel-test")),
          prefs(std::make_unique<PrefStore>(dir / "prefs", log)),
          engine(std::make_unique<Engine>(app, *prefs, log)),
          runner(*engine) {
        log.set_echo_to_stderr(false);
        log.set_capture(&log_lines);
    }
    ~EngineTest() override {
        engine.reset();
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs frames until `seconds` of game time have passed.
    void run_seconds(double seconds) { runner.run_game_seconds(seconds); }

    std::filesystem::path dir;
    std::vector<std::string> events;  // for recording components; outlives the engine
    std::vector<std::string> log_lines;
    Log log;
    HeadlessApp app;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<Engine> engine;
    HeadlessRunner runner;
};

}  // namespace ondrivel::test
