#pragma once
// Everything a run of the game needs around the engine: the log and the preference store in
// the data folder, the physics world, sound and the user interface as engine services, and
// the game's scenes registered by build index. Used by play, sim and script alike, so that
// every way of running the game builds the same world.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/pref_store.h"
#include "platform/app.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace ondrivel {

class AnalyticsSink;
class AudioSystem;
class CurlHttp;
class DiskFiles;
class JavaBridge;
class NativeFrameWatchdog;
class PhysicsWorld;
class ReplayStore;
class SettingsHub;
class TestAdNetwork;
class UiSystem;
struct AdSettings;

struct RuntimeOptions {
    std::filesystem::path data_dir;
    std::filesystem::path log_dir;  // the log and analytics; empty: <data_dir>/logs
    std::filesystem::path assets;
    bool sound = false;        // open the sound card (windowed play)
    bool echo_log = true;      // the log's warnings and errors also on standard error
    bool verbose_log = false;  // ...and its info lines
    bool window = false;       // ads wait for the player to close them instead of closing alone
    std::filesystem::path settings;        // app settings file; empty for the defaults
    bool settings_may_be_missing = false;  // the player's own file, made on the first change
    std::filesystem::path ad_log;    // every ad request and show as a JSON line; empty for none
    bool first_flight_help = false;  // the player's first flight opens the controls help (play)
    // The promotion feed; empty: the settings file's "promo"/"feedUrl", else the bundled sample
    // feed in the assets.
    std::string promo_feed_url;
    // The run owns the data folder and may keep replays in it (best runs, the last flight).
    bool replays_writable = false;
};

class GameRuntime {
  public:
    GameRuntime(App& app, const RuntimeOptions& options);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    Engine& engine() { return *engine_; }
    PrefStore& prefs() { return *prefs_; }
    Log& log() { return log_; }
    UiSystem& ui() { return *ui_; }
    AudioSystem& audio() { return *audio_; }
    SettingsHub& settings() { return *settings_; }
    // The data folder's replays: best runs for the tiles and the ghost, the last flight.
    ReplayStore& replays() { return *replays_; }
    const RuntimeOptions& options() const { return options_; }

  private:
    void start_settings();
    RuntimeOptions options_;
    Log log_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NativeFrameWatchdog> watchdog_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SettingsHub> settings_;
    std::unique_ptr<AdSettings> ad_settings_;
    std::unique_ptr<TestAdNetwork> ad_network_;
    std::unique_ptr<AnalyticsSink> analytics_;
    std::unique_ptr<CurlHttp> http_;
    std::unique_ptr<DiskFiles> files_;
    std::unique_ptr<JavaBridge> java_;
    std::unique_ptr<ReplayStore> replays_;
};

// Registers the start scene (0), the menu (1), the gameplay scene (2) and the ad test scene (3).
void register_game_scenes(Engine& engine, const std::filesystem::path& assets,
                          bool first_flight_help = false, const std::string& promo_feed_url = {});

// The bundled sample promotion feed as a file:// URL.
std::string bundled_promo_feed_url(const std::filesystem::path& assets);

}  // namespace ondrivel
