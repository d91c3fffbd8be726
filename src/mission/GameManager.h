#pragma once
// The gameplay scene's controller: builds the mission for the stored level and aeroplane, runs
// the fuel clock, shows banners and instruments, handles pause, quit and the back key, and ends
// the mission in success (stars, coins, the next level unlocked) or failure.
//
// One per load of scene 2, published in Instance and as the gameplay scene's ad scene host
// (both cleared when it goes). Everything runs on
// the main thread; its delayed steps are named calls on the game clock, so they wait while
// the time scale is 0 (pause, quit dialog). Fields marked "scene" are filled by the scene
// builder and are not checked.
//
// The mission's rules are its MissionSession, a private base so that the session's fields are
// the controller's own under the names the game gives them (LevelTime, once, MissionContinue,
// the leash the objectives set...). The controller feeds it the clock and the aeroplane's
// readings, acts on its events (the aeroplane, the camera, the named calls, the store) and has
// them shown by its MissionHud.

#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdSceneHost.h"
#include "mission/FailureCause.h"
#include "mission/MissionHud.h"
#include "mission/MissionSession.h"
#include "platform/aircraft.h"
#include "platform/audio.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class GameManager : public Behaviour<GameManager>, public AdSceneHost, private MissionSession {
  public:
    GameManager() : Behaviour(kUpdate) {}
    // The level a gameplay scene flies: the stored current level, or the first level when the
    // stored one has no mission.
    static int level_to_fly(Prefs& prefs);
    // The aeroplane the player chose (as stored: awake falls back to 0 when it does not exist).
    static int plane_to_fly(Prefs& prefs);

    // Scene data.
    std::vector<Template> Player;  // aeroplane templates by aeroplane number
    // Level n uses entry n-1; null where the file did not load, and for every level but the one
    // this scene flies (level_to_fly), which are not made.
    std::vector<Template> Missions;
    std::vector<std::string> MissionErrors;  // why entry n-1 is null
    std::vector<std::string> MissionTasks;   // one line of what to do on level n, at n-1
    std::vector<Ref<GameObject>> Stars;      // one, two and three star graphics
    Ref<GameObject> GamePlay, MC_Panel, MF_Panel, RateUsPopUP, LoadingAdvert, Loading, QuitPanel,
        PausePanel, MiniMap, InstructionText, AltiTag, Brake_Btn, Opponent, DistanceText, SpeedTag,
        beach_env, hills_Env, HealthBar, AdObject, mission_16_airport;
    Ref<GameObject> ControlsHelp;  // the controls help overlay (keys and pad buttons)
    // The player's first flight opens the controls help (windowed play; the sim and tests fly
    // without it).
    bool controls_help_on_first_flight = false;
    Template WaterSplash;
    Template CrashExplosion;  // spawned where the aeroplane crashed
    Ref<AudioSource> source;
    AudioClipPtr button_sound, pickupSound, failClicp;
    AudioClipPtr crashSound;
    Ref<UiImage> fill_Image, AltiTudeFillImg, SpeedFillImg;
    Ref<Text> FuelConter, Altitude, SpeedText, cash_on_MC;
    Ref<Text> FailureReason;  // the failure panel's line saying why
    // Half the side of the square mission area about the world's origin (the home airfield),
    // per scenery, in world units (0: no limit). Past it the where-to-go line says to turn back;
    // nothing is lost there, the world goes on.
    float mission_area_hills = 0.0f, mission_area_beach = 0.0f;
    float mission_area = 0.0f;  // of the scenery flown, from the two above
    std::string store_url;      // the app's store page, opened by the rating pop-up

    // Mission state. The clock, fuel, outcome and leash are the session's fields (MissionSession
    // gives their units), read and written here as the controller's.
    Ref<GameObject> Position_To_create_Player;
    std::int32_t PlayerNO = 0;
    Ref<GameObject> CurrentPlane;
    Ref<GameObject> MainCamera;
    std::int32_t CurrentLevelNumber = 0;
    using MissionSession::LevelTime;
    using MissionSession::ValueToMinus;
    bool ResetCamera = false;
    using MissionSession::distance;
    using MissionSession::engine_cut;
    using MissionSession::failure_cause;
    using MissionSession::MaxDistance;
    using MissionSession::MissionContinue;
    using MissionSession::once;
    using MissionSession::Range;
    using MissionSession::StartCalculatingDistance;
    // Set when the mission could not be built (no template); the scene shows why and waits.
    std::string mission_error;
    // The mission's rules with all their state, for tests and tools that set what the HUD only
    // shows (the fuel gauge's fill, the chased aeroplane's bar).
    MissionSession& session() { return *this; }
    const MissionSession& session() const { return *this; }

    static GameManager* Instance;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void on_app_pause(bool paused) override;
    void visit_refs(RefVisitor& v) override;

    // Called through Instance by the objective components.
    void SetInstructionText(const std::string& message);
    void PickUpSoundFunc();
    void FailedSoundFunc();
    void Mission_Complete();
    void Mission_Failed();
    void Drop_in_Water();
    // The aeroplane crashed; without an earlier cause the panel says it crashed into the ground.
    void Player_Got_Hit();
    // Names why the mission is being lost, before calling Player_Got_Hit or Mission_Failed (a
    // rival or target at its end point). Only the first cause of a mission is kept.
    using MissionSession::set_failure_cause;

    // Called by the scene's buttons.
    void Pause_Resume();
    void Quit();
    void Quit_Yes();
    void Home();
    void NextMission();
    void RestartMission();
    // Counts one eligible moment for the rating pop-up: every success panel is one.
    void rateUspopUp();
    void Rate_us();
    void rateUspopUp_close();
    void ShowMiniMap();
    void HideMiniMap();
    void WatchVideoAdForFreeCar();
    // What the ad manager reaches while the gameplay scene runs: `LoadingAdvert`, and a
    // rewarded coins video that pays out here goes into the wallet as the garage's would.
    void show_loading_advert(bool shown) override;
    void grant_reward_coins() override;
    // The controls help: from the pause panel's button, F1 in flight, and the first flight. It
    // stops the mission's clock like the pause panel; closing it marks it seen and goes back to
    // where it was opened from.
    void ShowControlsHelp();
    void HideControlsHelp();

    // Instruments, each frame.
    void AltitudeCalculator();
    void SpeedCalculator();
    void DistanceCalculator();
    // The readouts, markers and bars for given readings (the calculators pass the aeroplane's).
    void show_altitude(float altitude);
    void show_speed(float speed);

    // The level's briefing and fuel; the completion text.
    void GameStartMessage();
    void GameCompleteMessage();
    void Stars_on_Complete_Mission(int stars);

    // Observer for the sim transcript and tests: ("banner", "\"text\""), ("fuel", "85"),
    // ("engine-cut", ""), ("complete", ""), ("failed", ""), ("stars", "3 coins 600"),
    // ("unlocked", "2"), ("panel", "MC_Panel").
    std::function<void(const std::string& kind, const std::string& details)> on_event;

  private:
    void Timer_Start();
    void MCActiveLate();
    void StopCameraReset() { ResetCamera = false; }
    void InsOff();
    void Sound_check();
    void mute_for_overlay();
    void unmute_after_overlay();
    float volume_before_overlay_ = 1.0f;  // master volume (0-1) when the open overlay muted it
    // The mend for a mission that could otherwise never end: the aeroplane's speed for it.
    void watch_out_of_fuel();
    // After a crash or a water landing the camera eases level while the failure is due.
    void ease_camera_level();
    // What the controller does on each of its session's events; MissionHud shows them.
    void on_mission_event(const MissionEvent& event) override;
    void on_engine_cut();
    void on_completed();
    void on_succeeded(int stars);
    void on_crashed(FailureCause cause);
    void on_splashed();
    void on_failed(FailureCause cause);
    MissionHud hud() { return MissionHud(*this); }
    // What a success pays and keeps.
    void pay_coins(std::int32_t coins);
    void keep_best_stars(int stars);
    void unlock_next_level();
    void play(const AudioClipPtr& clip, float volume);
    void set_master_volume(float v);
    void set_active(const Ref<GameObject>& o, bool on);
    bool active(const Ref<GameObject>& o) const;
    // What the controller needs of the aeroplane.
    float plane_altitude() const;
    float plane_speed() const;
    float plane_body_speed() const;  // world units per second in any direction
    void immobilise_plane();
    void reset_plane_input();
    void set_plane_input_enabled(bool on);
    void set_plane_drag(float drag);
    void set_follow_camera_enabled(bool on);
    GameObject* find_follow_camera_object() const;
    // Makes the spawned aeroplane the player's: the follow camera and the mini-map take it.
    void publish_plane();
    Ref<Aeroplane> plane_;           // the flight model of CurrentPlane
    bool target_hit_ = false;        // the chased aeroplane's bar drained in the last watch
    bool help_over_pause_ = false;   // the open controls help was opened from the pause panel
    bool help_hid_minimap_ = false;  // and it hid the mini-map, which comes back with it
};

}  // namespace ondrivel
