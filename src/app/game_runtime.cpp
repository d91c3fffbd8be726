/*
 * Assembles a run by building each subsystem on top of those it needs and publishing many of them
 * to the engine as services. The engine is handed raw pointers while the unique_ptr members keep
 * ownership, so a service has to be withdrawn before its object is freed. The constructor works
 * from preferences to engine to everything else, and the destructor shuts the scenes down first
 * and frees the engine and preferences last. Scenes are registered as functions that carry their
 * own copies of the paths and flags.
 */
#include "app/game_runtime.h"

#include "adnetwork/analytics_sink.h"
#include "adnetwork/test_ad_network.h"
#include "ads/AdSettings.h"
#include "app/ad_settings_file.h"
#include "app/player_settings_file.h"
#include "audio/audio_system.h"
#include "engine/disk_files.h"
#include "engine/frame_watchdog.h"
#include "engine/replay_store.h"
#include "engine/settings_hub.h"
#include "net/curl_http.h"
#include "physics/world.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/java_bridge.h"
#include "platform/ui.h"
#include "scenes/ad_objects.h"
#if ONDRIVEL_HAVE_JNI
#include "jni/jni_bridge.h"
#endif
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/promo_host.h"
#include "scenes/save_notice.h"
#include "scenes/start_scene.h"
#include "ui/ui_system.h"

namespace ondrivel {

namespace {
std::filesystem::path log_folder(const RuntimeOptions& o) {
    return o.log_dir.empty() ? o.data_dir / "logs" : o.log_dir;
}
}  // namespace

// log_ is a direct member, so it is destroyed only after the destructor's body has run, and the
// subsystems given a reference to it can use it until they are freed.
GameRuntime::GameRuntime(App& app, const RuntimeOptions& options)
    : options_(options), log_(log_folder(options) / "ondrivel.log") {
    log_.set_echo_to_stderr(options.echo_log);
    log_.set_verbose(options.verbose_log);
    prefs_ = std::make_unique<PrefStore>(options.data_dir / "prefs", log_);
    engine_ = std::make_unique<Engine>(app, *prefs_, log_);
    physics_ = std::make_unique<PhysicsWorld>(*engine_);
    engine_->set_physics(physics_.get());
    watchdog_ = std::make_unique<NativeFrameWatchdog>(log_);
    engine_->set_service<FrameWatchdog>(watchdog_.get());
    audio_ = std::make_unique<AudioSystem>(*engine_, open_audio_device(options.sound, log_));
    ui_ = std::make_unique<UiSystem>(*engine_);
    ui_->set_bundled_font_dir(options.assets / "fonts");
    build_save_notice(*engine_, *prefs_);
    // Has to follow audio_ and ui_, because the applier registered there dereferences both.
    start_settings();
    ad_settings_ = std::make_unique<AdSettings>();
    TestAdNetworkSettings network;
    std::string promo_feed_url;
    std::error_code ec;
    // A required file is read even when absent, so that the reader deals with the failure. An
    // optional one is read only if something is at the path; symlink_status does not follow links,
    // so a dangling link counts as present.
    if (!options.settings.empty() &&
        (!options.settings_may_be_missing ||
         std::filesystem::exists(std::filesystem::symlink_status(options.settings, ec))))
        read_ad_settings(options.settings, *ad_settings_, network, promo_feed_url, log_);
    // The run's own option wins over the feed just read from the file. If both are empty,
    // register_game_scenes() falls back to the bundled one.
    if (!options.promo_feed_url.empty()) promo_feed_url = options.promo_feed_url;
    // Set after the file is read, so the kind of run decides this whatever the file says.
    network.auto_close = !options.window;
    engine_->set_service<AdSettings>(ad_settings_.get());
    ad_network_ = std::make_unique<TestAdNetwork>(*engine_, network, options.ad_log);
    analytics_ = std::make_unique<AnalyticsSink>(*engine_, log_folder(options) / "analytics.jsonl");
    http_ = std::make_unique<CurlHttp>();
    engine_->set_service<Http>(http_.get());
    files_ = std::make_unique<DiskFiles>(options.data_dir / "files");
    engine_->set_service<Files>(files_.get());
#if ONDRIVEL_HAVE_JNI
    // The desktop runs no Java VM: the bridge's callers take their fallbacks.
    java_ = std::make_unique<JniBridge>(nullptr, log_);
    engine_->set_service<JavaBridge>(java_.get());
#endif
    replays_ =
        std::make_unique<ReplayStore>(options.data_dir / "replays", log_, options.replays_writable);
    // One object answers for two service types, so the destructor has to withdraw both.
    engine_->set_service<ReplayStore>(replays_.get());
    engine_->set_service<BestRuns>(replays_.get());
    register_game_scenes(*engine_, options.assets, options.first_flight_help, promo_feed_url);
}

void GameRuntime::start_settings() {
    const std::filesystem::path file = options_.settings;
    PlayerSettings player;
    // Stays an empty function when there is no settings file, and the player settings keep their
    // defaults.
    SettingsHub::Saver saver;
    std::vector<std::string> problems;
    bool quality_given = false;
    if (!file.empty()) {
        player = read_player_settings(file, log_, &problems, &quality_given);
        // Holds its own copy of the path, since the hub keeps this function after start_settings()
        // returns. A failed write is logged here and also reported to the caller through problem
        // and the false result.
        saver = [file, this](const PlayerSettings& s, std::string& problem) {
            if (write_player_settings(file, s, problem)) return true;
            log_.warn("cannot write the settings file " + file.string() + " (" + problem + ")");
            return false;
        };
    }
    settings_ = std::make_unique<SettingsHub>(player, file.string(), std::move(saver));
    settings_->set_file_problems(std::move(problems));
    settings_->set_quality_chosen(quality_given);
    engine_->set_service<Settings>(settings_.get());
    engine_->set_service<SettingsHub>(settings_.get());
    // The one place where player settings reach sound, input and HUD. It looks up the subsystems
    // through this at each call, so they must outlive settings_.
    settings_->add_applier([this](const PlayerSettings& s) {
        audio_->set_player_volumes(s.master_volume, s.effects_volume);
        engine_->input().set_bindings(s.bindings);
        engine_->input().set_stick_tuning({s.dead_zone, s.stick_sensitivity, s.invert_pitch});
        ui_->set_hud_scale(s.hud_scale);
    });
}

GameRuntime::~GameRuntime() {
    // Scenes go first, while the services their components reach are still there.
    engine_->shutdown();
    // A run that started past scene 0 (play --scene 2) has no ad manager unless it made one.
    if (!options_.ad_log.empty() && ad_network_->history().empty())
        log_.warn("no ad manager ran, so --ad-log " + options_.ad_log.string() + " logs nothing");
    engine_->set_service<Settings>(nullptr);
    engine_->set_service<SettingsHub>(nullptr);
    // These two were built on the engine, so they go while it and the services below are still in
    // place.
    analytics_.reset();
    ad_network_.reset();
    engine_->set_service<AdSettings>(nullptr);
    engine_->set_service<JavaBridge>(nullptr);
    engine_->set_service<Files>(nullptr);
    engine_->set_service<Http>(nullptr);
    engine_->set_service<FrameWatchdog>(nullptr);
    engine_->set_service<ReplayStore>(nullptr);
    engine_->set_service<BestRuns>(nullptr);
    watchdog_.reset();
    replays_.reset();
    // Null in a build without JNI, where reset() does nothing.
    java_.reset();
    files_.reset();
    http_.reset();
    // Freed before ui_ and audio_, which its applier uses. ad_settings_ has no reset here: its
    // service is already withdrawn, and it goes with the members after this body.
    settings_.reset();
    ui_.reset();
    audio_.reset();
    physics_.reset();
    // The physics world, sound and UI were given references to the engine, and the engine one to
    // the preferences, so this order frees each user before what it uses.
    engine_.reset();
    prefs_.reset();
}

std::string bundled_promo_feed_url(const std::filesystem::path& assets) {
    const auto file = assets / "promo" / "ad" / "1.json";
    std::error_code ec;
    // A relative assets folder is resolved against the current directory: "./assets" under
    // /opt/game becomes /opt/game/assets/promo/ad/1.json. If that fails, the path is used as
    // given.
    const auto whole = std::filesystem::absolute(file, ec);
    return file_url(ec ? file.string() : whole.lexically_normal().string());
}

void register_game_scenes(Engine& engine, const std::filesystem::path& assets,
                          bool first_flight_help, const std::string& promo_feed_url) {
    // Settled once at registration, so a later change of working directory does not move the
    // bundled feed's URL.
    const std::string feed =
        promo_feed_url.empty() ? bundled_promo_feed_url(assets) : promo_feed_url;
    engine.register_scene(0, "Start", [](Engine& e) { build_start_scene(e); });
    engine.register_scene(1, "Menu", [feed, assets](Engine& e) {
        ensure_promo_host(e, feed);
        build_menu_scene(e, assets);
    });
    // The help flag is fixed here, so each load of this scene is built with the same value;
    // nothing in this function turns it off after a first flight.
    engine.register_scene(2, "Gameplay", [assets, first_flight_help](Engine& e) {
        build_gameplay_scene(e, assets, first_flight_help);
    });
    engine.register_scene(kAdTestScene, "AdTest", [](Engine& e) { build_ad_test_scene(e); });
}

}  // namespace ondrivel
